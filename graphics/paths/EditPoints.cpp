/*
 * Edits a path held as matching point and type arrays. In these arrays each figure is a run of
 * nodes with pairs of control points marking curves, and its last node is typed as an open or
 * closing end. A closed figure's closing-curve controls follow that end node. GetEditPointsCaps
 * reports as bits which operations the selection allows, and EditPoints checks the requested
 * operation against those bits before running it, so an operation not offered leaves the arrays
 * untouched. Both start from Examine, which builds the figure infos and lists the selected nodes.
 * Join, connect and break split the path into Figure copies, rebuild the affected ones, and write
 * every figure and any trailing points back in order.
 */
#include "paths/EditPoints.h"

#include <algorithm>
#include <cstdint>

#include "winmath/WinMath.h"

namespace pv::graphics {

namespace {

// Indices outside the selection array, negative ones included, count as unselected, so the
// selection may be shorter than the path.
bool IsSelected(std::span<const uint8_t> selected, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < selected.size() && selected[static_cast<size_t>(i)] != 0;
}

// One figure taken out of the arrays, with its points' selection.
struct Figure {
  TPointArray points;
  TTypeArray types;
  std::vector<uint8_t> selected;
  // Read by SetEndTypes to choose between the open and the closing end type.
  bool closed = false;
};

// Computed once per call from the arrays as they were before any change. Operations that erase or
// insert points therefore walk the nodes from the back, so the indices still to visit stay valid.
struct Layout {
  TPathFigureInfos infos;
  std::vector<int32_t> nodes;  // the selected nodes (not control points), in order
};

Layout Examine(std::span<const TPoint> points, std::span<const uint8_t> types, std::span<const uint8_t> selected) {
  Layout layout;
  layout.infos = BuildFigureInfos(points, types);
  for (int32_t i = 0; i < static_cast<int32_t>(types.size()); ++i) {
    // The nodes come in ascending index order, so nodes[0] < nodes[1] in EndsPair and JoinEnds.
    if (IsSelected(selected, i) && types[static_cast<size_t>(i)] != ptControl) layout.nodes.push_back(i);
  }
  return layout;
}

const TPathFigureInfo* FigureOf(const TPathFigureInfos& infos, int32_t i) {
  const int32_t f = FigureOfPoint(infos, i);
  // A negative figure index means the point belongs to no figure. Callers treat the null they get
  // as not editable.
  return f < 0 ? nullptr : &infos.figures[static_cast<size_t>(f)];
}

bool IsOpenEnd(const TPathFigureInfos& infos, int32_t i) {
  const TPathFigureInfo* f = FigureOf(infos, i);
  // The ends are the first and last node of an open figure; a closed figure has none.
  return f && !f->closed && (i == f->first || i == f->lastNode);
}

int32_t NodeCount(std::span<const uint8_t> types, const TPathFigureInfo& f) {
  int32_t count = 0;
  // Counts nodes only, skipping control points up to the last node.
  for (int32_t i = f.first; i <= f.lastNode; ++i) count += types[static_cast<size_t>(i)] != ptControl;
  return count;
}

// Whether node i starts a segment, and whether that segment is a curve.
bool StartsSegment(const TPathFigureInfo& f, int32_t i) { return f.closed ? i <= f.lastNode : i < f.lastNode; }
// A closed figure's last node starts the closing segment back to the first node; an open figure's
// last node starts nothing. A curve needs both following points to be controls inside the figure's
// range. For a closed figure's last node these are the closing controls after it.
bool StartsCurve(std::span<const uint8_t> types, const TPathFigureInfo& f, int32_t i) {
  return StartsSegment(f, i) && i + 2 <= f.last && types[static_cast<size_t>(i + 1)] == ptControl &&
         types[static_cast<size_t>(i + 2)] == ptControl;
}

bool Breakable(const TPathFigureInfos& infos, std::span<const uint8_t> types, int32_t i) {
  const TPathFigureInfo* f = FigureOf(infos, i);
  // Only plain nodes qualify, so end nodes never break. An open figure's first node is refused,
  // because breaking there would leave a one-point piece. A closed figure's first node is allowed.
  return f && types[static_cast<size_t>(i)] == ptNode && !(!f->closed && i == f->first);
}

// Two selected nodes that are ends of open figures and can be joined or connected.
bool EndsPair(const Layout& layout, std::span<const uint8_t> types, int32_t minNodes) {
  // When both ends lie in one figure, join asks for three nodes and connect for two, since a merge
  // removes one node. Ends in two different figures always qualify.
  if (layout.nodes.size() != 2) return false;
  const int32_t a = layout.nodes[0];
  const int32_t b = layout.nodes[1];
  if (!IsOpenEnd(layout.infos, a) || !IsOpenEnd(layout.infos, b)) return false;
  const TPathFigureInfo* fa = FigureOf(layout.infos, a);
  if (fa != FigureOf(layout.infos, b)) return true;
  // Since a < b, the two ends of one figure must be its first and its last node.
  return a == fa->first && b == fa->lastNode && NodeCount(types, *fa) >= minNodes;
}

// Halves the difference, truncating toward zero: (0,0) and (2,0) give (1,0).
TPoint Midpoint(TPoint a, TPoint b) { return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}; }

// Node types in order: every node 0, the last one the figure's end.
void SetEndTypes(Figure& f) {
  // Every node is first reset to a plain node, so an end type moved inside by reversing, rotating
  // or appending does not stay. Controls after the last node, such as closing controls, keep their
  // type.
  for (auto& t : f.types) {
    if (t != ptControl) t = ptNode;
  }
  for (size_t i = f.types.size(); i-- > 0;) {
    if (f.types[i] != ptControl) {
      f.types[i] = f.closed ? ptEndNodeClose : ptEndNode;
      break;
    }
  }
}

Figure Extract(std::span<const TPoint> points, std::span<const uint8_t> types, std::span<const uint8_t> selected,
               const TPathFigureInfo& info, bool withClosingControls) {
  Figure f;
  f.closed = info.closed;
  // Without closing controls the copy stops at the last node and drops any controls that follow
  // it.
  const int32_t last = withClosingControls ? info.last : info.lastNode;
  for (int32_t i = info.first; i <= last; ++i) {
    f.points.push_back(points[static_cast<size_t>(i)]);
    f.types.push_back(types[static_cast<size_t>(i)]);
    f.selected.push_back(IsSelected(selected, i) ? 1 : 0);
  }
  return f;
}

void Reverse(Figure& f) {
  // Reversing keeps each curve's two controls between the same nodes in swapped order, which
  // traces the same curve backwards.
  std::reverse(f.points.begin(), f.points.end());
  std::reverse(f.types.begin(), f.types.end());
  std::reverse(f.selected.begin(), f.selected.end());
  SetEndTypes(f);
}

void Append(Figure& to, const Figure& from, size_t skip) {
  // A skip of 1 drops the second figure's first node, which a merge has folded into the first
  // figure's last node.
  to.points.insert(to.points.end(), from.points.begin() + static_cast<std::ptrdiff_t>(skip), from.points.end());
  to.types.insert(to.types.end(), from.types.begin() + static_cast<std::ptrdiff_t>(skip), from.types.end());
  to.selected.insert(to.selected.end(), from.selected.begin() + static_cast<std::ptrdiff_t>(skip), from.selected.end());
}

// The path as figures plus whatever follows the last figure's end.
struct Split {
  std::vector<Figure> figures;
  Figure tail;
};

Split SplitPath(std::span<const TPoint> points, std::span<const uint8_t> types, std::span<const uint8_t> selected,
                const TPathFigureInfos& infos) {
  Split split;
  // Points after the last figure become the tail, unchanged and unselected; with no figures at
  // all, the whole path is tail.
  int32_t next = 0;
  for (const TPathFigureInfo& info : infos.figures) {
    // Closing controls are kept, so untouched figures are written back exactly as read.
    split.figures.push_back(Extract(points, types, selected, info, true));
    next = info.last + 1;
  }
  for (int32_t i = next; i < static_cast<int32_t>(points.size()); ++i) {
    split.tail.points.push_back(points[static_cast<size_t>(i)]);
    split.tail.types.push_back(types[static_cast<size_t>(i)]);
    split.tail.selected.push_back(0);
  }
  return split;
}

void Join(const Split& split, TPointArray& points, TTypeArray& types) {
  // Both arrays are rebuilt from the figures and then the tail. The selection is not written back.
  points.clear();
  types.clear();
  for (const Figure& f : split.figures) {
    points.insert(points.end(), f.points.begin(), f.points.end());
    types.insert(types.end(), f.types.begin(), f.types.end());
  }
  points.insert(points.end(), split.tail.points.begin(), split.tail.points.end());
  types.insert(types.end(), split.tail.types.begin(), split.tail.types.end());
}

// Joins (merge) or connects the two selected end nodes.
bool JoinEnds(TPointArray& points, TTypeArray& types, std::span<const uint8_t> selected, const Layout& layout,
              bool merge) {
  // There are two cases. Both ends in one figure close that figure; ends in two figures become one
  // open figure in the first figure's slot.
  const int32_t a = layout.nodes[0];
  const int32_t b = layout.nodes[1];
  const int32_t fa = FigureOfPoint(layout.infos, a);
  const int32_t fb = FigureOfPoint(layout.infos, b);
  Split split = SplitPath(points, types, selected, layout.infos);
  if (fa == fb) {
    const TPathFigureInfo& info = layout.infos.figures[static_cast<size_t>(fa)];
    Figure f = Extract(points, types, selected, info, false);  // an open end's stray controls go
    f.closed = true;
    if (merge) {
      // Merging moves the first node to the midpoint of both ends and removes the last node: ends
      // (0,0) and (2,0) give (1,0).
      f.points.front() = Midpoint(f.points.front(), f.points.back());
      f.points.pop_back();
      f.types.pop_back();
      f.selected.pop_back();
      // The segment into the removed node, when a curve, now closes the figure: its control
      // points follow the new last node.
    }
    // With closed set, the new last node becomes the closing end.
    SetEndTypes(f);
    split.figures[static_cast<size_t>(fa)] = std::move(f);
    Join(split, points, types);
    return true;
  }
  const TPathFigureInfo& ia = layout.infos.figures[static_cast<size_t>(fa)];
  const TPathFigureInfo& ib = layout.infos.figures[static_cast<size_t>(fb)];
  // Both copies lose any controls trailing after their last node.
  Figure first = Extract(points, types, selected, ia, false);
  Figure second = Extract(points, types, selected, ib, false);
  if (a == ia.first) Reverse(first);   // the first figure must end at its selected node
  if (b == ib.lastNode) Reverse(second);  // the second must start at its one
  if (merge) {
    // The shared node lands halfway between the ends: end (10,0) and start (12,0) give (11,0).
    first.points.back() = Midpoint(first.points.back(), second.points.front());
    Append(first, second, 1);
  } else {
    // Connecting keeps both nodes and links them with a straight segment.
    Append(first, second, 0);
  }
  first.closed = false;
  SetEndTypes(first);
  split.figures[static_cast<size_t>(fa)] = std::move(first);
  // The second figure's slot goes, and the merged figure keeps the first figure's place.
  split.figures.erase(split.figures.begin() + fb);
  Join(split, points, types);
  return true;
}

// Breaks a figure at its selected inside nodes into open figures.
std::vector<Figure> BreakFigure(Figure f, const std::vector<bool>& breakAt) {
  // breakAt holds one mark per point of the figure, closing controls included. A mark on the last
  // point is ignored.
  std::vector<bool> marks = breakAt;
  if (f.closed) {
    const auto first = std::find(marks.begin(), marks.end(), true);
    // A closed figure with no marks comes back whole and still closed.
    if (first == marks.end()) return {std::move(f)};
    const size_t j = static_cast<size_t>(first - marks.begin());
    // Open it at the first break, starting there and ending at a copy of that node.
    std::rotate(f.points.begin(), f.points.begin() + static_cast<std::ptrdiff_t>(j), f.points.end());
    std::rotate(f.types.begin(), f.types.begin() + static_cast<std::ptrdiff_t>(j), f.types.end());
    std::rotate(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(j), marks.end());
    // A copy of the break node now ends the opened figure, so the closing segment, curved or
    // straight, runs into it. Breaking the square (0,0),(10,0),(10,10),(0,10) at (10,0) gives
    // (10,0),(10,10),(0,10),(0,0),(10,0).
    f.points.push_back(f.points.front());
    f.types.push_back(ptNode);
    marks.push_back(false);
    // The front point is now the break itself, and breaking there again would make a one-point
    // piece.
    marks.front() = false;
    f.closed = false;
  }
  std::vector<Figure> out(1);
  for (size_t i = 0; i < f.points.size(); ++i) {
    out.back().points.push_back(f.points[i]);
    out.back().types.push_back(f.types[i]);
    // A marked point ends the current piece, and a copy of it starts the next, so both pieces keep
    // the node. (0,0),(10,0),(20,0) broken at (10,0) gives (0,0),(10,0) and (10,0),(20,0).
    if (marks[i] && i + 1 < f.points.size()) {
      SetEndTypes(out.back());
      out.emplace_back();
      out.back().points.push_back(f.points[i]);
      out.back().types.push_back(ptNode);
    }
  }
  SetEndTypes(out.back());
  return out;
}

bool BreakNodes(TPointArray& points, TTypeArray& types, std::span<const uint8_t> selected, const Layout& layout) {
  Split split = SplitPath(points, types, selected, layout.infos);
  std::vector<Figure> result;
  for (size_t fi = 0; fi < split.figures.size(); ++fi) {
    const TPathFigureInfo& info = layout.infos.figures[fi];
    std::vector<bool> marks;
    for (int32_t i = info.first; i <= info.last; ++i) {
      // The marks follow the points from first to last, closing controls included, so they line up
      // with the Figure that SplitPath extracted.
      marks.push_back(IsSelected(selected, i) && Breakable(layout.infos, types, i));
    }
    for (Figure& part : BreakFigure(std::move(split.figures[fi]), marks)) {
      // The pieces' selection is cleared.
      part.selected.assign(part.points.size(), 0);
      result.push_back(std::move(part));
    }
  }
  split.figures = std::move(result);
  Join(split, points, types);
  return true;
}

bool MovePoints(TPointArray& points, std::span<const uint8_t> types, std::span<const uint8_t> selected,
                const TEditPointsOffset& offset, const TPathFigureInfos& infos) {
  // A zero offset reports no change, even though the selection allows a move.
  if (offset.dx == 0 && offset.dy == 0) return false;
  std::vector<bool> move(points.size(), false);
  for (size_t i = 0; i < points.size(); ++i) move[i] = IsSelected(selected, static_cast<int32_t>(i));
  // With follow on, a selected node drags the controls beside it. These are the first control of
  // the curve it starts and the second control of the curve that ends at it. For a closed figure's
  // first node, it is also the second closing control at the figure's end.
  if (offset.follow) {
    for (const TPathFigureInfo& f : infos.figures) {
      for (int32_t i = f.first; i <= f.lastNode; ++i) {
        if (types[static_cast<size_t>(i)] == ptControl || !IsSelected(selected, i)) continue;
        if (StartsCurve(types, f, i)) move[static_cast<size_t>(i + 1)] = true;
        // The second control point of the curve that ends here.
        if (i > f.first && types[static_cast<size_t>(i - 1)] == ptControl) move[static_cast<size_t>(i - 1)] = true;
        // last == lastNode + 2 means the closing segment is a curve.
        if (i == f.first && f.closed && f.last == f.lastNode + 2) move[static_cast<size_t>(f.last)] = true;
      }
    }
  }
  // A point moved past the end of the coordinate range stops at it.
  bool moved = false;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!move[i]) continue;
    // Summing in 64 bits before clamping keeps INT32_MAX - 1000 + 3000 from wrapping, so the
    // result becomes INT32_MAX.
    points[i].x = winmath::ClampToInt32(int64_t{points[i].x} + offset.dx);
    points[i].y = winmath::ClampToInt32(int64_t{points[i].y} + offset.dy);
    moved = true;
  }
  return moved;
}

