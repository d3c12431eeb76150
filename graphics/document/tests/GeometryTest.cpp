// Control geometry: rotation, link points that follow their control, path point editing
// through the generic points interface, and hit testing.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "controls/LinkProps.h"
#include "document/Group.h"
#include "document/testing/TestVexaPanel.h"
#include "paths/PathTypes.h"

namespace pv::graphics {
namespace {

using test::TTestVexaPanel;

// A control with path points, as curves have.
class TPathControl : public TVexaControl {
 public:
  static const TVexaControlClass ClassInfo;
  const TVexaControlClass& ClassType() const override { return ClassInfo; }
  // Each points accessor indexes the two parallel vectors directly, with no range check, so every
  // test keeps points and types the same length and passes only indices inside them.
  int GetPointsCount() const override { return static_cast<int>(points.size()); }
  TPoint GetPoint(int i) const override { return points[static_cast<size_t>(i)]; }
  void SetPoint(int i, TPoint p) override { points[static_cast<size_t>(i)] = p; }
  uint8_t GetPointType(int i) const override { return types[static_cast<size_t>(i)]; }
  void SetPointType(int i, uint8_t t) override { types[static_cast<size_t>(i)] = t; }
  // GetPointsEx and SetPointsEx copy both vectors whole; the tests call SetPointsEx to reset a
  // path to its starting shape between cases.
  void GetPointsEx(std::vector<TPoint>& p, std::vector<uint8_t>& t) const override {
    p = points;
    t = types;
  }
  void SetPointsEx(const std::vector<TPoint>& p, const std::vector<uint8_t>& t) override {
    points = p;
    types = t;
  }
  // The path counts as open unless a test sets closed.
  bool GetIsPointsClosed() const override { return closed; }
  std::vector<TPoint> points;
  std::vector<uint8_t> types;
  bool closed = false;
};
// The class record names the TVexaControl record as its base and Creator<TPathControl> as its
// factory.
const TVexaControlClass TPathControl::ClassInfo{{"TPathControl", &TVexaControl::ClassInfo.ref},
                                                &TVexaControl::Creator<TPathControl>};

// A control with one link-point end, as a connector has.
class TEndControl : public TVexaControl {
 public:
  static const TVexaControlClass ClassInfo;
  const TVexaControlClass& ClassType() const override { return ClassInfo; }
  // Null until CreateProperties runs; afterwards it points into this control's own property list.
  TLinkPointProp* end = nullptr;

