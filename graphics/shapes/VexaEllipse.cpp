/*
 * The ellipse and its arc subclass, with two edit handles on the outline standing for the begin
 * and end angles. The angles are the stored properties. AnglesToPoints derives the handles from
 * them whenever an angle, the width or the height changes, and PointsToAngles goes the other way
 * when a handle is set or edited; synchronising_ keeps that second direction from looping back
 * into the first. Painting draws the whole ellipse, or, when IsWhole is false, a pie or open arc
 * between the handles. Hit testing goes through EllipseArea, and conversion to a curve hands an
 * outline path to CreateShapeCurve.
 */
#include "shapes/VexaEllipse.h"

#include "controls/VexaPanel.h"
#include "document/FlagScope.h"
#include "paths/EditPoints.h"
#include "props/BrushProp.h"
#include "props/PenProps.h"
#include "shapes/ShapeAngles.h"
#include "shapes/ShapePaint.h"
#include "shapes/ShapePaths.h"
#include "shapes/ShapeRegions.h"
#include "shapes/ShapeToCurve.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

const TVexaControlClass TVexaEllipse::ClassInfo{{"TVexaEllipse", &TVexaControl::ClassInfo.ref},
                                                &TVexaControl::Creator<TVexaEllipse>};
const TVexaControlClass TVexaArc::ClassInfo{{"TVexaArc", &TVexaEllipse::ClassInfo.ref},
                                            &TVexaControl::Creator<TVexaArc>};

namespace {

// The types given to the two handles wherever they are treated as a path (figure infos, point
// editing).
constexpr uint8_t kEditTypes[2] = {ptNode, ptEndNode};

}  // namespace

void TVexaEllipse::CreateProperties() {
  TVexaControl::CreateProperties();
  TPropList& p = Props();
  brush_ = p.Create<TBrushProp>("Brush");
  pen_ = p.Create<TPenProp>("Pen");
  // Both angles are external properties: the values live in beginAngle_ and endAngle_, which
  // PropChanged normalises in place.
  beginAngleProp_ = p.Create<TMirrorIntProp>("BeginAngle");
  endAngleProp_ = p.Create<TMirrorIntProp>("EndAngle");
  beginAngleProp_->SetExternal(&beginAngle_);
  endAngleProp_->SetExternal(&endAngle_);
  beginAngleProp_->SetFlags(pfNew | pfThousandths);
  endAngleProp_->SetFlags(pfNew | pfThousandths);
}

// The setters normalise before storing; PropChanged normalises again for values that arrive by
// other routes, such as loading.
void TVexaEllipse::SetBeginAngle(int32_t v) { beginAngleProp_->SetValue(NormalizeAngle(v)); }

void TVexaEllipse::SetEndAngle(int32_t v) { endAngleProp_->SetValue(NormalizeAngle(v)); }

// The size is set to 1 by 1 and the brush colour to clNone before the base creation runs.
void TVexaEllipse::ControlCreate() {
  SetWidth(1);
  SetHeight(1);
  brush_->SetColor(canvas::clNone);
  brush_->SetStyle(canvas::BrushStyle::Solid);
  TVexaControl::ControlCreate();
  SetVisible(true);
}

void TVexaEllipse::PropChanged(TCustomProp& prop) {
  const bool angle = &prop == beginAngleProp_ || &prop == endAngleProp_;
  // An angle outside a turn (an arc ending at 360 degrees, a negative start, a loaded value)
  // is kept normalised before anyone hears of the change.
  if (&prop == beginAngleProp_) beginAngle_ = NormalizeAngle(beginAngle_);
  if (&prop == endAngleProp_) endAngle_ = NormalizeAngle(endAngle_);
  TVexaControl::PropChanged(prop);
  // The handle positions depend on the size, so a width or height change re-derives them too. The
  // check on synchronising_ matters: when PointsToAngles sets the begin angle, an unguarded call
  // here would recompute handle 1 from the old end angle before SetEndAngle runs, and the dragged
  // handle would be lost.
  if ((angle || &prop == width_ || &prop == height_) && !synchronising_) AnglesToPoints();
}

