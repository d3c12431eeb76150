// Boxes, ellipses and arcs converted into curves: the curve takes the shape's place, parent,
// layer and look, and its points run along the shape's outline.

#include <gtest/gtest.h>

#include <string>

#include "document/ServiceControls.h"
#include "document/testing/TestVexaPanel.h"
#include "props/BrushProp.h"
#include "props/PenProps.h"
#include "shapes/ShapeAngles.h"
#include "shapes/ShapeClasses.h"
#include "shapes/ShapePaths.h"
#include "shapes/VexaBox.h"
#include "shapes/VexaCurve.h"
#include "shapes/VexaEllipse.h"

namespace pv::graphics {
namespace {

using test::TTestVexaPanel;

// Registers the shape classes and opens a new document, which gives Add an active scheme and layer
// to put shapes on.
struct ShapeToCurveFixture : ::testing::Test {
  ShapeToCurveFixture() {
    RegisterShapeClasses();
    panel.NewDocument();
  }
  template <class T>
  T* Add(TRect r) {
    T* c = TVexaControl::New<T>(&panel, panel.GetActiveScheme(), panel.GetActiveLayer());
    c->SetDocRect(r);
    return c;
  }
  // The curve made from the shape, checked against the outline the shape gives (positions
  // compared in document coordinates: the curve moves its points to its own bounds).
  TVexaCurve* Convert(TVexaControl& shape, const TShapePath& outline) {
    TVexaControl* made = shape.CreateCurveControl();
    auto* curve = dynamic_cast<TVexaCurve*>(made);
    // A missing curve is reported here, and null is returned so callers stop at their ASSERT_NE.
    EXPECT_NE(curve, nullptr);
    if (!curve) return nullptr;
    EXPECT_EQ(curve->GetParent(), shape.GetParent());
    EXPECT_EQ(curve->GetLayer(), shape.GetLayer());
    EXPECT_NE(curve->GetID(), shape.GetID());
    // The curve is a new control: its ID differs from the shape's and is not zero.
    EXPECT_NE(curve->GetID(), 0u);
    std::vector<TPoint> points;
    std::vector<uint8_t> types;
    curve->GetPointsEx(points, types);
    // Node types must match exactly, in order.
    EXPECT_EQ(types, outline.types);
    EXPECT_EQ(points.size(), outline.points.size());
    const TRect from = shape.GetDocRect();
    const TRect to = curve->GetDocRect();
    // Bounded by the shorter list so a size mismatch, already reported, never reads past the end.
    for (size_t i = 0; i < std::min(points.size(), outline.points.size()); ++i) {
      // Points are relative to their control's rectangle. A box at left 10000 whose curve keeps
      // that rectangle matches when curve point x + 10000 equals outline x + 10000.
      EXPECT_EQ(points[i].x + to.left, outline.points[i].x + from.left) << i;
      EXPECT_EQ(points[i].y + to.top, outline.points[i].y + from.top) << i;
    }
    return curve;
  }
  TTestVexaPanel panel;
};

TEST_F(ShapeToCurveFixture, ABoxBecomesAClosedCurveWithItsLook) {
  // This rectangle is 100000 wide and 50000 high, the sizes given to BoxCurvePath. Its third
  // argument is the roundness.
  auto* box = Add<TVexaBox>({10000, 20000, 110000, 70000});
  box->Brush().SetColor(canvas::clRed);
  box->Pen().SetWidth(3000);
  TVexaCurve* curve = Convert(*box, BoxCurvePath(100000, 50000, 0));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetDocRect(), box->GetDocRect());
  EXPECT_TRUE(curve->GetIsSolid());
  EXPECT_EQ(curve->Brush().GetColor(), canvas::clRed);
  EXPECT_EQ(curve->Pen().GetWidth(), 3000);

  // The same box converted again after rounding must follow the rounded outline, which has eight
  // nodes.
  box->SetRoundness(20000);
  curve = Convert(*box, BoxCurvePath(100000, 50000, 20000));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetNodesCount(), 8);
  EXPECT_TRUE(curve->GetIsSolid());
}