 protected:
  // Calls the base first so the base properties exist, then adds a link-point property named End;
  // CreateIn throws std::runtime_error for a bare TPropList not held by a control, as the last
  // check of LinkPointsFollowTheirControl shows.
  void CreateProperties() override {
    TVexaControl::CreateProperties();
    end = TLinkPointProp::CreateIn(Props(), "End");
  }
};
const TVexaControlClass TEndControl::ClassInfo{{"TEndControl", &TVexaControl::ClassInfo.ref},
                                               &TVexaControl::Creator<TEndControl>};

struct GeometryFixture : ::testing::Test {
  // Each test starts from a new document, so an active scheme and an active layer exist before any
  // control is made.
  GeometryFixture() { panel.NewDocument(); }
  TVexaControl* Scheme() { return panel.GetActiveScheme(); }
  // Makes a plain control on the active layer under parent, visible, with its rectangle given in
  // document units.
  TVexaControl* Box(TVexaControl* parent, const TRect& r) {
    TVexaControl* c = TVexaControl::New<TVexaControl>(&panel, parent, panel.GetActiveLayer());
    c->SetVisible(true);
    c->SetDocRect(r);
    return c;
  }
  // Counts the fnRect notifications recorded for c, to check how many rectangle changes one
  // operation reports; clear panel.notifications before the operation.
  int Rects(TVexaControl* c) const {
    return static_cast<int>(
        std::count(panel.notifications.begin(), panel.notifications.end(), std::pair{c, TVexaNotify::fnRect}));
  }
  TTestVexaPanel panel;
};

TEST(Rotation, PointsAndRectanglesTurnAboutTheCentre) {
  struct Case {
    TPoint p;
    TRotateRec r;
    TPoint want;
  };
  // Each case turns p about the record's centre by its angle, mirroring first when the flag is
  // set: relative to the centre, (x, y) goes to (y, -x) at 90 degrees, so mirrored (10, 0) about
  // (5, 5) becomes (-10, 0), then (0, 10), then (5, 15).
  const Case cases[] = {
      {{10, 0}, {0, 0, 90, false}, {0, -10}},  // counter-clockwise on a y-down screen
      {{10, 0}, {0, 0, 180, false}, {-10, 0}},
      {{10, 0}, {0, 0, 0, true}, {-10, 0}},
      {{15, 5}, {5, 5, 90, true}, {5, 15}},  // mirrored first, then turned
      {{3, 4}, {0, 0, 45, false}, {5, 1}},   // (4.95, 0.71) rounded to nearest
  };
  for (const Case& c : cases) EXPECT_EQ(RotatePoint(c.p, c.r), c.want) << c.p.x << "," << c.p.y;
  // A rectangle turns corner by corner and is reordered: (100, 0) goes to (0, -100) and (0, 50) to
  // (50, 0), giving {0, -100, 50, 0}.
  EXPECT_EQ(RotateRect({0, 0, 100, 50}, {0, 0, 90, false}), (TRect{0, -100, 50, 0}));
}

TEST_F(GeometryFixture, RotatingABoxAboutItsCornerSwapsItsSides) {
  TVexaControl* c = Box(Scheme(), {1000, 1000, 101000, 51000});
  // About its own top-left corner the 100000 by 50000 box becomes 50000 wide and 100000 tall,
  // lying above the corner: top = 1000 - 100000 = -99000.
  c->RotateAll({1000, 1000, 90, false});
  EXPECT_EQ(c->GetDocRect(), (TRect{1000, -99000, 51000, 1000}));
}

TEST_F(GeometryFixture, LinkPointsFollowTheirControl) {
  TVexaControl* target = Box(Scheme(), {0, 0, 10000, 10000});
  auto* end = TVexaControl::New<TEndControl>(&panel, Scheme(), panel.GetActiveLayer());
  end->end->SetLinkPoint({10000, 5000});  // the middle of the right edge
  end->end->SetLinkedControl(target);
  // Linking registers the end with the target, so the target counts one link point.
  ASSERT_EQ(target->GetLinkPointsCount(), 1);
  // The point keeps its place relative to the control: left moving from 0 to 2000 carries it by
  // 2000 to x 12000.
  target->SetLeft(2000);
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{12000, 5000}));
  // Resized from {2000, 0, 12000, 10000}, the point stays at the middle of the right edge: x
  // 20000, y 40000 / 2 = 20000.
  target->SetDocRect({0, 0, 20000, 40000});
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{20000, 20000}));
  // Turned with the control about (0, 0): (20000, 20000) goes to (20000, -20000) by (x, y) to (y,
  // -x).
  target->RotateAll({0, 0, 90, false});
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{20000, -20000}));
  EXPECT_EQ(target->GetDocRect(), (TRect{0, -20000, 40000, 0}));
  // The link does not take the control that owns it, nor the same control twice.
  end->end->SetLinkedControl(end);
  // Linking the end to its own control is ignored, so the link stays on target.
  EXPECT_EQ(end->end->LinkedControl(), target);
  // Link point indices out of range raise EListError, whose message carries the index asked for.
  EXPECT_THROW(target->DeleteLinkPoint(3), EListError);
  try {
    target->GetLinkPointAt(-1);
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
  }
  // Whichever goes first, nothing points at it afterwards.
  end->Free();
  // Freeing the control that owns the end removes its link point from the target.
  EXPECT_EQ(target->GetLinkPointsCount(), 0);
  auto* other = TVexaControl::New<TEndControl>(&panel, Scheme(), panel.GetActiveLayer());
  other->end->SetLinkedControl(target);
  target->Free();
  // Freeing the target clears the link of every end still attached to it.
  EXPECT_EQ(other->end->LinkedControl(), nullptr);
  TPropList loose;
  EXPECT_THROW(TLinkPointProp::CreateIn(loose, "End"), std::runtime_error);
}