void TVexaEllipse::PropStored(TCustomProp& prop, std::string_view subName, bool& stored) {
  if ((&prop == beginAngleProp_ || &prop == endAngleProp_) && subName.empty()) {
    // An angle is written to the text only when it is nonzero.
    stored = static_cast<TIntProp&>(prop).GetValue() != 0;
    return;
  }
  TVexaControl::PropStored(prop, subName, stored);
}

void TVexaEllipse::AnglesToPoints() {
  editPoints_[0] = EllipseAnglePoint(GetBeginAngle(), GetWidth(), GetHeight());
  editPoints_[1] = EllipseAnglePoint(GetEndAngle(), GetWidth(), GetHeight());
  pathInfo_ = BuildFigureInfos(editPoints_, kEditTypes);
  Notify(TVexaNotify::fnEditPoints);
}

void TVexaEllipse::PointsToAngles() {
  // synchronising_ stays raised for the whole conversion, and both angle changes share one update
  // bracket.
  TFlagScope synchronising(synchronising_);
  pathInfo_ = BuildFigureInfos(editPoints_, kEditTypes);
  BeginUpdate();
  SetBeginAngle(EllipsePointAngle(editPoints_[0], GetWidth(), GetHeight()));
  SetEndAngle(EllipsePointAngle(editPoints_[1], GetWidth(), GetHeight()));
  EndUpdate();
}

TPoint TVexaEllipse::GetPoint(int index) const {
  // An out-of-range index gives (0, 0) rather than failing.
  return index >= 0 && index < 2 ? editPoints_[static_cast<size_t>(index)] : TPoint{};
}

void TVexaEllipse::SetPoint(int index, TPoint point) {
  // An out-of-range index or an unchanged point returns without any conversion.
  if (index < 0 || index >= 2 || editPoints_[static_cast<size_t>(index)] == point) return;
  editPoints_[static_cast<size_t>(index)] = point;
  PointsToAngles();
}

bool TVexaEllipse::EditPoints(int operation, const std::vector<uint8_t>* selection, TPoint delta) {
  // The selection must cover both handles; only its first two entries are read.
  if (!selection || selection->size() < editPoints_.size()) return false;
  TPointArray points(editPoints_.begin(), editPoints_.end());
  TTypeArray types(std::begin(kEditTypes), std::end(kEditTypes));
  const std::span<const uint8_t> selected(selection->data(), editPoints_.size());
  if (!graphics::EditPoints(points, types, selected, {delta.x, delta.y, false}, operation)) return false;
  // Only a move keeps the two handles: anything that changed their number is not an edit of
  // this shape.
  if (points.size() != editPoints_.size()) return false;
  editPoints_ = {points[0], points[1]};
  PointsToAngles();
  return true;
}

TPoint TVexaEllipse::GetLinkPoint(int index) const {
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  // Top, right, bottom and left midpoints, then the centre. Integer division rounds down: a width
  // of 101 puts the top point at x 50.
  const TPoint points[] = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}, {w / 2, h / 2}};
  return index >= 0 && index < 5 ? points[index] : TPoint{};
}

TPoint TVexaEllipse::GetAnchorPoint() const {
  const TRect doc = GetDocRect();
  // The sums are made in 64 bits and clamped to int32, so a control near the coordinate limit
  // cannot overflow. The result is in pixels when there is an owner, otherwise in document
  // coordinates.
  const TPoint p = IsWhole() ? TPoint{winmath::ClampToInt32(int64_t{doc.left} + GetWidth() / 2), doc.top}
                             : TPoint{winmath::ClampToInt32(int64_t{doc.left} + editPoints_[0].x),
                                      winmath::ClampToInt32(int64_t{doc.top} + editPoints_[0].y)};
  return Owner() ? Owner()->DocToPixelPoint(p) : p;
}