bool CurvesToLines(TPointArray& points, TTypeArray& types, const Layout& layout) {
  bool changed = false;
  // The selected nodes are visited from the highest down, so each erase shifts only points after
  // the nodes still to visit.
  for (auto it = layout.nodes.rbegin(); it != layout.nodes.rend(); ++it) {
    const TPathFigureInfo* f = FigureOf(layout.infos, *it);
    if (!f || !StartsCurve(types, *f, *it)) continue;
    // Removing the curve's two controls leaves a straight segment to the next node. For a closed
    // figure's last node, that segment is the closing one.
    points.erase(points.begin() + *it + 1, points.begin() + *it + 3);
    types.erase(types.begin() + *it + 1, types.begin() + *it + 3);
    changed = true;
  }
  return changed;
}

bool LinesToCurves(TPointArray& points, TTypeArray& types, const Layout& layout) {
  bool changed = false;
  for (auto it = layout.nodes.rbegin(); it != layout.nodes.rend(); ++it) {
    const int32_t s = *it;
    const TPathFigureInfo* f = FigureOf(layout.infos, s);
    // Nodes with no segment, or whose segment is already a curve, are skipped.
    if (!f || !StartsSegment(*f, s) || StartsCurve(types, *f, s)) continue;
    const TPoint a = points[static_cast<size_t>(s)];
    // The closing segment of a closed figure runs from its last node back to its first.
    const TPoint b = points[static_cast<size_t>(s == f->lastNode ? f->first : s + 1)];
    // Thirds of the way from a to b lie between them: inside the range, however far apart.
    const auto third = [](int32_t from, int32_t to, int64_t thirds) {
      // From 30 to 0, thirds 1 and 2 give 20 and 10. From INT32_MIN to INT32_MAX, the 64-bit
      // difference 4294967295 gives -715827883 and 715827882.
      return static_cast<int32_t>(from + (int64_t{to} - from) * thirds / 3);
    };
    const TPoint c1{third(a.x, b.x, 1), third(a.y, b.y, 1)};
    const TPoint c2{third(a.x, b.x, 2), third(a.y, b.y, 2)};
    // The new controls go straight after the node, so a closing curve's controls follow the end
    // node.
    points.insert(points.begin() + s + 1, {c1, c2});
    types.insert(types.begin() + s + 1, {ptControl, ptControl});
    changed = true;
  }
  return changed;
}

}  // namespace

