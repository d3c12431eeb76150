// The panel's history: sources found again by ID, merged property changes, what is left out,
// the captions, and undo and redo that give back the document's text byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "actions/GroupActions.h"
#include "actions/PanelGroups.h"
#include "connectors/VexaConnector.h"
#include "document/Clone.h"
#include "document/Grid.h"
#include "document/Group.h"
#include "document/ServiceControls.h"
#include "panel/PanelHistory.h"
#include "panel/tests/PanelFixture.h"
#include "picture/Graphics.h"
#include "props/PropValue.h"
#include "shapes/ShapeClasses.h"
#include "shapes/VexaBox.h"
#include "shapes/VexaCurve.h"
#include "shapes/VexaEllipse.h"
#include "shapes/VexaPicture.h"

namespace pv::graphics {
namespace {

struct PanelHistoryTest : ::testing::Test, test::PanelFixture {
  PanelHistoryTest() {
    a = Box(Scheme(), {1000, 1000, 3000, 3000}, "Box1");
    b = Box(Scheme(), {5000, 1000, 6000, 2000}, "b");
    c = Box(Scheme(), {8000, 1000, 9000, 2000}, "c c");
    history().SetActive(true);
  }
  TVexaPanelHistory& history() { return panel.PanelHistory(); }
  THistoryAction* Last() { return history().GetAction(history().Count() - 1); }

  // The text before the change comes back after undo, and the text after it after redo.
  void ExpectExactUndoRedo(const std::function<void()>& change) {
    const std::string before = SaveText();
    const int done = history().ActionIndex();
    change();
    const std::string after = SaveText();
    ASSERT_NE(after, before);
    const int steps = history().ActionIndex() - done;
    ASSERT_GT(steps, 0);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(history().Undo());
      EXPECT_EQ(before, SaveText());
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(history().Redo());
      EXPECT_EQ(after, SaveText());
    }
  }

  TVexaControl* a;
  TVexaControl* b;
  TVexaControl* c;
};

TEST_F(PanelHistoryTest, RepeatedChangesOfOnePropertyCountAsTheSameAction) {
  a->SetWidth(4000);
  THistoryAction& width = *Last();
  EXPECT_EQ("Change Box1.Width property", width.Caption);
  TCustomProp* aWidth = a->Props().PropByName("Width");
  EXPECT_TRUE(history().IsSame(width, width.ClassType(), aWidth));
  EXPECT_FALSE(history().IsSame(width, width.ClassType(), a->Props().PropByName("Height")));
  EXPECT_FALSE(history().IsSame(width, width.ClassType(), b->Props().PropByName("Width")));
  EXPECT_FALSE(history().IsSame(width, TPanelAlignHistoryGroup::ClassInfo, aWidth));
  // Inside one group, the second change joins the first.
  history().BeginPanelGroup(TPanelSizeMoveHistoryGroup::ClassInfo);
  a->SetWidth(5000);
  a->SetWidth(6000);
  a->SetHeight(6000);
  auto* group = dynamic_cast<THistoryGroup*>(Last());
  history().EndPanelGroup(&TPanelSizeMoveHistoryGroup::ClassInfo);
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(2, group->Count());
  history().Undo();
  EXPECT_EQ(4000, a->GetWidth());
  EXPECT_EQ(2000, a->GetHeight());
}

TEST_F(PanelHistoryTest, ControlCaptionsUseTheNameOrTheClassName) {
  TVexaControl* unnamed = Box(Scheme(), {0, 0, 100, 100});
  unnamed->SetName("");
  Scheme()->MoveChild(Scheme()->IndexOf(unnamed), 0);
  EXPECT_EQ("Change <TVexaControl> order", Last()->Caption);
  const int count = history().Count();
  TVexaControl* created = Box(Scheme(), {0, 0, 100, 100});
  EXPECT_EQ("Control", created->GetName());
  EXPECT_EQ("Create Control control", history().GetAction(count)->Caption);
  b->Free();
  EXPECT_EQ("Destroy b control", Last()->Caption);
}

TEST_F(PanelHistoryTest, AnUpdateRecordsItsRectangleOnceAndNoGeometryProperties) {
  const int count = history().Count();
  a->BeginUpdate();
  a->SetLeft(2000);
  a->SetTop(2500);
  a->EndUpdate();
  ASSERT_EQ(count + 1, history().Count());
  EXPECT_EQ("Change Box1 size/position", Last()->Caption);
}

TEST_F(PanelHistoryTest, EveryPanelGroupHasItsCaption) {
  struct Row {
    const THistoryActionClass& cls;
    const char* caption;
  };
  const Row rows[] = {
      {TPanelSizeMoveHistoryGroup::ClassInfo, "Size/move control(s)"},
      {TPanelAlignHistoryGroup::ClassInfo, "Align control(s)"},
      {TPanelCreateControlsHistoryGroup::ClassInfo, "Create control(s)"},
      {TPanelDestroyControlsHistoryGroup::ClassInfo, "Delete control(s)"},
      {TPanelUngroupControlsHistoryGroup::ClassInfo, "Ungroup control(s)"},
      {TPanelDuplicateHistoryGroup::ClassInfo, "Duplicate control(s)"},
      {TPanelCloneHistoryGroup::ClassInfo, "Clone control(s)"},
      {TPanelOrderHistoryGroup::ClassInfo, "Change control(s) order"},
      {TPanelPointsHistoryGroup::ClassInfo, "Change control(s) points"},
      {TPanelRerouteHistoryGroup::ClassInfo, "Reroute control(s)"},
      {TPanelColorHistoryGroup::ClassInfo, "Change control(s) color"},
      {TPanelPropsHistoryGroup::ClassInfo, "Change control(s) properties"},
  };
  int32_t width = 100;
  for (const Row& row : rows) {
    ASSERT_NE(nullptr, history().BeginPanelGroup(row.cls)) << row.caption;
    a->SetWidth(width += 100);
    EXPECT_FALSE(history().EndPanelGroup(&TPanelAlignHistoryGroup::ClassInfo) && &row.cls != &TPanelAlignHistoryGroup::ClassInfo);
    if (&row.cls != &TPanelAlignHistoryGroup::ClassInfo) {
      EXPECT_TRUE(history().EndPanelGroup(&row.cls));
    }
    EXPECT_EQ(row.caption, Last()->Caption);
  }
  // No group while recording is off.
  history().DisableRecording();
  EXPECT_EQ(nullptr, history().BeginPanelGroup(TPanelSizeMoveHistoryGroup::ClassInfo));
  history().EnableRecording();
}

TEST_F(PanelHistoryTest, UndoOfADeletionFindsTheControlAgainByItsId) {
  const int32_t id = b->GetId();
  ExpectExactUndoRedo([&] {
    panel.BeginSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
    b->Free();
    panel.EndSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
  });
  EXPECT_EQ("Delete control(s)", Last()->Caption);
  history().Undo();
  TVexaControl* back = panel.FindControlByID(id);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ("b", back->GetName());
  // Changes of the re-created control are undone on it.
  ExpectExactUndoRedo([&] { back->SetLeft(12345); });
}

TEST_F(PanelHistoryTest, GroupAndUngroupUndoExactlyWithZOrderAndProperties) {
  ASSERT_TRUE(panel.SelectOne(a));
  ASSERT_TRUE(panel.SelectOne(c));
  // Undo frees the group and redo makes it anew: only its ID lasts.
  int32_t groupId = 0;
  ExpectExactUndoRedo([&] {
    IDocControl* group = panel.GroupSelection("TVexaGroup");
    groupId = group ? group->GetId() : 0;
  });
  ASSERT_NE(0, groupId);
  EXPECT_EQ("Group controls", Last()->Caption);
  auto* g = static_cast<TVexaControl*>(panel.FindControlByID(groupId));
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(2, g->GetCount());
  // The group sits where the highest of its members was: above b.
  EXPECT_LT(Scheme()->IndexOf(b), Scheme()->IndexOf(g));
  g->SetTag(77);
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(g));
  ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
  EXPECT_EQ("Ungroup control(s)", Last()->Caption);
  EXPECT_EQ(2, panel.SelectedCount());
}