void TVexaEllipse::Rotate(const TRotateRec& rec) {
  TVexaControl::Rotate(rec);
  brush_->Transform(rec.angle, rec.mirror);
  // The angles turn with the control and its mirroring, and both are set inside one update.
  const TArcAngles turned = RotateArcAngles({GetBeginAngle(), GetEndAngle()}, rec.angle, rec.mirror);
  BeginUpdate();
  SetBeginAngle(turned.begin);
  SetEndAngle(turned.end);
  EndUpdate();
}

TVexaControl* TVexaEllipse::CreateCurveControl() {
  const TShapePath outline = IsWhole() ? EllipseCurvePath(GetWidth(), GetHeight())
                                       : ArcCurvePath(GetWidth(), GetHeight(), GetBeginAngle(), GetEndAngle(),
                                                      !brush_->IsClear());
  return CreateShapeCurve(*this, outline);
}

TShapeArea TVexaEllipse::GetArea(const TRect& rect, bool hitTest) const {
  // Without an owner the scale is 100.
  const int32_t scale = Owner() ? Owner()->Scale() : 100;
  TShapeRegionParams params;
  params.penPixels = PenPixels(*pen_, scale);
  params.hitTest = hitTest;
  // A clear brush makes only the outline hittable, unless the owner asks for shapes to be selected
  // as filled.
  params.outlineOnly = brush_->IsClear() && !(Owner() && Owner()->SelectAsFilled());
  return EllipseArea(rect, params);
}

bool TVexaEllipse::IsPointInside(int32_t x, int32_t y) const {
  const TRect r = GetPixelRect();
  // MayHitShape is checked first, so the area is built only for points that pass it.
  return MayHitShape(r, x, y) && GetArea(r, true).Contains(x, y);
}

void TVexaEllipse::Paint(canvas::Canvas& canvas, const TRect& rect) {
  if (!Owner()) return;
  SetupPenAndBrush(canvas, *pen_, *brush_, Owner()->Scale());
  if (!IsWhole()) {
    PaintArc(canvas, rect);
    return;
  }
  if (BrushPaintsItself(*brush_)) {
    const canvas::Region clip = GetArea(rect, false).ToRegionWithin(Owner()->PaintRect());
    FillWithBrushPainting(canvas, clip, rect, *Owner(), *pen_, *brush_);
  }
  const TRect r = CanvasShapeRect(*pen_, rect);
  canvas.Ellipse(r);
}

// The handles are converted to pixels for this paint rectangle. The centre is averaged in 64 bits:
// left 10 and right 31 give x 20.
void TVexaEllipse::PaintArc(canvas::Canvas& canvas, const TRect& rect) {
  std::vector<TPoint> handles;
  GetPixelPoints(handles, rect.left, rect.top, Owner()->Scale());
  const TPoint begin = handles[0];
  const TPoint end = handles[1];
  const TPoint centre{static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2),
                      static_cast<int32_t>((int64_t{rect.top} + rect.bottom) / 2)};
  const auto buildPie = [&] {
    canvas.BeginPath();
    canvas.MoveTo(centre.x, centre.y);
    canvas.ArcTo(rect, begin, end);
    canvas.LineTo(centre.x, centre.y);
    canvas.CloseFigure();
    canvas.EndPath();
  };
  // The pie path is built twice: once to make the fill region and again to be stroked.
  if (BrushPaintsItself(*brush_)) {
    buildPie();
    const canvas::Region pie = canvas.PathToRegion();
    FillWithBrushPainting(canvas, pie, rect, *Owner(), *pen_, *brush_);
    buildPie();
    canvas.StrokePath();
    return;
  }
  // With a clear brush only the arc is drawn, without the two radii.
  if (brush_->IsClear()) {
    canvas.Arc(rect, begin, end);
    return;
  }
  buildPie();
  canvas.StrokeAndFillPath();
}

}  // namespace pv::graphics