// The new curve takes its outline though its layer refuses changes to points.
TEST_F(ShapeToCurveFixture, ABoxOnALockedLayerBecomesACurveAlongItsOutline) {
  auto* box = Add<TVexaBox>({10000, 20000, 110000, 70000});
  auto* layer = dynamic_cast<TVexaLayer*>(panel.GetActiveLayer());
  ASSERT_NE(layer, nullptr);
  // The layer is made read-only and unmovable before the conversion.
  layer->SetReadOnly(true);
  layer->SetMoveable(false);
  TVexaCurve* curve = Convert(*box, BoxCurvePath(100000, 50000, 0));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetDocRect(), box->GetDocRect());
}

TEST_F(ShapeToCurveFixture, AWholeEllipseBecomesFourQuarters) {
  auto* ellipse = Add<TVexaEllipse>({0, 0, 300000, 100000});
  TVexaCurve* curve = Convert(*ellipse, EllipseCurvePath(300000, 100000));
  ASSERT_NE(curve, nullptr);
  // The whole ellipse converts to four nodes, one per quarter.
  EXPECT_EQ(curve->GetNodesCount(), 4);
  EXPECT_TRUE(curve->GetIsSolid());
  // The curve's rectangle is its path's exact bounds: the ellipse's, within a unit.
  EXPECT_NEAR(curve->GetLeft(), 0, 1);
  // Width and height allow 2 because each of the two edges may be off by one unit.
  EXPECT_NEAR(curve->GetWidth(), 300000, 2);
  EXPECT_NEAR(curve->GetHeight(), 100000, 2);
}

TEST_F(ShapeToCurveFixture, AnArcBecomesBezierPiecesOpenWithAClearBrushClosedThroughTheCentreOtherwise) {
  const struct {
    int32_t begin, end;
    size_t pieces;
  } cases[] = {{0, 180000, 2}, {270000, 360000, 1}, {-90000, 0, 1}, {10000, 5000, 5}, {300000, 30000, 2}};
  for (const auto& c : cases) {
    for (bool filled : {false, true}) {
      // The label goes into each failure message to tell which case and fill failed.
      const std::string where = std::to_string(c.begin) + " -> " + std::to_string(c.end) + (filled ? " pie" : " arc");
      auto* arc = Add<TVexaArc>({0, 0, 200000, 100000});
      arc->SetBeginAngle(c.begin);
      arc->SetEndAngle(c.end);
      // Only the brush decides: with a clear brush the arc stays open, and a coloured one closes
      // it through the centre.
      if (filled) arc->Brush().SetColor(canvas::clLime);
      const TShapePath outline = ArcCurvePath(200000, 100000, c.begin, c.end, filled);
      ASSERT_EQ(ArcPieces(c.begin, c.end).size(), c.pieces) << where;
      TVexaCurve* curve = Convert(*arc, outline);
      ASSERT_NE(curve, nullptr) << where;
      // Three points per piece plus the start point, and one more for the centre when filled. For
      // 0 -> 180000 with 2 pieces that is 7 points open and 8 filled.
      EXPECT_EQ(curve->GetPointsCount(), static_cast<int>(3 * c.pieces + 1 + (filled ? 1 : 0))) << where;
      EXPECT_EQ(curve->GetIsSolid(), filled) << where;
    }
  }
}

TEST_F(ShapeToCurveFixture, AnArcOfEqualAnglesAfterNormalisingIsTheWholeEllipse) {
  auto* arc = Add<TVexaArc>({0, 0, 200000, 100000});
  arc->SetBeginAngle(0);
  arc->SetEndAngle(360000);
  // After normalising, begin 0 and end 360000 count as the whole ellipse, so the curve follows the
  // ellipse outline with four nodes.
  EXPECT_TRUE(arc->IsWhole());
  TVexaCurve* curve = Convert(*arc, EllipseCurvePath(200000, 100000));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetNodesCount(), 4);
}

}  // namespace
}  // namespace pv::graphics
