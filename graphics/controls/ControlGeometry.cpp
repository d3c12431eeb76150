// The geometric half of a control: rotation and mirroring, link points, and the generic
// interface to path points that curves and connectors fill in.

#include <algorithm>
#include <cmath>

#include "base/Geometry.h"
#include "controls/VexaControl.h"
#include "controls/VexaPanel.h"
#include "paths/PathInsert.h"
#include "paths/PathQueries.h"
#include "paths/PathTypes.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

namespace {

// A zero source extent gives a factor of 0 rather than a division by zero, so every point
// collapses onto the new rectangle's corner. For example, 200 over 100 gives 2.0.
double Ratio(int64_t to, int64_t from) { return from == 0 ? 0.0 : static_cast<double>(to) / static_cast<double>(from); }

using winmath::ClampToInt32;

// Points dragged to the edge of the coordinate range stay there.
TPoint Moved(TPoint p, TPoint by) { return {ClampToInt32(int64_t{p.x} + by.x), ClampToInt32(int64_t{p.y} + by.y)}; }

// The width is taken in 64 bits because right minus left overflows int32 when the edges lie at
// opposite ends of the range.
int64_t Width64(const TRect& r) { return int64_t{r.right} - r.left; }
int64_t Height64(const TRect& r) { return int64_t{r.bottom} - r.top; }

// A point kept at its place within a rectangle that was scaled and moved.
TPoint ScaledFrom(TPoint p, const TRect& from, double sx, double sy, const TRect& to) {
  // The point's offset from the old corner is scaled, rounded and added to the new corner. For
  // example, with x = 150, from.left = 100, sx = 2 and to.left = 300, the offset of 50 becomes
  // 100, giving x = 400.
  return {ClampToInt32(RoundHeld(sx * static_cast<double>(int64_t{p.x} - from.left)) + to.left),
          ClampToInt32(RoundHeld(sy * static_cast<double>(int64_t{p.y} - from.top)) + to.top)};
}

}  // namespace

// --- rotation

void TVexaControl::Rotate(const TRotateRec& rec) {
  BeginRotation();
  SetDocRect(RotateRect(GetDocRect(), rec));
  EndRotation();
  // The link points are rotated only after the rotation bracket around the rectangle has closed.
  RotatePoints(rec);
}

void TVexaControl::RotatePoints(const TRotateRec& rec) {
  // With no link points there is nothing to move, and a control that is a history source keeps its
  // points as they are.
  if (!HasLinkPoints() || IsHistorySource()) return;
  BeginUpdate();
  // Each entry points at a point stored by the link's holder, so the rotation is written straight
  // into that holder's storage.
  for (TPoint* p : extras_->linkPoints) *p = RotatePoint(*p, rec);
  pendingLinkPoints_ = true;
  EndUpdate();
}

void TVexaControl::RotateAll(const TRotateRec& rec) {
  // The area is invalidated before anything moves, so the old place gets repainted; children turn
  // before their parent.
  Invalidate();
  for (TVexaControl* child : children_) child->RotateAll(rec);
  Rotate(rec);
}

void TVexaControl::Mirror(bool horizontal, bool vertical) {
  // Only the copies saved when the transformation began are reflected, within the saved rectangle:
  // x becomes left + right - x. For example, with left = 0, right = 100 and x = 30, the result is
  // 70. TransformPoints later scales the live points from these copies.
  if (!InTransformation() || !extras_) return;
  const TRect& saved = extras_->savedRect;
  // Both edges can lie near the same end of the range: their sum does not fit in 32 bits.
  for (TPoint& p : extras_->savedLinkPoints) {
    if (horizontal) p.x = ClampToInt32(int64_t{saved.left} + saved.right - p.x);
    if (vertical) p.y = ClampToInt32(int64_t{saved.top} + saved.bottom - p.y);
  }
}

// --- link points

