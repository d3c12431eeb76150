// How a curve paints and is hit: its refresh rectangle (pen and caps included), the path or
// polyline with its fill, the caps at the open ends, and the hit test in pixels.

#include <algorithm>
#include <climits>
#include <optional>

#include "base/Geometry.h"
#include "base/Units.h"
#include "canvas/Canvas.h"
#include "canvas/Region.h"
#include "controls/VexaPanel.h"
#include "paint/ClipHelpers.h"
#include "paths/PathQueries.h"
#include "props/BrushProp.h"
#include "props/PenProps.h"
#include "shapes/CurvePoints.h"
#include "shapes/LineCaps.h"
#include "shapes/VexaCurve.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

using namespace pv::canvas;

namespace {

// A control with no owning panel works at a scale of 100.
int32_t PanelScale(const TVexaControl& control) { return control.Owner() ? control.Owner()->Scale() : 100; }

// The larger side of a cap's extent for a pen of that width (document units); 0 without a cap.
int64_t CapReach(const TLineCapProp& cap, int32_t penWidth) {
  TLineCapInfo info;
  if (!GetLineCapInfo(cap.GetCapStyle(), cap.GetActualSize(penWidth, 1000), info)) return 0;
  // Both sides are taken in 64 bits, so cap extents near the int32 limits do not wrap when
  // subtracted.
  return std::max<int64_t>(static_cast<int64_t>(info.right) - info.left, static_cast<int64_t>(info.bottom) - info.top);
}

// The cap as DrawLineCaps takes it: its own outline and fill colours where they are marked fixed,
// the pen's colour otherwise, and its document size scaled to pixels.
TLineCap CapOf(const TLineCapProp& cap, TColor penColor, int32_t penWidth, int32_t scale) {
  TLineCap out;
  out.style = cap.GetCapStyle();
  out.color = cap.GetFixedOutlineColor() ? cap.GetOutlineColor() : penColor;
  out.fillColor = cap.GetFixedFillColor() ? cap.GetFillColor() : penColor;
  out.size = ScaleValue(cap.GetActualSize(penWidth, 1000), scale);
  return out;
}

// The box of pixel points, right and bottom excluded.
TRect PixelBox(const std::vector<TPoint>& pixels) {
  // The vector must not be empty; Paint returns before this for a curve with no points.
  TRect r{pixels[0].x, pixels[0].y, pixels[0].x, pixels[0].y};
  for (const TPoint& p : pixels) {
    r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
  }
  // Adding 1 makes right and bottom exclusive: points with x from 3 to 7 give left 3 and right 8.
  return {r.left, r.top, r.right + 1, r.bottom + 1};
}

}  // namespace

// Each point is scaled at its absolute document position, then shifted by the scaled rectangle
// edge, so its pixel depends on where it lies in the document and not on its offset from the
// rectangle. Sums are taken in 64 bits and clamped into int32.
void TVexaCurve::GetPaintPoints(std::vector<TPoint>& out, int32_t x, int32_t y, int32_t scale) const {
  const TRect doc = GetDocRect();
  const int64_t x0 = static_cast<int64_t>(x) - ScaleToPixels(doc.left, scale);
  const int64_t y0 = static_cast<int64_t>(y) - ScaleToPixels(doc.top, scale);
  out.resize(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    const TPoint p = points_[i];
    out[i] = {ClampToInt32(ScaleToPixels(static_cast<int64_t>(p.x) + doc.left, scale) + x0),
              ClampToInt32(ScaleToPixels(static_cast<int64_t>(p.y) + doc.top, scale) + y0)};
  }
}

TRect TVexaCurve::GetRefreshRect(int32_t x, int32_t y) const {
  const int32_t penWidth = pen_->GetActualWidth();
  // The margin adds 2000 to a pen of any width, and adds the larger cap reach: a 500 pen with cap
  // reaches 0 and 3000 gives 5500 on every side.
  int64_t m = penWidth > 0 ? static_cast<int64_t>(penWidth) + 2000 : 0;
  m += std::max(CapReach(*beginCap_, penWidth), CapReach(*endCap_, penWidth));
  return {ClampToInt32(x - m), ClampToInt32(y - m), ClampToInt32(static_cast<int64_t>(x) + GetWidth() + m),
          ClampToInt32(static_cast<int64_t>(y) + GetHeight() + m)};
}

bool TVexaCurve::IsPointInside(int32_t x, int32_t y) const {
  if (points_.empty()) return false;
  const int32_t scale = PanelScale(*this);
  const TRect r = GetDocRect();
  TPoint doc{x, y};
  // Without an owner the point is taken as a document point already.
  if (Owner()) doc = Owner()->PixelToDocPoint({x, y});
  const int64_t px = static_cast<int64_t>(doc.x) - r.left;
  const int64_t py = static_cast<int64_t>(doc.y) - r.top;
  const int32_t penWidth = pen_->GetActualWidth();
  // The tolerance is half of four pixels in document units plus the pen width: if four pixels
  // unscale to 4000 and the pen is 1000, t is 2500.
  const int64_t t = (static_cast<int64_t>(UnScaleValue(4, scale)) + penWidth) / 2;
  // A point outside the rectangle grown by t is rejected before the path walk.
  if (px < -t || py < -t || px > GetWidth() + t || py > GetHeight() + t) return false;
  // The interior counts when the brush is not clear or the panel selects shapes as filled.
  const bool filled = !brush_->IsClear() || (Owner() && Owner()->SelectAsFilled());
  return graphics::PathHitTest(points_, types_, {ClampToInt32(px), ClampToInt32(py)}, GetPathInfo(), nullptr,
                               static_cast<double>(t), filled, penWidth > 0);
}