TEST_F(PanelHistoryTest, GroupActionsWhoseGroupIsGoneDoNothing) {
  ASSERT_TRUE(panel.SelectOne(a));
  ASSERT_TRUE(panel.SelectOne(b));
  IDocControl* group = panel.GroupSelection("");
  ASSERT_NE(nullptr, group);
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(static_cast<TVexaControl*>(group)));
  panel.UngroupSelection();
  // Everything the actions refer to disappears behind the history's back.
  history().DisableRecording();
  a->Free();
  b->Free();
  history().EnableRecording();
  const std::string before = SaveText();
  while (history().ActionIndex() >= 0 && history().Undo()) {
  }
  while (history().Redo()) {
  }
  EXPECT_EQ(1, Scheme()->GetCount());
  EXPECT_EQ(before, SaveText());
}

TEST_F(PanelHistoryTest, UndoAndRedoGatherSelectionChangesIntoOneUpdate) {
  a->SetWidth(9000);
  int begins = 0;
  panel.OnBeginSelectionUpdate = [&](TVexaPanel&) { ++begins; };
  history().Undo();
  EXPECT_EQ(1, begins);
  history().Redo();
  EXPECT_EQ(2, begins);
  EXPECT_EQ(0, panel.SelectionUpdateDepth());
}

TEST_F(PanelHistoryTest, RecordSelectionCreationMakesOneStepThatUndoDeletes) {
  EXPECT_FALSE(history().RecordSelectionCreation());
  history().SetActive(false);
  TVexaControl* dropped1 = Box(Scheme(), {0, 0, 10, 10}, "d1");
  TVexaControl* dropped2 = Box(Scheme(), {0, 0, 10, 10}, "d2");
  history().SetActive(true);
  panel.SelectOne(dropped2);
  panel.SelectOne(dropped1);
  const int count = history().Count();
  EXPECT_TRUE(history().RecordSelectionCreation());
  ASSERT_EQ(count + 1, history().Count());
  EXPECT_EQ("Create control(s)", Last()->Caption);
  const int before = Scheme()->GetCount();
  history().Undo();
  EXPECT_EQ(before - 2, Scheme()->GetCount());
  history().Redo();
  EXPECT_EQ(before, Scheme()->GetCount());
}

TEST_F(PanelHistoryTest, LoadingADocumentRecordsNothingAndClearsTheHistory) {
  a->SetWidth(7000);
  ASSERT_GT(history().Count(), 0);
  LoadText(SaveText());
  EXPECT_EQ(0, history().Count());
  EXPECT_TRUE(history().Active());
}


// A curve's IsSolid is what its points give, whatever the text says: a word the flag does not
// know is left alone, as every boolean leaves it, and a flag that disagrees with the points is
// not kept to change at the first move. Undo of a move gives back the curve as loaded, and
// what our own program saved reads back byte for byte.
TEST_F(PanelHistoryTest, ALoadedCurveTakesIsSolidFromItsPointsAndAMoveUndoesToIt) {
  RegisterShapeClasses();
  const std::vector<TPoint> points{{0, 0}, {4000, 0}, {4000, 3000}};
  for (const bool closed : {true, false}) {
    auto* curve = TVexaControl::New<TVexaCurve>(&panel, Scheme(), panel.GetActiveLayer());
    curve->SetVisible(true);
    curve->SetName("curve");
    curve->SetPointsEx(points, {ptNode, ptNode, closed ? ptEndNodeClose : ptEndNode});
    curve->SetLeft(20000);
    const std::string saved = SaveText();
    curve->Free();
    ASSERT_EQ(closed, saved.find("IsSolid = True") != std::string::npos);
    for (const char* word : {"True", "true", "False", "false", "Nope", "nan", "[", "1", "0", ""}) {
      SCOPED_TRACE(std::string(closed ? "closed, IsSolid = " : "open, IsSolid = ") + word);
      std::string text = saved;
      const size_t at = closed ? text.find("IsSolid = True") : text.find("Layer = ", text.find("object curve"));
      const size_t end = closed ? text.find('\n', at) + 1 : at;
      text.replace(at, end - at, std::string("IsSolid = ") + word + "\r\n      ");
      LoadText(text);
      auto* loaded = dynamic_cast<TVexaCurve*>(Scheme()->FindChildByName("curve"));
      ASSERT_NE(nullptr, loaded);
      EXPECT_EQ(closed, loaded->GetIsSolid());
      EXPECT_EQ(saved, SaveText());
      ExpectExactUndoRedo([&] {
        panel.UnselectAll();
        panel.Select(loaded);
        panel.MoveSelection(1000, 500);
      });
    }
    LoadText(saved);
    Scheme()->FindChildByName("curve")->Free();
  }
}

// The size a new source gives is locked when undo comes to it: undo puts the old one back
// all the same.
TEST_F(PanelHistoryTest, ANewSourceOfACloneUndoesToTheSizeBefore) {
  auto* clone = TVexaControl::New<TVexaClone>(&panel, Scheme(), panel.GetActiveLayer());
  clone->SetDocRect({20000, 0, 30000, 7000});
  TVexaControl* box = Box(Scheme(), {0, 30000, 5000, 33000}, "small");
  history().Clear();
  ExpectExactUndoRedo([&] { clone->SetSource(box); });
}


// A second scheme made the Default takes it from the first in the same step; undo gives it
// back to the first and redo to the second again, in whatever order the schemes' changes
// were recorded.
TEST_F(PanelHistoryTest, TheDefaultSchemeUndoesAndRedoesWithTheSchemeThatTookIt) {
  ExpectExactUndoRedo([&] { TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes())->SetDefault(true); });
  ASSERT_EQ(2, panel.Schemes().GetCount());
  EXPECT_FALSE(static_cast<TVexaCustomScheme*>(panel.Schemes().GetChild(0))->GetDefault());
  EXPECT_TRUE(static_cast<TVexaCustomScheme*>(panel.Schemes().GetChild(1))->GetDefault());
}