int TVexaControl::AddLinkPoint(TPoint* point) {
  // The same pointer added twice returns its first index, and no notification is sent.
  const int existing = IndexOfLinkPoint(point);
  if (existing >= 0) return existing;
  TExtras& extras = Extras();
  // The first link point records the rectangle the points are placed against.
  if (extras.linkPoints.empty()) extras.linkBaseRect = GetDocRect();
  extras.linkPoints.push_back(point);
  Notify(TVexaNotify::fnLinkPoints);
  return static_cast<int>(extras.linkPoints.size()) - 1;
}

int TVexaControl::IndexOfLinkPoint(const TPoint* point) const {
  if (!extras_) return -1;
  for (size_t i = 0; i < extras_->linkPoints.size(); ++i) {
    // Entries are matched by pointer, not by coordinates.
    if (extras_->linkPoints[i] == point) return static_cast<int>(i);
  }
  return -1;
}

void TVexaControl::DeleteLinkPoint(int index) {
  if (index < 0 || index >= GetLinkPointsCount()) throw EListError(index);
  std::vector<TPoint*>& points = extras_->linkPoints;
  points.erase(points.begin() + index);
  // Once the list is emptied, its capacity is released as well.
  if (points.empty()) points.shrink_to_fit();
  // A control being freed has no one left to tell.
  if (!HasState(csDestroying)) Notify(TVexaNotify::fnLinkPoints);
}

void TVexaControl::RemoveLinkPoint(TPoint* point) {
  const int index = IndexOfLinkPoint(point);
  // A pointer that was never added is ignored.
  if (index >= 0) DeleteLinkPoint(index);
}

TPoint TVexaControl::GetLinkPointAt(int index) const {
  if (index < 0 || index >= GetLinkPointsCount()) throw EListError(index);
  return *extras_->linkPoints[static_cast<size_t>(index)];
}

void TVexaControl::SetLinkPointAt(int index, TPoint point) {
  if (index < 0 || index >= GetLinkPointsCount()) throw EListError(index);
  *extras_->linkPoints[static_cast<size_t>(index)] = point;
  Notify(TVexaNotify::fnLinkPoints);
}

void TVexaControl::FollowAncestorMove(int32_t dx, int32_t dy) {
  if (!HasLinkPoints()) return;
  BeginUpdate();
  TRect& base = extras_->linkBaseRect;
  // The base rectangle moves against the ancestor's shift, so dx = 10 turns a left edge of 100
  // into 90. Each edge is held within int32.
  base = {ClampToInt32(int64_t{base.left} - dx), ClampToInt32(int64_t{base.top} - dy),
          ClampToInt32(int64_t{base.right} - dx), ClampToInt32(int64_t{base.bottom} - dy)};
  Notify(TVexaNotify::fnRect);
  EndUpdate();
}

void TVexaControl::TransformPoints(const TRect& oldRectRef, const TRect& newRectRef) {
  // Copies: the callers may pass fields that the update bracket below rewrites.
  const TRect oldRect = oldRectRef;
  const TRect newRect = newRectRef;
  // The function returns without change when the rectangle is unchanged, when there are no link
  // points, or for a history source.
  if (!HasLinkPoints() || oldRect == newRect || IsHistorySource()) return;
  BeginUpdate();
  const std::vector<TPoint*>& linkPoints = extras_->linkPoints;
  const std::vector<TPoint>& savedLinkPoints = extras_->savedLinkPoints;
  // During a transformation, every step scales from the copies taken at its start, so rounding
  // from earlier steps does not pile up. For example, a saved width of 100 and a new width of 150
  // give sx = 1.5, and a point 40 from the saved left edge lands 60 from the new one.
  if (InTransformation() && savedLinkPoints.size() == linkPoints.size()) {
    const TRect& savedRect = extras_->savedRect;
    const double sx = Ratio(Width64(newRect), Width64(savedRect));
    const double sy = Ratio(Height64(newRect), Height64(savedRect));
    for (size_t i = 0; i < linkPoints.size(); ++i) {
      const TPoint& saved = savedLinkPoints[i];
      *linkPoints[i] = ScaledFrom(saved, savedRect, sx, sy, newRect);
    }
  } else {
    // Without matching saved copies, the current points are scaled from the old rectangle to the
    // new one.
    const double sx = Ratio(Width64(newRect), Width64(oldRect));
    const double sy = Ratio(Height64(newRect), Height64(oldRect));
    for (TPoint* p : linkPoints) {
      *p = ScaledFrom(*p, oldRect, sx, sy, newRect);
    }
  }
  pendingLinkPoints_ = true;
  EndUpdate();
}