void TVexaCurve::Paint(Canvas& canvas, const TRect& rect) {
  if (points_.empty()) return;
  const int32_t scale = PanelScale(*this);
  // One buffer for every curve painted: a paint converts thousands of curves in a row.
  thread_local std::vector<TPoint> pixels;
  GetPaintPoints(pixels, rect.left, rect.top, scale);
  pen_->Setup(canvas, scale);
  // The pen is read back after Setup, so the caps use the width, style and colour the canvas
  // actually took.
  const canvas::Pen pen = canvas.GetPen();
  brush_->Setup(canvas, scale);
  const TPathFigureInfos& infos = *GetPathInfo();
  // Curves, or two or more figures, need a platform path; one straight figure is drawn directly.
  if (infos.anyCurves || infos.figures.size() >= 2) {
    PaintPath(canvas, pixels, infos);
  } else {
    PaintPolyline(canvas, pixels, infos);
  }
  if (beginCap_->GetCapStyle() != 0 || endCap_->GetCapStyle() != 0)
    PaintCaps(canvas, pixels, pen.style == PenStyle::Clear ? 0 : std::max(1, pen.width), pen.color);
}

void TVexaCurve::PaintPath(Canvas& canvas, const std::vector<TPoint>& pixels, const TPathFigureInfos& infos) {
  if (brush_->IsClear()) {
    // A clear brush: the path is only stroked.
    if (CreatePlatformPath(canvas, pixels, types_, &infos, true, true, true)) canvas.StrokePath();
    return;
  }
  if (brush_->GetMethod() != TBrushMethod::bmHatch) {
    // A bitmap or gradient fills the closed figures' region as clip, then the whole path is
    // stroked over it.
    if (CreatePlatformPath(canvas, pixels, types_, &infos, true, true, false)) {
      // The saved clip is put back after the fill, so the stroke and any later painting are not
      // held inside the figures.
      const std::optional<Region> saved = IntersectClipPath(canvas);
      const TRect box = PixelBox(pixels);
      brush_->PaintFill(canvas, box, Owner() ? Owner()->PaintRect() : box, false, PanelScale(*this));
      RestoreClip(canvas, saved);
    }
    if (CreatePlatformPath(canvas, pixels, types_, &infos, true, true, true)) canvas.StrokePath();
    return;
  }
  // A hatch brush is filled and stroked by the canvas in one call.
  if (CreatePlatformPath(canvas, pixels, types_, &infos, true, true, false)) canvas.StrokeAndFillPath();
  // The open figures get a stroke of their own, and only when there are any.
  const bool anyOpen = std::any_of(infos.figures.begin(), infos.figures.end(), [](const auto& f) { return !f.closed; });
  if (anyOpen && CreatePlatformPath(canvas, pixels, types_, &infos, true, false, true)) canvas.StrokePath();
}

void TVexaCurve::PaintPolyline(Canvas& canvas, const std::vector<TPoint>& pixels, const TPathFigureInfos& infos) {
  // Only the first figure is drawn; Paint sends here only paths with fewer than two figures and no
  // curves.
  if (infos.figures.empty()) return;
  const TPathFigureInfo& f = infos.figures.front();
  // The span runs from first to lastNode inclusive: first 0 and lastNode 4 give 5 points.
  const std::span<const TPoint> figure(pixels.data() + f.first, static_cast<size_t>(f.lastNode - f.first + 1));
  if (f.closed && brush_->GetMethod() != TBrushMethod::bmHatch && !brush_->IsClear()) {
    // The fill is clipped to the figure's polygon region with winding fill, and the clip is
    // restored before the outline.
    const std::optional<Region> saved = IntersectClipRgn(canvas, Region::FromPolygon(figure, PolyFillMode::Winding));
    const TRect box = PixelBox(pixels);
    brush_->PaintFill(canvas, box, Owner() ? Owner()->PaintRect() : box, false, PanelScale(*this));
    RestoreClip(canvas, saved);
  }
  if (f.closed) {
    canvas.Polygon(figure);
  } else {
    canvas.Polyline(figure);
  }
}

void TVexaCurve::PaintCaps(Canvas& canvas, const std::vector<TPoint>& pixels, int32_t penPixels, TColor penColor) {
  const int32_t scale = PanelScale(*this);
  const int32_t penWidth = pen_->GetActualWidth();
  // The pixel width comes from Paint, while the cap sizes come from the pen's document width
  // scaled here.
  DrawLineCaps(canvas, penPixels, CapOf(*beginCap_, penColor, penWidth, scale), CapOf(*endCap_, penColor, penWidth, scale),
               pixels, types_);
}

}  // namespace pv::graphics