// The old form of a curve's points can be set though it is never read back: its step
// restores the path it replaced, on a curve and on a connector.
TEST_F(PanelHistoryTest, TheOldFormOfThePointsUndoesToThePathItReplaced) {
  auto* curve = TVexaControl::New<TVexaCurve>(&panel, Scheme(), panel.GetActiveLayer());
  curve->SetPointsEx({{0, 0}, {9000, 3000}, {4000, 8000}}, {ptNode, ptNode, ptEndNodeClose});
  auto* connector = TVexaControl::New<TVexaConnector>(&panel, Scheme(), panel.GetActiveLayer());
  connector->SetPointsEx({{0, 0}, {6000, 0}, {6000, 5000}}, {ptNode, ptNode, ptEndNode});
  history().Clear();
  // Two points of 8 bytes each: (1000, 2000) and (7000, 500).
  const std::vector<uint8_t> two{0xE8, 0x03, 0, 0, 0xD0, 0x07, 0, 0, 0x58, 0x1B, 0, 0, 0xF4, 0x01, 0, 0};
  for (TVexaControl* c : std::vector<TVexaControl*>{curve, connector}) {
    SCOPED_TRACE(c->ClassName());
    ExpectExactUndoRedo([&] { c->Props().PropByName("Points")->SetPropValue({}, PropValue::Bytes(two)); });
  }
}

// A picture linked to a file that is not there is empty; undoing the link gives back the
// bitmap it held.
TEST_F(PanelHistoryTest, UndoingALinkNameGivesThePictureItsBitmapBack) {
  picture::RegisterStandardGraphics();
  auto* pic = TVexaControl::New<TVexaPicture>(&panel, Scheme(), panel.GetActiveLayer());
  pic->SetDocRect({1000, 5000, 9000, 9000});
  const picture::BitmapGraphic bitmap(canvas::Bitmap(6, 4, canvas::clNavy));
  pic->Picture().SetGraphic(&bitmap);
  history().Clear();
  ExpectExactUndoRedo(
      [&] { pic->Props().PropByName("Picture")->SetPropValue("LinkName", PropValue::String("pv-no-such-picture.png")); });
  history().Undo();
  EXPECT_EQ(6, pic->Picture().GraphicWidth());
}

// A group holding a curve beside a box: the curve's rectangle is its points' bounds, and the
// group fits its rectangle to both.
struct CurveInGroup {
  CurveInGroup(test::PanelFixture& f, TVexaControl* box) {
    group = TVexaControl::New<TVexaGroup>(&f.panel, f.Scheme(), f.panel.GetActiveLayer());
    curve = TVexaControl::New<TVexaCurve>(&f.panel, group, f.panel.GetActiveLayer());
    curve->SetVisible(true);
    curve->SetPointsEx({{20000, 10000}, {35000, 14000}, {50000, 10000}}, {ptNode, ptNode, ptEndNode});
    group->AddChild(box);
  }
  TVexaGroup* group;
  TVexaCurve* curve;
};

// A property that resizes the curve scales its points; the group around it fits again, and
// undo gives the group its rectangle back with the curve's.
TEST_F(PanelHistoryTest, ACurveResizedByAPropertyUndoesTheGroupAroundIt) {
  const CurveInGroup doc(*this, a);
  history().Clear();
  for (const int32_t width : {60000, 0}) {
    SCOPED_TRACE(width);
    ExpectExactUndoRedo([&] { doc.curve->SetWidth(width); });
  }
}