// --- path points

uint8_t TVexaControl::GetPointType(int index) const {
  // Here every point is a node; only the last is an end node, marked closed when the path is
  // closed.
  if (index != GetPointsCount() - 1) return ptNode;
  return GetIsPointsClosed() ? ptEndNodeClose : ptEndNode;
}

int TVexaControl::GetNodeIndex(int index) const {
  // A control point has no node index. Any other index counts the non-control points before it;
  // for types N C C N, index 3 gives 1.
  if (index < GetPointsCount() && GetPointType(index) == ptControl) return -1;
  int nodes = 0;
  for (int i = 0; i < index && i < GetPointsCount(); ++i) {
    if (GetPointType(i) != ptControl) ++nodes;
  }
  return nodes;
}

// This is the inverse of GetNodeIndex: for N C C N, node 1 gives index 3. A node number past the
// last node gives -1.
int TVexaControl::GetPointIndex(int node) const {
  int nodes = 0;
  for (int i = 0; i < GetPointsCount(); ++i) {
    if (GetPointType(i) == ptControl) continue;
    if (nodes++ == node) return i;
  }
  return -1;
}

// Passing the point count as the index skips the control-point check and counts every node.
int TVexaControl::GetNodesCount() const { return GetPointsCount() > 0 ? GetNodeIndex(GetPointsCount()) : 0; }

void TVexaControl::SetPoints(const std::vector<TPoint>& points) {
  std::vector<uint8_t> types(points.size(), ptNode);
  // The closing flag of the last point follows the path's current closed state; an empty list
  // passes empty types.
  if (!types.empty()) types.back() = GetIsPointsClosed() ? ptEndNodeClose : ptEndNode;
  SetPointsEx(points, types);
}

bool TVexaControl::MovePathPoint(int index, TPoint delta, bool symmetric, bool smooth,
                                 const std::vector<uint8_t>* selection) {
  const int count = GetPointsCount();
  const bool valid = index >= 0 && index < count;
  if (valid && GetPointType(index) == ptControl) {
    const TPoint moved = Moved(GetPoint(index), delta);
    SetPoint(index, moved);
    if (!symmetric && !smooth) return true;
    std::vector<TPoint> points;
    std::vector<uint8_t> types;
    GetPointsEx(points, types);
    const TPathFigureInfos infos = BuildFigureInfos(points, types);
    const int figure = FigureOfPoint(infos, index);
    if (figure < 0) return true;
    const TPathFigureInfo& f = infos.figures[static_cast<size_t>(figure)];
    // The node this control point belongs to, and the control point across it.
    const bool first = index > 0 && types[static_cast<size_t>(index - 1)] != ptControl;
    int node = first ? index - 1 : index + 1;
    int opposite = first ? index - 2 : index + 2;
    if (node > f.last) node = f.first;  // a closing curve ends at the figure's first node
    // In a closed figure the opposite handle wraps around; an open figure's end has none.
    if (opposite < f.first) opposite = f.closed ? f.last : -1;
    if (opposite > f.last) opposite = f.closed ? f.first + 1 : -1;
    if (opposite < 0 || opposite >= count || types[static_cast<size_t>(opposite)] != ptControl) return true;
    const TPoint n = points[static_cast<size_t>(node)];
    if (symmetric) {
      // The opposite handle is reflected through the node: with node (10,10) and moved (14,13), it
      // goes to (6,7).
      SetPoint(opposite, {ClampToInt32(2 * int64_t{n.x} - moved.x), ClampToInt32(2 * int64_t{n.y} - moved.y)});
      return true;
    }
    const TPoint o = points[static_cast<size_t>(opposite)];
    const double movedLength = std::hypot(static_cast<double>(moved.x) - n.x, static_cast<double>(moved.y) - n.y);
    const double oppositeLength = std::hypot(static_cast<double>(o.x) - n.x, static_cast<double>(o.y) - n.y);
    // In smooth mode the opposite handle keeps its length and points away from the moved one. For
    // example, with node (0,0), moved (3,4) of length 5 and an opposite of length 10, k is 2 and
    // the opposite becomes (-6,-8). A handle dragged onto its node gives k = 0, which pulls the
    // opposite onto the node too.
    const double k = movedLength == 0 ? 0.0 : oppositeLength / movedLength;
    SetPoint(opposite, {ClampToInt32(int64_t{n.x} - RoundScaled(k, int64_t{moved.x} - n.x)),
                        ClampToInt32(int64_t{n.y} - RoundScaled(k, int64_t{moved.y} - n.y))});
    return true;
  }
  if (selection) {
    // With a selection, the move goes to EditPoints without checking the index.
    EditPoints(0, selection, delta);
    return true;
  }
  if (!valid) return false;
  SetPoint(index, Moved(GetPoint(index), delta));
  return true;
}