TEST_F(GeometryFixture, LinkPointsCarriedPastTheEdgeOfTheRangeStopThere) {
  // A link point far across the range from its control: the distance between them does not
  // fit in 32 bits, and a move of the control carries the point past the largest x.
  const int32_t edge = INT32_MIN + 1000;
  TVexaControl* target = Box(Scheme(), {edge, 0, edge + 10000, 10000});
  auto* end = TVexaControl::New<TEndControl>(&panel, Scheme(), panel.GetActiveLayer());
  end->end->SetLinkPoint({INT32_MAX - 10, 5000});
  end->end->SetLinkedControl(target);
  // SetLeft moves the target by 1000, which would carry the point to INT32_MAX + 990; it is held
  // at INT32_MAX instead of wrapping to a negative x.
  target->SetLeft(edge + 1000);
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{INT32_MAX, 5000}));
  // A control point dragged past the edge stops there too.
  auto* path = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  path->points = {{0, 0}, {INT32_MAX - 10, 0}, {0, 10}, {0, 20}};
  path->types = {ptNode, ptControl, ptControl, ptEndNode};
  // Moves point 1 by (100, 0) with the third argument on; its x would pass INT32_MAX by 90 and is
  // held at INT32_MAX.
  path->MovePathPoint(1, {100, 0}, true, false, nullptr);
  EXPECT_EQ(path->points[1].x, INT32_MAX);
}

TEST_F(GeometryFixture, LinkPointsInsideASizedGroupScaleFromWhereTheyStarted) {
  TVexaGroup* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  TVexaControl* a = Box(g, {0, 0, 10000, 10000});
  Box(g, {30000, 0, 40000, 10000});
  auto* end = TVexaControl::New<TEndControl>(&panel, Scheme(), panel.GetActiveLayer());
  end->end->SetLinkPoint({10000, 10000});
  end->end->SetLinkedControl(a);
  // The children span x 0 to 40000, so a width of 80000 scales every x by 2 from the group's left:
  // a becomes 0 to 20000 and its link point (10000, 10000) moves to (20000, 10000).
  g->SetWidth(80000);
  EXPECT_EQ(a->GetDocRect(), (TRect{0, 0, 20000, 10000}));
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{20000, 10000}));
  a->Mirror(true, false);  // outside a transformation: nothing
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{20000, 10000}));
  // Moving the group carries the point of a control inside it.
  g->SetLeft(g->GetLeft() + 5000);
  g->SetTop(g->GetTop() - 1000);
  EXPECT_EQ(a->GetDocRect(), (TRect{5000, -1000, 25000, 9000}));
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{25000, 9000}));
}

TEST_F(GeometryFixture, AGroupTurnsAsOneAndSendsOneRectangleNotification) {
  TVexaGroup* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  TVexaControl* a = Box(g, {0, 0, 10000, 2000});
  TVexaControl* b = Box(g, {0, 8000, 2000, 10000});
  panel.notifications.clear();
  // About (5000, 5000), a's corner (0, 0) goes to (0, 10000) and (10000, 2000) to (2000, 0),
  // giving {0, 0, 2000, 10000}; the group, square and centred there, keeps its rectangle.
  g->RotateAll({5000, 5000, 90, false});
  // Though every child moves, the group reports a single fnRect for itself.
  EXPECT_EQ(Rects(g), 1);
  EXPECT_EQ(a->GetDocRect(), (TRect{0, 0, 2000, 10000}));
  EXPECT_EQ(b->GetDocRect(), (TRect{8000, 8000, 10000, 10000}));
  EXPECT_EQ(g->GetDocRect(), (TRect{0, 0, 10000, 10000}));
}