// A side a control holds at 0 (a flat line, a control no class gave a size) is put back at 0 by
// undo, though a change made at once raises it to 1.
TEST_F(PanelHistoryTest, ASideHeldAtZeroUndoesToZero) {
  const auto line = [&](const std::vector<TPoint>& points) {
    auto* curve = TVexaControl::New<TVexaCurve>(&panel, Scheme(), panel.GetActiveLayer());
    curve->SetVisible(true);
    curve->SetPointsEx(points, {ptNode, ptEndNode});
    return curve;
  };
  const auto bare = [&] {
    TVexaControl* c = TVexaControl::New<TVexaControl>(&panel, Scheme(), panel.GetActiveLayer());
    c->SetVisible(true);
    return c;
  };
  struct Case {
    const char* name;
    std::function<TVexaControl*()> make;
    std::function<void(TVexaControl&)> change;
  };
  const Case cases[] = {
      {"vertical line widened", [&] { return line({{5000, 1000}, {5000, 9000}}); },
       [](TVexaControl& c) { c.SetWidth(3000); }},
      {"horizontal line moved and heightened in a bracket", [&] { return line({{1000, 5000}, {9000, 5000}}); },
       [](TVexaControl& c) {
         TControlUpdate update(c);
         c.SetTop(c.GetTop() + 2000);
         c.SetHeight(4000);
       }},
      {"vertical line given a wider path", [&] { return line({{5000, 1000}, {5000, 9000}}); },
       [](TVexaControl& c) { c.SetPointsEx({{5000, 1000}, {9000, 9000}}, {ptNode, ptEndNode}); }},
      {"control without a size heightened", bare, [](TVexaControl& c) { c.SetHeight(3000); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TVexaControl* c = k.make();
    ASSERT_TRUE(c->GetWidth() == 0 || c->GetHeight() == 0);
    history().Clear();
    ExpectExactUndoRedo([&] { k.change(*c); });
    c->Free();
  }
}

// A curve that has no path yet runs from corner to corner once it is given a size: that is
// part of the step that sized it, and undo takes the points back with the rectangle.
TEST_F(PanelHistoryTest, AFreshCurveSizedUndoesItsPointsWithItsRectangle) {
  auto* group = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  group->AddChild(a);
  TVexaControl* parents[] = {Scheme(), group};
  for (TVexaControl* parent : parents) {
    SCOPED_TRACE(parent->ClassName());
    auto* curve = TVexaControl::New<TVexaCurve>(&panel, parent, panel.GetActiveLayer());
    curve->SetVisible(true);
    history().Clear();
    ExpectExactUndoRedo([&] {
      TControlUpdate update(*curve);
      curve->SetLeft(curve->GetLeft() + 4000);
      curve->SetWidth(3000);
      curve->SetHeight(2000);
    });
    curve->Free();
  }
}

// A group's update bracket that moves and widens it scales the curve inside: the bracket's
// step puts the curve back where it was, not where the bracket's move had taken it.
TEST_F(PanelHistoryTest, AGroupsBracketUndoesTheCurveItScaled) {
  const CurveInGroup doc(*this, a);
  history().Clear();
  ExpectExactUndoRedo([&] {
    TControlUpdate update(*doc.group);
    doc.group->SetTop(doc.group->GetTop() + 7000);
    doc.group->SetWidth(doc.group->GetWidth() + 2000);
  });
}

// Points changed inside the curve's own update bracket are fitted when it ends, after the
// step that took them: the fit, and the group around the curve fitting again, still undo.
TEST_F(PanelHistoryTest, PointsChangedInsideACurvesBracketUndoTheGroupsFit) {
  const CurveInGroup doc(*this, a);
  history().Clear();
  ExpectExactUndoRedo([&] {
    TControlUpdate update(*doc.curve);
    doc.curve->SetPointsEx({{-4000, 0}, {40000, 9000}, {60000, 0}}, {ptNode, ptNode, ptEndNode});
  });
}

// A clone follows its source's width at once, inside the source's own update bracket, and
// the group around both fits again before that bracket ends: undo puts the source back where
// its bracket began, inside the group put back where it was.
TEST_F(PanelHistoryTest, ASourcesBracketUndoesTheGroupItsCloneRefitted) {
  auto* group = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  TVexaControl* source = Box(group, {0, 0, 3000, 2000}, "source");
  Box(group, {10000, 0, 13000, 2000}, "beside");
  auto* clone = TVexaControl::New<TVexaClone>(&panel, group, panel.GetActiveLayer());
  clone->SetLeft(20000);
  clone->SetSource(source);
  history().Clear();
  ExpectExactUndoRedo([&] {
    TControlUpdate update(*source);
    source->SetLeft(source->GetLeft() + 4000);
    source->SetWidth(source->GetWidth() + 2000);
  });
}

// A group that is the source of a clone beside it in an outer group is widened in a bracket:
// its children scale with it, the clone follows and the outer group refits while the bracket
// is open. The outer group's step takes the children from before the inner bracket, so that
// undone after the inner group's own step it does not widen them again.
TEST_F(PanelHistoryTest, AGroupsBracketUndoesItsChildrenWhenItsCloneRefitsTheOuterGroup) {
  auto* outer = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  auto* inner = TVexaControl::New<TVexaGroup>(&panel, outer, panel.GetActiveLayer());
  Box(inner, {0, 0, 3000, 2000}, "left");
  Box(inner, {1000, 0, 4000, 2000}, "right");
  auto* clone = TVexaControl::New<TVexaClone>(&panel, outer, panel.GetActiveLayer());
  clone->SetSource(inner);
  history().Clear();
  ExpectExactUndoRedo([&] {
    TControlUpdate update(*inner);
    inner->SetWidth(inner->GetWidth() + 2000);
  });
}

// A member changed in a bracket of its own inside the group's bracket, without the group's
// rectangle moving: the group's step is the only one there is, and a rectangle that stayed
// must not leave it out. Narrowed, lowered, or both in brackets nested in each other.
TEST_F(PanelHistoryTest, AMemberChangedInsideTheGroupsBracketUndoesWhenTheGroupStaysPut) {
  auto* group = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  TVexaControl* small = Box(group, {0, 5000, 9000, 10000}, "small");
  Box(group, {79000, 0, 96000, 11333}, "wide");
  history().Clear();
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"narrowed", [&] { small->SetWidth(small->GetWidth() - 1000); }},
      {"raised", [&] { small->SetTop(small->GetTop() - 1000); }},
      {"nested",
       [&] {
         small->SetWidth(small->GetWidth() + 2000);
         TControlUpdate third(*small);
         small->SetTop(small->GetTop() - 2000);
       }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    const TRect groupRect = group->GetDocRect();
    ExpectExactUndoRedo([&] {
      TControlUpdate first(*group);
      TControlUpdate second(*small);
      change();
    });
    EXPECT_EQ(groupRect, group->GetDocRect());
  }
}

// A clone that comes into its own source, itself or inside a group, shows it no more, as a
// reload would find it; the step that moved it gives the source back on undo.
TEST_F(PanelHistoryTest, ACloneMovedIntoItsSourceLosesItInOneStep) {
  auto* source = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  source->SetName("source");
  Box(source, {1000, 10000, 2000, 11000}, "inside");
  auto* holder = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  holder->SetName("holder");
  Box(holder, {1000, 20000, 2000, 21000}, "held");
  // Where the clone stands first, and the move into the source.
  const std::vector<std::pair<TVexaControl*, TVexaControl*>> moves{{Scheme(), nullptr}, {holder, holder}};
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    auto* clone = TVexaControl::New<TVexaClone>(&panel, moves[i].first, panel.GetActiveLayer());
    clone->SetName("clone" + std::to_string(i));
    clone->SetLeft(30000);
    clone->SetSource(source);
    history().Clear();
    const std::string before = SaveText();
    // One step of the panel's, as a command that moves controls makes it.
    history().BeginPanelGroup(TPanelSizeMoveHistoryGroup::ClassInfo);
    source->AddChild(moves[i].second ? moves[i].second : clone);
    history().EndPanelGroup(&TPanelSizeMoveHistoryGroup::ClassInfo);
    EXPECT_EQ(nullptr, clone->GetSource());
    EXPECT_EQ(1, history().Count());
    const std::string after = SaveText();
    test::PanelFixture other;
    TMemoryStream stream(after);
    std::unique_ptr<TVexaFiler> filer = other.panel.CreateFiler(stream, TVexaFilerProcess::ppLoad);
    other.panel.LoadDocumentFromFiler(*filer, TLoadMode::Document);
    EXPECT_EQ(after, other.SaveText());
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(history().Undo());
      EXPECT_EQ(source, clone->GetSource());
      EXPECT_EQ(before, SaveText());
      ASSERT_TRUE(history().Redo());
      EXPECT_EQ(after, SaveText());
    }
  }
}

// A layer taken into another document leaves its controls here on a layer that stays, painted
// and saved with it, read-only or not; each document records one step, and undo here puts the
// layer and its controls back as they were.
TEST_F(PanelHistoryTest, ALayerMovedToAnotherPanelIsOneStepInEach) {
  TVexaLayer* moving = panel.Layers().NewLayer();
  moving->SetName("moving");
  b->SetLayerControl(moving);
  moving->SetReadOnly(true);
  test::PanelFixture other;
  other.panel.PanelHistory().SetActive(true);
  history().Clear();
  const std::string before = SaveText();
  const std::string otherBefore = other.SaveText();
  other.panel.Layers().AddChild(moving);
  ASSERT_EQ(&other.panel, moving->Owner());
  EXPECT_EQ(panel.Layers().GetChild(0), b->GetLayer());
  const std::string after = SaveText();
  EXPECT_EQ(std::string::npos, after.find("Layer = \r\n")) << after;
  EXPECT_EQ(1, history().Count());
  EXPECT_EQ(1, other.panel.PanelHistory().Count());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(before, SaveText());
    ASSERT_TRUE(history().Redo());
    EXPECT_EQ(after, SaveText());
  }
  const std::string otherAfter = other.SaveText();
  ASSERT_TRUE(other.panel.PanelHistory().Undo());
  EXPECT_EQ(otherBefore, other.SaveText());
  ASSERT_TRUE(other.panel.PanelHistory().Redo());
  EXPECT_EQ(otherAfter, other.SaveText());
}

// A control taken out of a group leaves the group fitted to the rest: undo and redo give back
// that fit as recorded, without fitting the group again on top of it.
TEST_F(PanelHistoryTest, ReparentingOutOfAGroupUndoesAndRedoesExactly) {
  TVexaControl* far = Box(Scheme(), {75000, 0, 78000, 2000}, "far");
  panel.UnselectAll();
  panel.Select(a);
  panel.Select(far);
  ASSERT_NE(nullptr, panel.GroupSelection("TVexaGroup"));
  history().Clear();
  ExpectExactUndoRedo([&] { far->SetParent(Scheme()); });
  ExpectExactUndoRedo([&] { far->SetParent(a->GetParent()); });
}