bool TVexaControl::MovePathSegment(int first, int last, double t, TPoint delta) {
  const int count = GetPointsCount();
  // The call is refused for equal or out-of-range ends and for a zero delta.
  if (first == last || first < 0 || last < 0 || first >= count || last >= count) return false;
  if (delta.x == 0 && delta.y == 0) return false;
  const auto move = [this](int i, TPoint d) { SetPoint(i, Moved(GetPoint(i), d)); };
  BeginUpdate();
  // The segment counts as a curve when a control point follows first and the second control point
  // exists.
  if (first + 2 < count && GetPointType(first + 1) == ptControl) {
    // A t outside (0,1) moves an end node; a NaN t moves first.
    if (!(t > 0.0 && t < 1.0)) {
      // At an end of a curve the control points have no pull: that end node follows.
      move(t >= 1.0 ? last : first, delta);
    } else {
      const double k = CurveShiftFactor(t);
      const TPoint d{RoundScaled(k, delta.x), RoundScaled(k, delta.y)};
      move(first + 1, d);
      move(first + 2, d);
    }
  } else {
    // A straight segment moves as a whole: both of its ends shift by the full delta.
    move(first, delta);
    move(last, delta);
  }
  EndUpdate();
  return true;
}

void TVexaControl::GetEndPointsInfo(TEndPointsInfo& info) const {
  // By default the control reports no end points, and none can be moved.
  info.hasEndPoints = false;
  info.movable = false;
}

void TVexaControl::SetLastPointClosed(bool closed) {
  // Only the last non-control point is retyped. With no nodes, nothing changes.
  for (int i = GetPointsCount() - 1; i >= 0; --i) {
    if (GetPointType(i) == ptControl) continue;
    SetPointType(i, closed ? ptEndNodeClose : ptEndNode);
    return;
  }
}

void TVexaControl::GetPixelPoints(std::vector<TPoint>& out, int32_t x, int32_t y, int32_t scale) const {
  // In 64 bits: a point near the end of the range plus its control's place lies past it (an
  // arc as wide as the range has its ends there), and the pixel stops at the range's edge.
  const TRect doc = GetDocRect();
  // Each pixel is the scaled absolute position, minus the scaled corner, plus (x, y).
  const int64_t x0 = int64_t{x} - ScaleToPixels(doc.left, scale);
  const int64_t y0 = int64_t{y} - ScaleToPixels(doc.top, scale);
  out.resize(static_cast<size_t>(GetPointsCount()));
  for (int i = 0; i < GetPointsCount(); ++i) {
    const TPoint p = GetPoint(i);
    out[static_cast<size_t>(i)] = {ClampToInt32(ScaleToPixels(int64_t{p.x} + doc.left, scale) + x0),
                                   ClampToInt32(ScaleToPixels(int64_t{p.y} + doc.top, scale) + y0)};
  }
}