TEST_F(GeometryFixture, NodesAndPointsAreCountedPastControlPoints) {
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  // Nodes are points 0, 3 and 4; the two ptControl points between them are not counted.
  p->SetPointsEx({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {ptNode, ptControl, ptControl, ptNode, ptEndNode});
  EXPECT_EQ(p->GetNodesCount(), 3);
  // GetNodeIndex maps a point index to its node number, -1 for a control point; GetPointIndex maps
  // node 1 back to point 3 and gives -1 for a node past the last.
  EXPECT_EQ(p->GetNodeIndex(1), -1);
  EXPECT_EQ(p->GetNodeIndex(3), 1);
  EXPECT_EQ(p->GetPointIndex(1), 3);
  EXPECT_EQ(p->GetPointIndex(3), -1);
  TVexaControl* plain = Box(Scheme(), {0, 0, 1, 1});
  // A control without points has no nodes.
  EXPECT_EQ(plain->GetNodesCount(), 0);
  // SetPoints takes only positions and types them itself: the first point ptNode, the last
  // ptEndNode.
  p->SetPoints({{0, 0}, {5, 5}});
  EXPECT_EQ(p->types, (std::vector<uint8_t>{ptNode, ptEndNode}));
}

TEST_F(GeometryFixture, PixelPointsAndClosingTheLastNode) {
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  p->SetDocRect({10000, 20000, 30000, 40000});
  p->SetPointsEx({{0, 0}, {1500, 2500}, {20000, 20000}, {5000, 5000}}, {ptNode, ptNode, ptEndNode, ptControl});
  std::vector<TPoint> pixels;
  // Points are scaled by scale / 100000 from the drawn top-left and rounded, without the control's
  // own place: 1500 at scale 50 is 0.75 pixel, so 3 + 1 = 4; 5000 is 2.5, so 3 + 3 = 6.
  p->GetPixelPoints(pixels, 3, 4, 50);  // half scale, top-left drawn at (3, 4)
  EXPECT_EQ(pixels, (std::vector<TPoint>{{3, 4}, {4, 5}, {13, 14}, {6, 7}}));
  // Closing marks the last node, point 2, as ptEndNodeClose; the ptControl after it keeps its
  // type.
  p->SetLastPointClosed(true);
  EXPECT_EQ(p->types[2], ptEndNodeClose);
  EXPECT_EQ(p->types[3], ptControl);
  // The base control answers the points interface with nothing.
  TVexaControl* plain = Box(Scheme(), {0, 0, 1, 1});
  // The base control has no points: adding one returns -1, it makes no curve control, reports no
  // end points to move and counts as closed.
  EXPECT_EQ(plain->AddPoint({1, 1}), -1);
  EXPECT_EQ(plain->CreateCurveControl(), nullptr);
  TVexaControl::TEndPointsInfo info;
  plain->GetEndPointsInfo(info);
  EXPECT_FALSE(info.hasEndPoints);
  EXPECT_FALSE(info.movable);
  EXPECT_TRUE(plain->GetIsPointsClosed());
}

// A point near the end of the range plus its control's place lies past the range; its pixel
// is worked out in 64 bits and stops at the edge of the pixel range.
TEST_F(GeometryFixture, PixelPointsOfPointsNearTheEndsOfTheRange) {
  struct Case {
    const char* what;
    TRect doc;
    TPoint point;
    TPoint origin;
    int32_t scale;
    TPoint pixel;
  };
  // In the last case INT32_MIN at scale 50000 halves to -1073741824 and the origin -7 takes it to
  // -1073741831; the second and third cases would pass INT32_MAX and INT32_MIN and stop at them.
  const Case cases[] = {
      {"the end of an arc as wide as the range, 10000 units in", {10000, 20000, INT32_MAX, 30000},
       {2147483316, 2147483000}, {0, 0}, 100, {2147483, 2147483}},
      {"the largest point at the far end, drawn from the far end of the pixels",
       {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX},
       50000, {INT32_MAX, INT32_MAX}},
      {"the least point at the near end, drawn from the near end of the pixels",
       {INT32_MIN + 5, INT32_MIN + 5, INT32_MIN + 15, INT32_MIN + 15}, {INT32_MIN, INT32_MIN},
       {INT32_MIN, INT32_MIN}, 50000, {INT32_MIN, INT32_MIN}},
      {"the least point at the near end, drawn from a small offset",
       {INT32_MIN + 5, INT32_MIN + 5, INT32_MIN + 15, INT32_MIN + 15}, {INT32_MIN, 0}, {-7, 3}, 50000,
       {-1073741831, 3}},
  };
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  for (const Case& c : cases) {
    // One control is reused; each case resets its rectangle and its single ptEndNode point.
    p->SetDocRect(c.doc);
    p->SetPointsEx({c.point}, {ptEndNode});
    std::vector<TPoint> pixels;
    p->GetPixelPoints(pixels, c.origin.x, c.origin.y, c.scale);
    EXPECT_EQ(pixels, std::vector<TPoint>{c.pixel}) << c.what;
  }
}

// Link points mirrored while a control at the end of the range is resized past its other side.
TEST_F(GeometryFixture, LinkPointsOfAControlAtTheEndOfTheRangeAreMirroredWithinIt) {
  TVexaControl* target = Box(Scheme(), {INT32_MAX - 100, INT32_MAX - 100, INT32_MAX, INT32_MAX});
  auto* end = TVexaControl::New<TEndControl>(&panel, Scheme(), panel.GetActiveLayer());
  end->end->SetLinkPoint({INT32_MAX - 10, INT32_MAX - 30});
  end->end->SetLinkedControl(target);
  // The link point is remapped by the mirror only inside BeginTransformation and
  // EndTransformation; Mirror outside one left it alone in the group test.
  target->BeginTransformation({0, 0});
  target->Mirror(true, true);
  target->SetDocRect({INT32_MAX - 101, INT32_MAX - 101, INT32_MAX - 1, INT32_MAX - 1});
  target->EndTransformation();
  // Mirrored both ways within the control, 90 from the left and 70 from the top become 10 and 30,
  // added to the new top-left INT32_MAX - 101.
  EXPECT_EQ(end->end->GetLinkPoint(), (TPoint{INT32_MAX - 91, INT32_MAX - 71}));
}

TEST_F(GeometryFixture, TheEditPointGuideShowsWhereANewPointGoes) {
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  p->SetDocRect({10000, 0, 30000, 10000});
  p->SetPointsEx({{0, 0}, {20000, 0}}, {ptNode, ptEndNode});
  TVexaControl::TEditPointGuide guide;
  // Pixel (15, 1) falls about 5000 units right of the control's left edge at 10000, so the guide
  // is node, new point, node, with only the new point selected.
  p->GetEditPointGuide({15, 1}, guide);  // on the segment, near its middle
  ASSERT_EQ(guide.count, 3);
  EXPECT_EQ(guide.points[0], (TPoint{0, 0}));
  EXPECT_EQ(guide.points[2], (TPoint{20000, 0}));
  EXPECT_EQ(guide.selection, (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(guide.position, guide.points[1]);
  EXPECT_NEAR(guide.position.x, 5000, 1000);
  // Past the open end the guide runs from the end node to a new ptEndNode at relative x 35000.
  p->GetEditPointGuide({45, 0}, guide);  // beyond the open end
  ASSERT_EQ(guide.count, 2);
  EXPECT_EQ(guide.points[0], (TPoint{20000, 0}));
  EXPECT_EQ(guide.points[1], (TPoint{35000, 0}));
  EXPECT_EQ(guide.types[1], ptEndNode);
  TVexaControl* plain = Box(Scheme(), {0, 0, 1, 1});
  // A control without points gives an empty guide whose position is the pixel passed in.
  plain->GetEditPointGuide({3, 4}, guide);
  EXPECT_EQ(guide.count, 0);
  EXPECT_EQ(guide.position, (TPoint{3, 4}));
}

TEST_F(GeometryFixture, DraggingASegment) {
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  const std::vector<TPoint> curve{{0, 0}, {300, 0}, {600, 0}, {900, 0}, {1200, 0}};
  const std::vector<uint8_t> types{ptNode, ptControl, ptControl, ptNode, ptEndNode};
  // A Bezier segment at t = 0.5 moves both control points by 4/3 of the drag.
  p->SetPointsEx(curve, types);
  // At t = 0.5 each control point weighs 3/8 in the cubic, 3/4 together, so a drag of 300 needs
  // 400 on each.
  EXPECT_TRUE(p->MovePathSegment(0, 3, 0.5, {0, 300}));
  EXPECT_EQ(p->points[1], (TPoint{300, 400}));
  EXPECT_EQ(p->points[2], (TPoint{600, 400}));
  // At its very ends the control points have no pull: the end node follows (no division by 0).
  for (double t : {0.0, 1.0}) {
    p->SetPointsEx(curve, types);
    EXPECT_TRUE(p->MovePathSegment(0, 3, t, {0, 300}));
    // t = 0 moves node 0 by the whole drag, t = 1 node 3; control point 1 stays put in both.
    EXPECT_EQ(p->points[t == 0 ? 0 : 3], (TPoint{t == 0 ? 0 : 900, 300}));
    EXPECT_EQ(p->points[1], (TPoint{300, 0}));
  }
  // A straight segment moves both its ends.
  p->SetPointsEx(curve, types);
  // Points 3 and 4 are both nodes, so the segment is straight and both ends take the whole drag.
  EXPECT_TRUE(p->MovePathSegment(3, 4, 0.5, {10, 10}));
  EXPECT_EQ(p->points[3], (TPoint{910, 10}));
  EXPECT_EQ(p->points[4], (TPoint{1210, 10}));
  // Refused: a segment from a point to itself, an end index past the path, and a zero drag.
  EXPECT_FALSE(p->MovePathSegment(3, 3, 0.5, {10, 10}));
  EXPECT_FALSE(p->MovePathSegment(3, 9, 0.5, {10, 10}));
  EXPECT_FALSE(p->MovePathSegment(3, 4, 0.5, {0, 0}));
}

TEST_F(GeometryFixture, MovingAControlPointKeepsTheOppositeOneSymmetricOrSmooth) {
  auto* p = TVexaControl::New<TPathControl>(&panel, Scheme(), panel.GetActiveLayer());
  // node, c, c, node, c, c, node: the middle node has a control point on each side.
  const std::vector<TPoint> path{{0, 0}, {0, 100}, {100, 100}, {200, 100}, {300, 100}, {400, 100}, {400, 0}};
  const std::vector<uint8_t> types{ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode};
  p->SetPointsEx(path, types);
  // Point 2 goes to (100, 0); the third argument on puts point 4 at its mirror image about node 3:
  // 2 * (200, 100) - (100, 0) = (300, 200).
  EXPECT_TRUE(p->MovePathPoint(2, {0, -100}, true, false, nullptr));
  EXPECT_EQ(p->points[2], (TPoint{100, 0}));
  EXPECT_EQ(p->points[4], (TPoint{300, 200}));
  p->SetPointsEx(path, types);
  // With the fourth argument on, point 4 now lies straight above the node, so point 2 turns to
  // straight below it and keeps its old distance of 100: (200, 0).
  EXPECT_TRUE(p->MovePathPoint(4, {-100, 100}, false, true, nullptr));  // now at (200, 200)
  EXPECT_EQ(p->points[2], (TPoint{200, 0}));                             // keeps its length 100
  p->SetPointsEx(path, types);
  // With both flags off the node moves by the drag.
  EXPECT_TRUE(p->MovePathPoint(3, {5, 5}, false, false, nullptr));
  EXPECT_EQ(p->points[3], (TPoint{205, 105}));
  // An index past the last point returns false.
  EXPECT_FALSE(p->MovePathPoint(9, {5, 5}, false, false, nullptr));
}

TEST_F(GeometryFixture, FindControlAtTakesTheTopmostVisibleSelectableChild) {
  TVexaControl* parent = Box(Scheme(), {0, 0, 100000, 100000});
  TVexaControl* under = Box(parent, {0, 0, 50000, 50000});
  TVexaControl* over = Box(parent, {0, 0, 50000, 50000});
  // Both children cover pixel (10, 10); over was added later, is on top and wins.
  EXPECT_EQ(parent->FindControlAt(10, 10), over);
  over->SetVisible(false);
  EXPECT_EQ(parent->FindControlAt(10, 10), under);
  under->SetSelectable(false);
  // With no visible, selectable child there the result is null; the parent does not answer for
  // itself.
  EXPECT_EQ(parent->FindControlAt(10, 10), nullptr);
  // (70, 70) is inside the parent but outside both children.
  EXPECT_EQ(parent->FindControlAt(70, 70), nullptr);
  EXPECT_EQ(parent->GetAnchorPoint(), (TPoint{0, 0}));
}

}  // namespace
}  // namespace pv::graphics