// A member on another layer than its group keeps it when the group is made again by undo or
// redo: the step changed no layer, so neither do they.
TEST_F(PanelHistoryTest, UngroupingKeepsTheLayersOfMembersOnOtherLayersThroughUndoAndRedo) {
  TVexaLayer* upper = panel.Layers().NewLayer();
  ASSERT_TRUE(panel.SelectOne(a));
  ASSERT_TRUE(panel.SelectOne(c));
  auto* group = static_cast<TVexaControl*>(panel.GroupSelection("TVexaGroup"));
  ASSERT_NE(nullptr, group);
  group->SetLayerControl(upper);
  a->SetLayerControl(panel.Layers().GetLayer(0));
  ASSERT_EQ(upper, c->GetLayer());
  history().Clear();
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(group));
  ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
}

// A group read from a document may hold connectors, first or not: ungrouping it is undone
// with every member back inside, and redone again.
TEST_F(PanelHistoryTest, UngroupingAGroupThatHoldsConnectorsUndoesExactly) {
  RegisterConnectorClasses();
  for (bool connectorFirst : {true, false}) {
    SCOPED_TRACE(connectorFirst);
    auto* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
    TVexaControl* box = connectorFirst ? nullptr : Box(g, {20000, 20000, 22000, 22000});
    auto* link = TVexaControl::New<TVexaConnector>(&panel, g, panel.GetActiveLayer());
    link->LinkA().SetLinkPoint({20000, 30000});
    link->LinkB().SetLinkPoint({26000, 34000});
    if (!box) box = Box(g, {20000, 20000, 22000, 22000});
    Box(g, {24000, 20000, 25000, 21000});
    history().Clear();
    panel.UnselectAll();
    ASSERT_TRUE(panel.SelectOne(g));
    ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
    EXPECT_EQ(3, panel.SelectedCount());
  }
}

// Freeing a member fits its group to the rest; undo gives back the member and the fit before,
// redo the fit after.
TEST_F(PanelHistoryTest, FreeingAGroupMemberUndoesAndRedoesTheGroupsFit) {
  TVexaControl* far = Box(Scheme(), {75000, 0, 78000, 2000}, "far");
  panel.UnselectAll();
  panel.Select(a);
  panel.Select(far);
  ASSERT_NE(nullptr, panel.GroupSelection("TVexaGroup"));
  history().Clear();
  ExpectExactUndoRedo([&] {
    panel.BeginSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
    far->Free();
    panel.EndSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
  });
}

// Undo of an ungroup makes the group again as it stood, also where grouping the selection
// would refuse: one member, none, a member that may not be selected; and it stands where it
// stood among its siblings, between a and b.
TEST_F(PanelHistoryTest, UngroupingUndoesToTheGroupAsItStood) {
  struct Case {
    const char* what;
    int members;
    bool unselectableMember;
  };
  const Case cases[] = {
      {"two members", 2, false},
      {"one member", 1, false},
      {"no member", 0, false},
      {"a member that may not be selected", 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
    std::vector<TVexaControl*> members;
    for (int i = 0; i < k.members; ++i) members.push_back(Box(g, {20000 + 4000 * i, 20000, 22000 + 4000 * i, 23000}));
    if (k.unselectableMember) members.front()->SetSelectable(false);
    Scheme()->MoveChild(Scheme()->IndexOf(g), Scheme()->IndexOf(b));
    g->SetTag(5);
    history().Clear();
    panel.UnselectAll();
    ASSERT_TRUE(panel.SelectOne(g));
    ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
    // The next case starts from a, b and c alone.
    history().DisableRecording();
    for (TVexaControl* member : members) member->Free();
    history().EnableRecording();
    ASSERT_EQ(3, Scheme()->GetCount());
  }
}

// A clone that shows a group lets go of it as its own step ahead of the ungroup: undo makes the
// group again and gives it back to the clone, at the size the clone had.
TEST_F(PanelHistoryTest, UngroupingAGroupAClonesShowsUndoesTheCloneExactly) {
  ASSERT_TRUE(panel.SelectOne(a));
  ASSERT_TRUE(panel.SelectOne(c));
  auto* group = static_cast<TVexaControl*>(panel.GroupSelection("TVexaGroup"));
  ASSERT_NE(nullptr, group);
  const int32_t groupId = group->GetId();
  auto* clone = TVexaControl::New<TVexaClone>(&panel, Scheme(), panel.GetActiveLayer());
  clone->SetLeft(30000);
  clone->SetSource(group);
  ASSERT_EQ(group->GetHeight(), clone->GetHeight());
  history().Clear();
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(group));
  ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
  EXPECT_EQ(nullptr, clone->GetSource());
  // One step: the clone's letting go is inside it.
  EXPECT_EQ(1, history().Count());
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(panel.FindControlByID(groupId), clone->GetSource());
}

// A connector linked to a member goes into the group made again by undo where it stood, with
// its route: linked, it refuses to be placed, and undo does not route it anew.
TEST_F(PanelHistoryTest, UngroupingAGroupHoldingALinkedConnectorUndoesItsPlace) {
  RegisterConnectorClasses();
  auto* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  TVexaControl* box = Box(g, {20000, 20000, 22000, 22000});
  auto* link = TVexaControl::New<TVexaConnector>(&panel, g, panel.GetActiveLayer());
  link->LinkA().SetLinkedControl(box);
  link->LinkA().SetLinkPoint({22000, 21000});
  link->LinkB().SetLinkPoint({40000, 35000});
  g->RefitToChildren();
  ASSERT_NE(0, g->GetLeft());
  const TRect route = link->GetDocRect();
  history().Clear();
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(g));
  ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(route, link->GetDocRect());
}

// A connector linked to its own group moves into another group: the group it leaves fits
// itself to the rest and the connector reroutes to it. Undo puts the connector back where it
// stood, not shifted by the place of the group it had gone to.
TEST_F(PanelHistoryTest, ReparentingAConnectorLinkedToTheGroupItLeavesUndoesItsPlace) {
  RegisterConnectorClasses();
  auto* g = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  Box(g, {20000, 20000, 22000, 22000});
  Box(g, {20000, 30000, 22000, 32000});
  auto* link = TVexaControl::New<TVexaConnector>(&panel, g, panel.GetActiveLayer());
  link->LinkA().SetLinkedControl(g);
  link->LinkA().SetLinkPoint({22000, 26000});
  link->LinkB().SetLinkPoint({12000, 50000});
  g->RefitToChildren();
  auto* h = TVexaControl::New<TVexaGroup>(&panel, Scheme(), panel.GetActiveLayer());
  Box(h, {0, 72000, 3000, 74000});
  Box(h, {0, 118000, 3000, 120000});
  h->RefitToChildren();
  const TRect place = link->GetDocRect();
  history().Clear();
  const int done = history().ActionIndex();
  ExpectExactUndoRedo([&] { link->SetParent(h); });
  ASSERT_EQ(h, link->GetParent());
  while (history().ActionIndex() > done) ASSERT_TRUE(history().Undo());
  EXPECT_EQ(g, link->GetParent());
  EXPECT_EQ(place, link->GetDocRect());
}