uint32_t GetEditPointsCaps(std::span<const TPoint> points, std::span<const uint8_t> types,
                           std::span<const uint8_t> selected) {
  // Mismatched lengths or an empty path offer nothing.
  if (points.size() != types.size() || points.empty()) return 0;
  const Layout layout = Examine(points, types, selected);
  uint32_t caps = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    // Any selected point, control points included, makes a move possible.
    if (IsSelected(selected, static_cast<int32_t>(i))) caps |= 1u << epMove;
  }
  if (EndsPair(layout, types, 3)) caps |= 1u << epJoin;
  if (EndsPair(layout, types, 2)) caps |= 1u << epConnect;
  // Break, curves-to-lines and lines-to-curves each need only one qualifying selected node.
  for (int32_t i : layout.nodes) {
    const TPathFigureInfo* f = FigureOf(layout.infos, i);
    if (!f) continue;
    if (Breakable(layout.infos, types, i)) caps |= 1u << epBreak;
    // A node offers one of the two conversions, depending on whether its segment is already a
    // curve.
    if (StartsCurve(types, *f, i)) {
      caps |= 1u << epCurvesToLines;
    } else if (StartsSegment(*f, i)) {
      caps |= 1u << epLinesToCurves;
    }
  }
  return caps;
}

bool EditPoints(TPointArray& points, TTypeArray& types, std::span<const uint8_t> selected,
                const TEditPointsOffset& offset, int32_t operation) {
  // Values outside the operation range do nothing.
  if (operation < epMove || operation > epLinesToCurves) return false;
  // Re-checking the caps lets each operation assume its preconditions, such as exactly two
  // joinable ends for join and connect.
  if (!(GetEditPointsCaps(points, types, selected) & (1u << operation))) return false;
  const Layout layout = Examine(points, types, selected);
  switch (operation) {
    case epMove: return MovePoints(points, types, selected, offset, layout.infos);
    case epJoin: return JoinEnds(points, types, selected, layout, true);
    case epBreak: return BreakNodes(points, types, selected, layout);
    case epConnect: return JoinEnds(points, types, selected, layout, false);
    case epCurvesToLines: return CurvesToLines(points, types, layout);
    case epLinesToCurves: return LinesToCurves(points, types, layout);
  }
  return false;
}

}  // namespace pv::graphics
