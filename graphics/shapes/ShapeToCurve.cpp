#include "shapes/ShapeToCurve.h"

#include "controls/CopyToCurve.h"
#include "shapes/VexaCurve.h"

namespace pv::graphics {

TVexaControl* CreateShapeCurve(TVexaControl& shape, const TShapePath& outline) {
  // The outline goes in before the copy brings the shape's layer: a locked layer refuses
  // new points, but the conversion itself is what changes the document.
  TVexaCurve* curve = TVexaControl::New<TVexaCurve>(shape.Owner(), shape.GetParent());
  try {
    curve->BeginUpdate();
    curve->SetPointsEx(outline.points, outline.types);
    CopyControlToCurve(shape, *curve);
    if (curve->GetLayer() != shape.GetLayer()) curve->SetLayer(shape.GetLayer());
    curve->EndUpdate();
  } catch (...) {
    curve->Free();
    throw;
  }
  return curve;
}

}  // namespace pv::graphics