// A connector inside a group, linked to a box outside it, routes when grouping takes the box in,
// and its group fits itself to the new route: undo gives back the group's rectangle with the
// route, and redo the fit after.
TEST_F(PanelHistoryTest, GroupingUndoesTheFitOfAGroupWhoseConnectorRoutes) {
  RegisterConnectorClasses();
  TVexaControl* target = Box(Scheme(), {0, 8000, 3000, 10000}, "target");
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(Box(Scheme(), {0, 30000, 3000, 32000})));
  ASSERT_TRUE(panel.SelectOne(Box(Scheme(), {0, 84000, 3000, 86000})));
  auto* g = static_cast<TVexaControl*>(panel.GroupSelection("TVexaGroup"));
  ASSERT_NE(nullptr, g);
  auto* link = TVexaControl::New<TVexaConnector>(&panel, Scheme(), panel.GetActiveLayer());
  link->LinkA().SetLinkedControl(target);
  link->LinkA().SetLinkPoint({1500, 10000});
  link->LinkB().SetLinkPoint({3000, 3000});
  link->SetParent(g);
  const TRect fitted = g->GetDocRect();
  history().Clear();
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(target));
  ASSERT_TRUE(panel.SelectOne(g));
  ExpectExactUndoRedo([&] { panel.GroupSelection("TVexaGroup"); });
  ASSERT_TRUE(history().Undo());
  EXPECT_EQ(fitted, g->GetDocRect());
}

// Ungrouping puts a member and what it holds on the group's layer: undo gives a group inside
// the group and its children the layer they had, and redo the group's layer again.
TEST_F(PanelHistoryTest, UngroupingUndoesTheLayersOfAGroupInsideTheGroup) {
  TVexaLayer* upper = panel.Layers().NewLayer();
  ASSERT_TRUE(panel.SelectOne(a));
  ASSERT_TRUE(panel.SelectOne(b));
  auto* inner = static_cast<TVexaControl*>(panel.GroupSelection("TVexaGroup"));
  ASSERT_NE(nullptr, inner);
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(inner));
  ASSERT_TRUE(panel.SelectOne(c));
  auto* outer = static_cast<TVexaControl*>(panel.GroupSelection("TVexaGroup"));
  ASSERT_NE(nullptr, outer);
  inner->SetLayerControl(upper);
  ASSERT_EQ(upper, a->GetLayer());
  history().Clear();
  panel.UnselectAll();
  ASSERT_TRUE(panel.SelectOne(outer));
  ExpectExactUndoRedo([&] { panel.UngroupSelection(); });
  EXPECT_EQ(panel.Layers().GetLayer(0), a->GetLayer());
}

// A control's ID set through its property list, between two other steps of the control: the
// step finds the control by the ID it holds when undone and when redone, the steps around it
// keep the IDs of their time, the text saved reads back as saved, and 0 (which a load would
// replace with a fresh ID) leaves the ID as it was.
TEST_F(PanelHistoryTest, AnIdSetThroughThePropertyListUndoesAndRedoesWithTheStepsAroundIt) {
  const struct {
    const char* what;
    PropValue value;
  } cases[] = {
      {"a free ID", PropValue::LongWord(86)},
      {"the ID of another control", PropValue::LongWord(static_cast<uint32_t>(b->GetId()))},
      {"an ID above the signed range", PropValue::LongWord(4294960296u)},
      {"no ID", PropValue::LongWord(0)},
      {"no ID as text", PropValue::String("0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = SaveText();
    const int done = history().ActionIndex();
    const int32_t id = a->GetId();
    a->SetWidth(a->GetWidth() + 1000);
    a->Props().PropByName("ID")->SetPropValue("", c.value);
    a->SetLeft(a->GetLeft() + 1000);
    const std::string after = SaveText();
    if (c.value.ToString() == "0") {
      EXPECT_EQ(id, a->GetId());
    }
    EXPECT_NE(b->GetId(), a->GetId());
    EXPECT_EQ(after, test::Reloaded(after));
    const int steps = history().ActionIndex() - done;
    ASSERT_EQ(3, steps);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(history().Undo());
      EXPECT_EQ(before, SaveText());
      for (int i = 0; i < steps; ++i) ASSERT_TRUE(history().Redo());
      EXPECT_EQ(after, SaveText());
    }
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(history().Undo());
  }
}

// The layers root and the grid are never written: an ID, a name or a size set through their
// property lists would not read back (a clone showing the layers root names it in its Source
// and takes its size), and the ID they left would go to a new control that reads back into
// the place the root takes again. They keep all four, and no step is recorded. No document
// finds the grid by its ID: no clone shows it.
TEST_F(PanelHistoryTest, TheUnwrittenLayersRootAndGridKeepTheirIdsNamesAndSizes) {
  const struct {
    const char* what;
    TVexaControl* object;
    bool shown;
  } objects[] = {{"the layers root", &panel.Layers(), true}, {"the grid", &panel.Grid(), false}};
  const struct {
    const char* prop;
    const char* value;
  } changes[] = {{"ID", "2147483647"}, {"Name", "[fsNone]"}, {"Height", "25"}, {"Width", "7"}};
  auto* clone = TVexaControl::New<TVexaClone>(&panel, Scheme(), panel.GetActiveLayer());
  for (const auto& o : objects) {
    clone->SetSource(nullptr);
    clone->SetSource(o.object);
    EXPECT_EQ(o.shown ? o.object : nullptr, clone->GetSource()) << o.what;
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(o.what) + ", " + change.prop);
      const int32_t id = o.object->GetId();
      const std::string name = o.object->GetName();
      const int done = history().ActionIndex();
      o.object->Props().PropByName(change.prop)->SetDisplayValue(change.value);
      EXPECT_EQ(id, o.object->GetId());
      EXPECT_EQ(name, o.object->GetName());
      EXPECT_EQ(done, history().ActionIndex());
      Box(Scheme(), {1000, 9000, 2000, 10000});
      const std::string text = SaveText();
      EXPECT_EQ(text, test::Reloaded(text));
    }
  }
}

// A scheme may refer to any scheme, itself too. Deleting the one that refers to itself and
// undoing that brings it back with its reference; references to it from elsewhere are
// cleared within the deletion and come back as well.
TEST_F(PanelHistoryTest, ASchemeReferringToItselfComesBackWithItsReferenceWhenItsDeletionIsUndone) {
  TVexaControl* other = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  for (const bool alsoFromABox : {false, true}) {
    SCOPED_TRACE(alsoFromABox ? "and a box refers to it" : "alone");
    const int start = history().ActionIndex();
    TVexaControl* scheme = Scheme();
    scheme->Props().PropByName("Reference")->SetDisplayValue(scheme->GetName());
    ASSERT_EQ(scheme, scheme->GetReference());
    if (alsoFromABox) Box(other, {0, 0, 1000, 1000})->SetReference(scheme);
    ExpectExactUndoRedo([&] { scheme->Free(); });
    while (history().ActionIndex() > start) ASSERT_TRUE(history().Undo());
  }
}

