// A document on the null window with the history on keeps its two promises where the point
// setters, a picture's grid, an auto-sized text and the Default scheme are concerned: undo
// gives back exactly what a step changed, and a saved text reads back as it was saved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Schemes.h"
#include "document/ServiceControls.h"
#include "panel/VexaGraphics.h"
#include "panel/tests/EditSequence.h"
#include "panel/tests/PanelFixture.h"
#include "paths/PathTypes.h"
#include "props/PenProps.h"
#include "shapes/VexaCurve.h"
#include "shapes/VexaPicture.h"
#include "shapes/VexaText.h"

namespace pv::graphics {
namespace {

struct RoundTrip : ::testing::Test, test::PanelFixture {
  RoundTrip() {
    RegisterVexaGraphics();
    history().SetActive(true);
  }
  TVexaPanelHistory& history() { return panel.PanelHistory(); }

  // The text saved now, read into another panel and saved from there.
  std::string Reloaded() {
    test::PanelFixture other;
    other.LoadText(SaveText());
    return other.SaveText();
  }
  TVexaCurve* NamedCurve(const std::vector<TPoint>& points, const std::vector<uint8_t>& types) {
    auto* c = Shape<TVexaCurve>({1000, 1000, 5000, 5000}, "c");
    c->SetPointsEx(points, types);
    return c;
  }
  static std::vector<uint8_t> Types(const TVexaControl& c) {
    std::vector<TPoint> p;
    std::vector<uint8_t> t;
    c.GetPointsEx(p, t);
    return t;
  }
};

// --- curve points

// Types the path reader refuses: the setters refuse them too, so no saved curve reads back
// as a new curve's two default points.
TEST_F(RoundTrip, PointTypesThatMakeNoPathAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> types;
  };
  const Case cases[] = {
      {"no end", {ptNode, ptNode, ptNode, ptNode}},
      {"a control point first", {ptControl, ptNode, ptNode, ptEndNode}},
      {"one control point in a segment", {ptNode, ptControl, ptNode, ptEndNode}},
      {"a control point last", {ptNode, ptNode, ptEndNode, ptControl}},
      {"a point after the last end", {ptNode, ptEndNode, ptNode, ptNode}},
      {"an unknown type", {ptNode, ptNode, ptNode, 7}},
  };
  const std::vector<TPoint> square{{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}};
  const std::vector<uint8_t> open{ptNode, ptNode, ptNode, ptEndNode};
  TVexaCurve* c = NamedCurve(square, open);
  for (const Case& row : cases) {
    history().Clear();
    const std::string before = SaveText();
    c->SetPointsEx(square, row.types);
    EXPECT_EQ(Types(*c), open) << row.what;
    EXPECT_EQ(history().Count(), 0) << row.what;
    EXPECT_EQ(before, SaveText()) << row.what;
  }
  // One type at a time: each that leaves no path is refused, each that leaves one is taken.
  const struct {
    int index;
    uint8_t type;
    bool taken;
  } singles[] = {{3, ptNode, false}, {1, ptControl, false}, {0, ptControl, false}, {3, ptEndNodeClose, true},
                 {1, ptEndNode, true}};
  for (const auto& row : singles) {
    c->SetPointsEx(square, open);
    c->SetPointType(row.index, row.type);
    EXPECT_EQ(Types(*c)[static_cast<size_t>(row.index)] == row.type, row.taken) << row.index << " " << int{row.type};
    EXPECT_EQ(SaveText(), Reloaded()) << row.index << " " << int{row.type};
  }
}

TEST_F(RoundTrip, MixedPointTypesReadBackAsSaved) {
  TVexaCurve* c = NamedCurve({{0, 0}, {1000, 0}, {2000, 1000}, {3000, 3000}, {5000, 0}, {6000, 2000}},
                             {ptNode, ptControl, ptControl, ptEndNodeClose, ptNode, ptEndNode});
  EXPECT_EQ(Types(*c), (std::vector<uint8_t>{ptNode, ptControl, ptControl, ptEndNodeClose, ptNode, ptEndNode}));
  EXPECT_EQ(SaveText(), Reloaded());
}

TEST_F(RoundTrip, PointsOfACurveOnAReadOnlyLayerStay) {
  TVexaCurve* c = NamedCurve({{0, 0}, {3000, 3000}}, {ptNode, ptEndNode});
  static_cast<TVexaLayer*>(panel.GetActiveLayer())->SetReadOnly(true);
  history().Clear();
  const std::string before = SaveText();
  c->SetPointsEx({{0, 0}, {1000, 0}, {1000, 1000}}, {ptNode, ptNode, ptEndNodeClose});
  c->SetPoint(1, {5000, 5000});
  c->SetPointType(1, ptEndNodeClose);
  c->DeletePoint(1);
  c->InsertPoint(1, {500, 500});
  c->InsertPointAtPos({20, 20});
  const std::vector<uint8_t> all{1, 1};
  c->EditPoints(5, &all, {});
  EXPECT_EQ(before, SaveText());
  EXPECT_EQ(history().Count(), 0);
}

// Deleting down to one point: the last point stays, and a curve of one point is written and
// read back.
TEST_F(RoundTrip, DeletingPointsKeepsTheLastOne) {
  TVexaCurve* c = NamedCurve({{0, 0}, {3000, 0}, {3000, 3000}}, {ptNode, ptNode, ptEndNodeClose});
  history().Clear();
  for (int i = 0; i < 4; ++i) c->DeletePoint(0);
  EXPECT_EQ(c->GetPointsCount(), 1);
  const std::string one = SaveText();
  EXPECT_NE(one.find("PathPoints"), std::string::npos);
  EXPECT_EQ(one, Reloaded());
  // Two points went, each one step.
  ASSERT_EQ(history().Count(), 2);
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(c->GetPointsCount(), 2);
  ASSERT_TRUE(history().Redo());
  EXPECT_EQ(one, SaveText());
}

// Shrunk random sequences: a figure's end node followed by one control point and a node
// reads as a closing curve, whose types the closed flag then rewrote on redo.
TEST(RoundTripSequences, AClosingCurveOfOneControlPointIsRefused) {
  using namespace test;
  const TEditSequence rawTypes{{{TEditKind::AddControl, 4, 0, 0, 0}}, {{TEditKind::SetMixedPoints, 0, 426, 314, 935}}};
  EXPECT_EQ("", RunEditSequence(rawTypes));
  const TEditSequence oneType{{{TEditKind::AddControl, 6, 0, 0, 0}},
                              {{TEditKind::SetMixedPoints, 0, 767, 941, 963}, {TEditKind::SetPointType, 0, 0, 670, 0}}};
  EXPECT_EQ("", RunEditSequence(oneType));
}

// --- a picture's grid

TEST_F(RoundTrip, AGridOnAFastBufferWithoutGraphicReadsBack) {
  auto* p = Shape<TVexaPicture>({1000, 1000, 5000, 5000}, "p");
  p->Picture().SetFastBuffer(true);
  p->Picture().SetColumns(3);
  p->Picture().SetRows(2);
  ASSERT_EQ(p->Picture().GetColumns(), 3);
  const std::string text = SaveText();
  EXPECT_LT(text.find("FastBuffer"), text.find("Columns")) << "written in an order the reader takes";
  EXPECT_EQ(text, Reloaded());
}

// Files written before the grid came after FastBuffer still read with their grid.
TEST_F(RoundTrip, AGridWrittenBeforeFastBufferReadsBack) {
  LoadText(
      "document Document\r\n"
      "  object Layer1: TVexaLayer\r\n"
      "    ID = 2\r\n"
      "  end\r\n"
      "  object Scheme1: TVexaScheme\r\n"
      "    Default = True\r\n"
      "    ID = 3\r\n"
      "    object p: TVexaPicture\r\n"
      "      Height = 4000\r\n"
      "      ID = 4\r\n"
      "      Layer = Layer1\r\n"
      "      property Picture\r\n"
      "        Columns = 3\r\n"
      "        Rows = 2\r\n"
      "        FastBuffer = True\r\n"
      "      end\r\n"
      "      Width = 4000\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n");
  auto* p = dynamic_cast<TVexaPicture*>(panel.GetActiveScheme()->FindChildByName("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Picture().GetFastBuffer());
  EXPECT_EQ(p->Picture().GetColumns(), 3);
  EXPECT_EQ(p->Picture().GetRows(), 2);
}

TEST_F(RoundTrip, UndoOfFastBufferAndGridGivesBothBack) {
  auto* p = Shape<TVexaPicture>({1000, 1000, 5000, 5000}, "p");
  p->Picture().SetFastBuffer(true);
  p->Picture().SetColumns(3);
  const std::string grid = SaveText();
  history().Clear();
  p->Picture().SetFastBuffer(false);
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(grid, SaveText());
}

// --- an auto-sized text

TEST_F(RoundTrip, AnEmptyAutoSizedTextUndoesAPenChangeToItsSize) {
  auto* t = Shape<TVexaText>({1000, 1000, 9000, 5000}, "t");
  t->Text().SetText("");
  t->SetAutoSize(true);
  const std::string before = SaveText();
  history().Clear();
  const int start = history().ActionIndex();
  t->Pen().SetStyle(canvas::PenStyle::Solid);
  t->Pen().SetWidth(3000);
  const std::string after = SaveText();
  const int end = history().ActionIndex();
  ASSERT_NE(before, after);
  for (int round = 0; round < 2; ++round) {
    while (history().ActionIndex() > start) ASSERT_TRUE(history().Undo());
    EXPECT_EQ(before, SaveText());
    while (history().ActionIndex() < end) ASSERT_TRUE(history().Redo());
    EXPECT_EQ(after, SaveText());
  }
  EXPECT_EQ(after, Reloaded());
}

// --- the Default scheme

int DefaultSchemes(TVexaPanel& panel) {
  int count = 0;
  for (int i = 0; i < panel.Schemes().GetCount(); ++i) {
    if (static_cast<TVexaCustomScheme*>(panel.Schemes().GetChild(i))->GetDefault()) ++count;
  }
  return count;
}

TEST_F(RoundTrip, DeletingTheDefaultSchemeHandsDefaultOn) {
  auto* second = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  auto* third = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  auto* first = static_cast<TVexaCustomScheme*>(panel.Schemes().GetChild(0));
  ASSERT_TRUE(first->GetDefault());
  history().Clear();
  const std::string before = SaveText();
  first->Free();
  EXPECT_EQ(DefaultSchemes(panel), 1);
  EXPECT_TRUE(second->GetDefault());
  const std::string deleted = SaveText();
  EXPECT_EQ(deleted, Reloaded());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(before, SaveText());
    EXPECT_EQ(DefaultSchemes(panel), 1);
    ASSERT_TRUE(history().Redo());
    EXPECT_EQ(deleted, SaveText());
  }
  // Default on another scheme, then undone: the one Default goes back.
  third->SetDefault(true);
  EXPECT_EQ(DefaultSchemes(panel), 1);
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(deleted, SaveText());
  EXPECT_TRUE(second->GetDefault());
  EXPECT_FALSE(third->GetDefault());
}

}  // namespace
}  // namespace pv::graphics