TPoint TVexaControl::PixelToLocal(TPoint pixel) const {
  // Without an owner, the pixel is returned unchanged.
  if (!owner_) return pixel;
  const TPoint doc = owner_->PixelToDocPoint(pixel);
  const TRect r = GetDocRect();
  return {ClampToInt32(static_cast<int64_t>(doc.x) - r.left), ClampToInt32(static_cast<int64_t>(doc.y) - r.top)};
}

void TVexaControl::GetEditPointGuide(TPoint pixel, TEditPointGuide& guide) const {
  guide = TEditPointGuide{};
  guide.position = pixel;
  // Without an owner or points, the guide stays empty, with its position at the pixel.
  if (!owner_ || GetPointsCount() == 0) return;
  std::vector<TPoint> points;
  std::vector<uint8_t> types;
  GetPointsEx(points, types);
  const TPoint p = PixelToLocal(pixel);
  const TPathFigureInfos infos = BuildFigureInfos(points, types);
  TPathNearest nearest;
  int32_t s = -1;
  int32_t e = -1;
  if (!graphics::FindNearestPathPoint(points, types, p, true, &infos, nearest, s, e)) return;
  const int32_t figure = FigureOfPoint(infos, s);
  if (figure < 0) return;
  const TPathFigureInfo& f = infos.figures[static_cast<size_t>(figure)];
  int32_t added = 1;
  // If the far end falls outside the figure, the position lies beyond an open end.
  if (e < f.first || e > f.last) {
    // Beyond the end of an open figure: a segment from its end node to the position.
    guide.points = {points[static_cast<size_t>(s)], p};
    guide.types = {ptNode, ptEndNode};
  } else {
    const bool curve = s + 1 < static_cast<int32_t>(types.size()) && types[static_cast<size_t>(s + 1)] == ptControl;
    // next is the guide's index of the segment's far node: 3 after the two control points, or 1 on
    // a line.
    const int32_t next = curve ? 3 : 1;
    guide.points = {points[static_cast<size_t>(s)]};
    guide.types = {ptNode};
    if (curve) {
      guide.points.push_back(points[static_cast<size_t>(s + 1)]);
      guide.points.push_back(points[static_cast<size_t>(s + 2)]);
      guide.types.insert(guide.types.end(), {ptControl, ptControl});
    }
    guide.points.push_back(points[static_cast<size_t>(e)]);
    guide.types.push_back(ptEndNode);
    // The scale is held at 1 or more, so the division never meets zero or a negative value.
    const double tolerance = 4.0 * 100000.0 / std::max(owner_->Scale(), 1);
    added = InsertPathPoint(guide.points, guide.types, 0, nullptr, tolerance, p, next);
    // If the insertion fails, the guide is left empty, with its position at the pixel.
    if (added < 0) {
      guide.points.clear();
      guide.types.clear();
      return;
    }
  }
  guide.count = static_cast<int32_t>(guide.points.size());
  guide.selection.assign(guide.points.size(), 0);
  // The inserted point is marked selected; past an open end it is p, at index 1.
  guide.selection[static_cast<size_t>(added)] = 1;
  guide.position = guide.points[static_cast<size_t>(added)];
}

TPoint TVexaControl::GetAnchorPoint() const {
  const TRect r = GetDocRect();
  // This is the rectangle's top-left corner in pixels, or in document coordinates when there is no
  // owner.
  return owner_ ? owner_->DocToPixelPoint({r.left, r.top}) : TPoint{r.left, r.top};
}

}  // namespace pv::graphics