// A control may reach past the end of the coordinate range (a text may say so, and a property
// may be set so): its place as the properties give it is what a step records, and undo and
// redo put it back exactly instead of cut off at the range's end, whether the control stands
// alone, inside a group that fits itself around it, or is the group that carries it there.
TEST_F(PanelHistoryTest, AControlReachingPastTheEndOfTheRangeUndoesAndRedoesExactly) {
  const struct {
    const char* what;
    std::function<void(TVexaControl& group, TVexaControl& member, TVexaCurve& curve)> change;
  } cases[] = {
      {"a member's Left at the end", [](TVexaControl&, TVexaControl& m, TVexaCurve&) { m.SetLeft(INT32_MAX); }},
      {"a member's Top at the end", [](TVexaControl&, TVexaControl& m, TVexaCurve&) { m.SetTop(INT32_MAX - 500); }},
      {"a member's Width to the end", [](TVexaControl&, TVexaControl& m, TVexaCurve&) { m.SetWidth(INT32_MAX); }},
      {"a member's Left at the negative end",
       [](TVexaControl&, TVexaControl& m, TVexaCurve&) { m.SetLeft(INT32_MIN); }},
      {"the curve's Left at the end", [](TVexaControl&, TVexaControl&, TVexaCurve& c) { c.SetLeft(INT32_MAX); }},
      {"the group's Left at the end", [](TVexaControl& g, TVexaControl&, TVexaCurve&) { g.SetLeft(INT32_MAX); }},
      {"the group's Height to the end",
       [](TVexaControl& g, TVexaControl&, TVexaCurve&) { g.SetHeight(INT32_MAX); }},
  };
  const CurveInGroup doc(*this, a);
  history().Clear();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ExpectExactUndoRedo([&] { k.change(*doc.group, *a, *doc.curve); });
    while (history().ActionIndex() > 0) ASSERT_TRUE(history().Undo());
  }
}

// A box standing past the end of the range already (as a text may place it) keeps its size
// when a bracket that moves it is undone and redone.
TEST_F(PanelHistoryTest, ABracketOnAControlPastTheEndOfTheRangeUndoesExactly) {
  for (const int32_t left : {INT32_MAX, INT32_MAX - 1000, INT32_MIN}) {
    SCOPED_TRACE(left);
    b->SetLeft(left);
    history().Clear();
    ExpectExactUndoRedo([&] {
      TControlUpdate update(*b);
      b->SetTop(b->GetTop() + 4000);
      b->SetWidth(b->GetWidth() + 2000);
    });
  }
}

// Shapes with edit points record their place when a resize of the selection begins; one
// reaching past the end of the range gets that place back exactly on undo.
TEST_F(PanelHistoryTest, ResizingASelectionReachingPastTheEndOfTheRangeUndoesExactly) {
  const struct {
    const char* what;
    std::function<TVexaControl*(const TRect&)> make;
  } shapes[] = {
      {"box", [&](const TRect& r) { return Box(Scheme(), r, "s"); }},
      {"ellipse", [&](const TRect& r) { return Shape<TVexaEllipse>(r, "s"); }},
      {"curve", [&](const TRect& r) { return Shape<TVexaCurve>(r, "s"); }},
  };
  for (const auto& shape : shapes) {
    for (const int handle : {1, 8}) {
      SCOPED_TRACE(std::string(shape.what) + ", handle " + std::to_string(handle));
      TVexaControl* s = shape.make({48000, 103000, 53000, 105000});
      s->SetHeight(INT32_MAX);
      history().Clear();
      SelectOnly({a, s});
      ExpectExactUndoRedo([&] { panel.ResizeSelection(2000, handle == 1 ? -3000 : 3000, true, handle, false, false); });
      panel.UnselectAll();
      s->Free();
    }
  }
}

// A clone sized to its source follows it in steps of its own. However the source's size
// changes (its contents sizing it included, which undo and redo replay before the source's
// rectangle), undo and redo give the clone back the size that went with the source's.
TEST_F(PanelHistoryTest, ACloneFollowingItsSourcesSizeUndoesAndRedoesWithIt) {
  picture::RegisterStandardGraphics();
  const struct {
    const char* what;
    std::function<void(TVexaPicture&)> change;
  } changes[] = {
      {"sized to its picture", [](TVexaPicture& p) { p.Props().PropByName("AutoSize")->SetDisplayValue("True"); }},
      {"its width set", [](TVexaPicture& p) { p.Props().PropByName("Width")->SetDisplayValue("9000"); }},
      {"resized in one bracket", [](TVexaPicture& p) { p.SetDocRect({1000, 5000, 4000, 12000}); }},
  };
  for (const auto& k : changes) {
    SCOPED_TRACE(k.what);
    auto* pic = Shape<TVexaPicture>({1000, 5000, 8000, 8000}, "pic");
    const picture::BitmapGraphic bitmap(canvas::Bitmap(6, 5, canvas::clNavy));
    pic->Picture().SetGraphic(&bitmap);
    auto* clone = TVexaControl::New<TVexaClone>(&panel, Scheme(), panel.GetActiveLayer());
    clone->SetLeft(20000);
    clone->SetSource(pic);
    history().Clear();
    ExpectExactUndoRedo([&] { k.change(*pic); });
    EXPECT_EQ(pic->GetWidth(), clone->GetWidth());
    EXPECT_EQ(pic->GetHeight(), clone->GetHeight());
    clone->Free();
    pic->Free();
  }
}

// A group may stand so near the end of the range that its members lie past it. Dissolved,
// they stop at the end; undo gives the group back with each member where it was inside it,
// for a group inside another one too.
TEST_F(PanelHistoryTest, UngroupingAGroupReachingPastTheEndOfTheRangeUndoesExactly) {
  // The group dissolved: a group alone, the outer or the inner of two; or the outer, holding
  // the inner one past the end.
  enum class TWhich { Alone, Outer, Inner, OuterHoldingItPast };
  for (const TWhich which : {TWhich::Alone, TWhich::Outer, TWhich::Inner, TWhich::OuterHoldingItPast}) {
    for (const int32_t left : {INT32_MAX, INT32_MAX - 50000}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(which)) + ", " + std::to_string(left));
      TVexaControl* x = Box(Scheme(), {0, 20000, 3000, 22000}, "x");
      TVexaControl* y = Box(Scheme(), {100000, 20000, 103000, 22000}, "y");
      TVexaControl* z = Box(Scheme(), {200000, 20000, 203000, 22000}, "z");
      TVexaControl* inner = GroupOf({x, y});
      ASSERT_NE(nullptr, inner);
      TVexaControl* top = inner;
      if (which != TWhich::Alone) {
        top = GroupOf({inner, z});
        ASSERT_NE(nullptr, top);
      }
      if (which == TWhich::OuterHoldingItPast) {
        top->SetLeft(56000);
        inner->SetLeft(left);
      } else {
        top->SetLeft(left);
      }
      history().Clear();
      panel.UnselectAll();
      ExpectExactUndoRedo([&] { panel.UngroupControl(which == TWhich::Inner ? *inner : *top); });
      // Undo made the groups anew: the boxes around the fixture's three go by the scheme.
      history().Clear();
      while (Scheme()->GetCount() > 3) Scheme()->GetChild(3)->Free();
    }
  }
}

// A member may stand on no layer. Dissolving the group puts it on the group's layer; undo
// gives it no layer again, and redo the group's.
TEST_F(PanelHistoryTest, AMemberOnNoLayerHasNoneAgainWhenItsUngroupIsUndone) {
  TVexaControl* group = GroupOf({a, b});
  ASSERT_NE(nullptr, group);
  b->SetLayer(nullptr);
  ASSERT_EQ(nullptr, b->GetLayer());
  history().Clear();
  panel.UnselectAll();
  ExpectExactUndoRedo([&] { panel.UngroupControl(*group); });
  EXPECT_EQ(panel.GetActiveLayer(), b->GetLayer());
}

// A shape made into a curve inside a group at the end of the range: the curve, fitted to its
// points, is pulled back inside the range, which moves the group, and a connector linked to
// the group routes again. Undo gives the route back with the group.
TEST_F(PanelHistoryTest, AShapeMadeIntoACurveAtTheEndOfTheRangeUndoesWhatItsFitSetsOff) {
  RegisterConnectorClasses();
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "at the bottom" : "at the right");
    TVexaControl* shape = Shape<TVexaBox>({0, 20000, 3000, 22000}, "shape");
    TVexaControl* beside = Box(Scheme(), {5000, 20000, 6000, 21000}, "beside");
    TVexaControl* group = GroupOf({shape, beside});
    ASSERT_NE(nullptr, group);
    auto* link = TVexaControl::New<TVexaConnector>(&panel, Scheme(), panel.GetActiveLayer());
    link->LinkA().SetLinkedControl(group);
    link->LinkA().SetLinkPoint({2000, 21000});
    link->LinkB().SetLinkPoint({40000, 35000});
    if (vertical) {
      group->SetTop(INT32_MAX);
    } else {
      group->SetLeft(INT32_MAX);
    }
    history().Clear();
    ExpectExactUndoRedo([&] { ASSERT_NE(nullptr, shape->CreateCurveControl()); });
    history().Clear();
    panel.UnselectAll();
    while (Scheme()->GetCount() > 3) Scheme()->GetChild(3)->Free();
  }
}


// Each control under the scheme, depth first, with its parent and its index there, by ID;
// the index the control gives is the one a count over its parent's children finds.
std::vector<std::string> Places(TVexaControl& scheme) {
  std::vector<std::string> places;
  TPassControlRec pass;
  for (TVexaControl* c = pass.PassFirst(&scheme); c; c = pass.PassNext()) {
    const TVexaControl* parent = c->GetParent();
    if (!parent) continue;
    const int index = parent->IndexOf(c);
    EXPECT_EQ(index, c->IndexInParent()) << c->GetId();
    places.push_back(std::to_string(c->GetId()) + " in " + std::to_string(parent->GetId()) + " at " +
                     std::to_string(index));
  }
  return places;
}

// Controls freed in one step from among others that stay, at the scheme's level and inside
// groups (a group of groups, and a group freed with its members), in the order of each case:
// undo puts each back at its own index in its own parent and redo takes the same ones away,
// over two steps, after a partial undo too.
TEST(PanelScatteredDeletion, UndoAndRedoPutEachControlBackAtItsIndex) {
  struct Case {
    const char* name;
    std::function<void(std::vector<TVexaControl*>&)> order;
  };
  const Case cases[] = {
      {"first first", [](std::vector<TVexaControl*>&) {}},
      {"last first", [](std::vector<TVexaControl*>& v) { std::reverse(v.begin(), v.end()); }},
      {"shuffled", [](std::vector<TVexaControl*>& v) { std::shuffle(v.begin(), v.end(), std::mt19937(66)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PanelFixture doc;
    TVexaControl* scheme = doc.Scheme();
    std::vector<TVexaControl*> groups;
    for (int i = 0; i < 60; ++i) {
      const int32_t x = i * 3000;
      if (i % 6 != 3) {
        doc.Box(scheme, {x, 0, x + 2000, 2000});
        continue;
      }
      auto* g = TVexaControl::New<TVexaGroup>(&doc.panel, scheme, doc.panel.GetActiveLayer());
      for (int m = 0; m < 7; ++m) doc.Box(g, {x, 3000 + m * 3000, x + 2000, 5000 + m * 3000});
      if (i % 12 == 3) {
        auto* inner = TVexaControl::New<TVexaGroup>(&doc.panel, g, doc.panel.GetActiveLayer());
        for (int m = 0; m < 3; ++m) doc.Box(inner, {x, 30000 + m * 3000, x + 2000, 32000 + m * 3000});
      }
      groups.push_back(g);
    }
    TVexaPanelHistory& history = doc.panel.PanelHistory();
    history.SetActive(true);

    // Step 1: every other control of the scheme (the odd groups whole) and every other member
    // of the groups that stay, freed one by one.
    std::vector<TVexaControl*> doomed;
    for (int i = 1; i < scheme->GetCount(); i += 2) doomed.push_back(scheme->GetChild(i));
    for (TVexaControl* g : groups) {
      if (std::find(doomed.begin(), doomed.end(), g) != doomed.end()) continue;
      for (int m = 0; m < g->GetCount(); m += 2) doomed.push_back(g->GetChild(m));
    }
    c.order(doomed);
    const std::vector<std::string> before = Places(*scheme);
    const std::string beforeText = doc.SaveText();
    doc.panel.BeginSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
    for (TVexaControl* d : doomed) d->Free();
    doc.panel.EndSelectionUpdate(false, &TPanelDestroyControlsHistoryGroup::ClassInfo);
    const std::vector<std::string> afterOne = Places(*scheme);
    const std::string afterOneText = doc.SaveText();

    // Step 2: every third of those left in the scheme, selected in the case's order and deleted.
    std::vector<TVexaControl*> selected;
    for (int i = 0; i < scheme->GetCount(); i += 3) selected.push_back(scheme->GetChild(i));
    c.order(selected);
    doc.panel.UnselectAll();
    for (TVexaControl* s : selected) ASSERT_TRUE(doc.panel.Select(s));
    doc.panel.DeleteSelected();
    const std::vector<std::string> afterTwo = Places(*scheme);
    const std::string afterTwoText = doc.SaveText();
    ASSERT_LT(afterTwo.size(), afterOne.size());
    ASSERT_LT(afterOne.size(), before.size());

    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(history.Undo());
      EXPECT_EQ(afterOne, Places(*scheme));
      ASSERT_TRUE(history.Undo());
      EXPECT_EQ(before, Places(*scheme));
      EXPECT_EQ(beforeText, doc.SaveText());
      ASSERT_TRUE(history.Redo());
      EXPECT_EQ(afterOne, Places(*scheme));
      EXPECT_EQ(afterOneText, doc.SaveText());
      // Undone again from the middle, then both redone.
      ASSERT_TRUE(history.Undo());
      EXPECT_EQ(before, Places(*scheme));
      ASSERT_TRUE(history.Redo());
      ASSERT_TRUE(history.Redo());
      EXPECT_EQ(afterTwo, Places(*scheme));
      EXPECT_EQ(afterTwoText, doc.SaveText());
    }
  }
}

}  // namespace
}  // namespace pv::graphics
