// Drag copies between two panels on null windows, the desktop played by a script: a drop
// gives the target the controls selected with fresh IDs as one undo step; a drag that leaves
// shows nothing any more; the source loses its selection only when another panel took the
// drop as a move (its own undo step), keeps everything when the drop is cancelled or refused,
// and moves the selection itself (IDs and links kept) when the drop comes back to it.

#include <gtest/gtest.h>

#include <cstring>

#include "clipboard/MemoryClipboard.h"
#include "document/Group.h"
#include "forms/CursorIds.h"
#include "props/BrushProp.h"
#include "panel/tests/LinkedDocument.h"

namespace pv::graphics {
namespace {

using panelwindow::TDragData;
using panelwindow::TDragState;
using panelwindow::TDropAction;

// Fixture with two panels, each on a null window. The panel, window and controls inherited from
// LinkedDocument act as the drag source, and `target` is a second panel. Tests put the desktop's
// part into the source window's dragScript, so every DragOver and Drop runs inside the source's
// own drag call.
struct PanelDrag : ::testing::Test, test::LinkedDocument {
  PanelDrag() {
    // Something of its own, so that fresh IDs must avoid it.
    target.Box(target.Scheme(), {0, 0, 5000, 5000}, "own");
    // Cleared after the box is made, so a test can tell whether a drop set the flag again.
    target.panel.SetModified(false);
    // Recording is turned on only after setup, so the own box is not an undo step and a drop's
    // step is the first in the target's history.
    target.panel.PanelHistory().SetActive(true);
    // Every source test begins with this selection in this order, and tests compare Selection()
    // against the same order.
    SelectOnly({a, b, link});
  }

  // The desktop: the drag passes over the windows named, then ends as the last step says.
  struct Step {
    // The window that gets this DragOver, which may be the source's own window.
    panelwindow::TNullPanelWindow* window;
    TDragState state;
    // A pixel point in that window. Leave steps pass {} because no point is needed.
    TPoint at;
  };
  // Installs the drag on the source window. The script replays the steps in order, then drops on
  // dropOn with the given action and returns Drop's result. A null dropOn stands for a drag the
  // user cancels, and the source then sees TDropAction::None.
  void Script(std::vector<Step> steps, panelwindow::TNullPanelWindow* dropOn, TPoint dropAt, TDropAction action) {
    // The capture by copy keeps the steps vector and drop arguments alive after Script returns,
    // and `this` gives access to seen and preferred.
    window.dragScript = [=, this](const TDragData& data, TDropAction preferred) {
      // Records what the source offered and asked for, so tests can check the formats and the
      // preferred action after the drag ends.
      seen = data;
      this->preferred = preferred;
      for (const Step& s : steps) s.window->DragOver(data, s.at, s.state);
      if (!dropOn) return TDropAction::None;
      return dropOn->Drop(data, dropAt, action);
    };
  }
  // Saved text of the target panel, compared before and after a drop.
  std::string TargetText() { return target.SaveText(); }

  test::PanelFixture target;
  // Data of the last scripted drag. It stays empty if no script ran.
  TDragData seen;
  TDropAction preferred = TDropAction::None;
};

// Building the drag group or drag object only makes a detached copy: the source's text, modified
// flag and history stay as they were, and freeing the copy leaves nothing parentless.
TEST_F(PanelDrag, TheDragGroupIsACopyOfTheSelectionWithoutAnIdAndChangesNothing) {
  panel.SetModified(false);
  const std::string before = SaveText();
  std::unique_ptr<TVexaDragObject> drag = panel.CreateDragGroup(nullptr, false, "DragGroup", true);
  TVexaControl* group = drag->Control();
  ASSERT_NE(nullptr, group);
  EXPECT_EQ("DragGroup", group->GetName());
  EXPECT_EQ(0u, group->GetID());
  EXPECT_EQ(nullptr, group->GetParent());
  EXPECT_EQ(panel.SelectionDocRect(), group->GetDocRect());
  ASSERT_EQ(3, group->GetCount());
  std::vector<TVexaControl*> children;
  for (int i = 0; i < 3; ++i) children.push_back(group->GetChild(i));
  EXPECT_TRUE(test::ConnectorsLinkTheirOwnBoxes(children));
  const TVexaControl* first = children[0];
  // Child rectangles are relative to the selection's corner. Box a sits at that corner, so its
  // copy starts at 0,0 with a's 10000 size.
  EXPECT_EQ(TRect(0, 0, 10000, 10000),
            TRect(first->GetLeft(), first->GetTop(), first->GetLeft() + first->GetWidth(),
                  first->GetTop() + first->GetHeight()))
      << "relative to the selection";
  EXPECT_EQ(before, SaveText());
  EXPECT_FALSE(panel.Modified());
  EXPECT_EQ(0, panel.PanelHistory().Count());
  // Grabbed where the mouse was: at 100 % a pixel is 1000 units. The hourglass shows while
  // the copy is made, and the cursor comes back.
  const int cursor = panel.Cursor();
  // OnProgress fires while the copy is made, so each call records the cursor the window shows at
  // that moment.
  std::vector<int> cursors;
  panel.OnProgress = [&](TVexaPanel&, int, TVexaFilerProcess) { cursors.push_back(window.cursor); };
  std::unique_ptr<TVexaDragObject> grabbed =
      panel.CreateDragObject(nullptr, false, "g", panel.GetScale(), panel.ScrollOrigin(), {25, 17}, true);
  panel.OnProgress = nullptr;
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(forms::crHourGlass, cursors.front());
  EXPECT_EQ(cursor, window.cursor);
  const TPoint doc = panel.PixelToDocPoint({25, 17});
  // The grab is the offset from the selection's corner at (10000,10000) to the pressed point. If
  // pixel (25,17) maps to (25000,17000), the grab is (15000,7000).
  EXPECT_EQ(TPoint(doc.x - 10000, doc.y - 10000), grabbed->Grab());
  drag.reset();
  grabbed.reset();
  // Both drag objects are freed by now, so no copy of theirs may be left without a parent.
  EXPECT_TRUE(panel.Parentless().empty());
  EXPECT_EQ(before, SaveText());
}

TEST_F(PanelDrag, ADropGivesTheTargetTheControlsSelectedWithFreshIdsAsOneUndoStep) {
  const std::string source = SaveText();
  const std::string before = TargetText();
  const TPoint drop{120, 90};
  // Enter and Move over the target, then a Copy drop at `drop`.
  Script({{&target.window, TDragState::Enter, {10, 10}}, {&target.window, TDragState::Move, {60, 40}}},
         &target.window, drop, TDropAction::Copy);
  EXPECT_EQ(TDropAction::Copy, panel.DragSelection({15, 12}, false));
  EXPECT_EQ(TDropAction::Copy, preferred);
  // Only the controls' own MIME type is offered.
  ASSERT_EQ(1u, seen.formats.size());
  EXPECT_EQ(VexaControlsMime(), seen.formats[0]);

  TVexaPanel& t = target.panel;
  EXPECT_TRUE(t.Modified());
  const std::string after = TargetText();
  // The one own box plus the three dropped copies.
  ASSERT_EQ(4, target.Scheme()->GetCount());
  ASSERT_EQ(3, t.SelectedCount());
  std::vector<TVexaControl*> dropped;
  // Seeded with the own box's ID, so a dropped copy reusing it counts as a duplicate.
  std::set<int32_t> ids{target.Scheme()->GetChild(0)->GetId()};
  for (int i = 0; i < 3; ++i) {
    TVexaControl* s = t.Selected(i);
    dropped.push_back(s);
    EXPECT_EQ(target.Scheme(), s->GetParent());
    EXPECT_EQ(t.GetActiveLayer(), s->GetLayer());
    EXPECT_GT(s->GetId(), 0);
    EXPECT_TRUE(ids.insert(s->GetId()).second) << "ID " << s->GetId() << " twice";
    EXPECT_EQ(s, t.FindControlByID(s->GetId()));
  }
  EXPECT_TRUE(test::ConnectorsLinkTheirOwnBoxes(dropped));
  // The drag group was given an ID on its way in that it could not take: the target holds no
  // ID for it, so none finds the group, which is gone, and the dropped controls took the
  // smallest free IDs.
  for (int32_t id = 1; id <= 20; ++id) {
    // Checks that any ID from 1 to 20 finds only a control carrying that ID. A stale entry left
    // for the dissolved group would fail here.
    if (TVexaControl* c = t.FindControlByID(id)) EXPECT_EQ(id, c->GetId());
  }
  // The set holds four distinct IDs, so a spread of 3 means they are consecutive, for example own
  // 1 and dropped 2, 3, 4.
  EXPECT_EQ(*ids.begin() + 3, *ids.rbegin());
  // The point of box "a" that was under the mouse in the source lies under the drop point.
  const TVexaControl* box = test::Named(*target.Scheme(), "a").at(0);
  const TPoint grabbed = panel.PixelToDocPoint({15, 12});
  const TPoint doc = t.PixelToDocPoint(drop);
  // grabbed - 10000 is the grab's offset inside the selection, measured from a's corner.
  // Subtracting it from the drop point gives where a's corner must land.
  EXPECT_EQ(TPoint(doc.x - (grabbed.x - 10000), doc.y - (grabbed.y - 10000)), TPoint(box->GetLeft(), box->GetTop()));
  EXPECT_EQ(nullptr, t.ShownDragObject());
  EXPECT_TRUE(t.Parentless().empty());

  ASSERT_EQ(1, t.PanelHistory().Count());
  EXPECT_EQ("Create control(s)", t.PanelHistory().GetAction(0)->Caption);
  // Two rounds show that undo and redo can be repeated and return the exact same texts each time.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(t.PanelHistory().Undo());
    EXPECT_EQ(before, TargetText());
    ASSERT_TRUE(t.PanelHistory().Redo());
    EXPECT_EQ(after, TargetText());
  }
  // A copy leaves the source as it was, its selection too.
  EXPECT_EQ(source, SaveText());
  // A copy records nothing in the source's history.
  EXPECT_EQ(0, panel.PanelHistory().Count());
  EXPECT_EQ((std::vector<TVexaControl*>{a, b, link}), Selection());
  EXPECT_TRUE(panel.Parentless().empty());
}

TEST_F(PanelDrag, ALeaveTakesOutEverythingTheDragShowed) {
  TVexaControl* own = target.Scheme()->GetChild(0);
  // Selecting the own box lets the test check that Leave gives this selection back in place of the
  // drag group.
  target.panel.Select(own);
  const std::string before = TargetText();
  std::unique_ptr<TVexaDragObject> drag = panel.CreateDragObject(nullptr, false, "DragGroup", panel.GetScale(),
                                                                 panel.ScrollOrigin(), {0, 0}, true);
  bool accept = false;
  EXPECT_FALSE(target.window.focused);
  // Enter focuses the target and shows the drag group as a temporary control. It takes the
  // selection, and the scheme count rises from 1 to 2.
  target.panel.DragOver(drag.get(), 50, 50, TDragState::Enter, accept);
  EXPECT_TRUE(accept);
  EXPECT_TRUE(target.window.focused);
  EXPECT_EQ(drag.get(), target.panel.ShownDragObject());
  EXPECT_EQ(2, target.Scheme()->GetCount());
  ASSERT_EQ(1, target.panel.SelectedCount());
  EXPECT_EQ(drag->Control(), target.panel.Selected(0));
  target.panel.DragOver(drag.get(), 80, 20, TDragState::Move, accept);
  // The group's left edge plus the grab equals the pointer at 80 pixels, which is 80000 units once
  // the scroll origin is taken off.
  EXPECT_EQ(80000, drag->Control()->GetLeft() + drag->Grab().x - target.panel.ScrollOrigin().x * 1000);
  // Leave removes the shown group without a step or a modified flag, and the own box is selected
  // again.
  target.panel.DragOver(drag.get(), 0, 0, TDragState::Leave, accept);
  EXPECT_EQ(nullptr, target.panel.ShownDragObject());
  EXPECT_FALSE(target.panel.Modified());
  EXPECT_EQ(before, TargetText());
  EXPECT_EQ(0, target.panel.PanelHistory().Count());
  ASSERT_EQ(1, target.panel.SelectedCount());
  EXPECT_EQ(own, target.panel.Selected(0));
  // Something that is not ours is refused and takes out what was shown.
  target.panel.DragOver(drag.get(), 50, 50, TDragState::Enter, accept);
  // A null drag object stands for data that is not ours: accept turns false, and the text is back
  // to what it was before the Enter.
  target.panel.DragOver(nullptr, 50, 50, TDragState::Move, accept);
  EXPECT_FALSE(accept);
  EXPECT_EQ(before, TargetText());
  drag.reset();
  EXPECT_TRUE(target.panel.Parentless().empty());
  EXPECT_TRUE(panel.Parentless().empty());
}

// The source has 5 controls before the drag. The 3 selected leave as a Move and 2 stay, and the
// target grows from 1 to 4.
TEST_F(PanelDrag, AutoDragDeletesTheSelectionOnlyAfterAnotherPanelTookItAsAMove) {
  const std::string before = SaveText();
  // Set so the check after the drag can show that the tool mode was put back to 0.
  panel.SetToolMode(5);
  // The drag passes over the source's own window and leaves it before reaching the target, so only
  // the target's drop counts.
  Script({{&window, TDragState::Enter, {30, 30}}, {&window, TDragState::Leave, {}},
          {&target.window, TDragState::Enter, {10, 10}}},
         &target.window, {100, 100}, TDropAction::Move);
  panel.StartAutoDrag();
  EXPECT_EQ(TDropAction::Move, preferred);
  EXPECT_EQ(0, panel.GetToolMode());
  // Moved: gone here, as a step of its own; the box left behind keeps its connector.
  EXPECT_TRUE(test::Named(*Scheme(), "a").empty());
  EXPECT_TRUE(test::Named(*Scheme(), "link").empty());
  EXPECT_EQ(2, Scheme()->GetCount());
  EXPECT_EQ(4, target.Scheme()->GetCount());
  EXPECT_EQ(1, target.panel.PanelHistory().Count());
  ExpectOneStepUndoesAndRedoes(before, "Delete control(s)");
  EXPECT_TRUE(panel.Parentless().empty());
}

TEST_F(PanelDrag, AMouseMoveOutOfTheWindowStartsTheAutoDragAfterClosingTheMoveStep) {
  panel.AutoDragEnabled = true;
  {
    // Filled, so that a press inside takes it.
    TRecordingOff off(panel.PanelHistory());
    // Brush changes are made with recording off, so they add no step to the counts checked below.
    a->Brush().SetStyle(canvas::BrushStyle::Solid);
    a->Brush().SetColor(canvas::clRed);
  }
  const std::string before = SaveText();
  std::string moved;
  Script({{&target.window, TDragState::Enter, {10, 10}}}, &target.window, {100, 100}, TDropAction::Move);
  const auto script = window.dragScript;
  // Wraps the fixture's script. It snapshots the text at the moment the drag starts, which is
  // after the move step and before the deletion, and checks that no history group is still open.
  window.dragScript = [&](const TDragData& data, TDropAction action) {
    moved = SaveText();
    EXPECT_EQ(0, panel.PanelHistory().GroupDepth()) << "the move step is closed before the drag";
    return script(data, action);
  };
  // The point 15000,15000 lies inside box a, which spans 10000 to 20000.
  const TPoint inA = panel.DocToPixelPoint({15000, 15000});
  panel.MouseDown(panelwindow::TMouseButton::mbLeft, panelwindow::ssLeft, inA.x, inA.y);
  // A 3-pixel move inside the window is still a move and starts no drag.
  panel.MouseMove(panelwindow::ssLeft, inA.x + 3, inA.y);
  EXPECT_EQ(5, panel.GetToolMode());
  EXPECT_EQ(0, window.dragsStarted);
  // Moving to x = -5, outside the window, starts the drag and restores the base tool mode.
  panel.MouseMove(panelwindow::ssLeft, -5, inA.y);
  EXPECT_EQ(1, window.dragsStarted);
  EXPECT_EQ(panel.BaseToolMode(), panel.GetToolMode());
  panel.MouseUp(panelwindow::TMouseButton::mbLeft, 0, -5, inA.y);
  // The move up to the edge and the deletion after the drop: two steps of their own.
  ASSERT_EQ(2, panel.PanelHistory().Count());
  EXPECT_EQ("Size/move control(s)", panel.PanelHistory().GetAction(0)->Caption);
  EXPECT_EQ("Delete control(s)", panel.PanelHistory().GetAction(1)->Caption);
  EXPECT_EQ(2, Scheme()->GetCount());
  EXPECT_EQ(4, target.Scheme()->GetCount());
  // Undo runs in reverse order: first the deletion, which gives back the text at the drag's start,
  // then the move.
  ASSERT_TRUE(panel.PanelHistory().Undo());
  EXPECT_EQ(moved, SaveText());
  ASSERT_TRUE(panel.PanelHistory().Undo());
  EXPECT_EQ(before, SaveText());
}

TEST_F(PanelDrag, ACancelledOrRefusedDropLosesNothing) {
  // Dropping here reaches no panel, so the drop is refused.
  panelwindow::TNullPanelWindow nowhere(100, 100);  // a window no panel listens to
  const struct {
    const char* what;
    std::vector<Step> steps;
    panelwindow::TNullPanelWindow* dropOn;
    TDropAction action;
  } cases[] = {
      {"cancelled over the target", {{&target.window, TDragState::Enter, {10, 10}}}, nullptr, TDropAction::Move},
      {"cancelled over the source", {{&window, TDragState::Enter, {10, 10}}, {&window, TDragState::Move, {40, 20}}},
       nullptr, TDropAction::Move},
      {"left the target and cancelled", {{&target.window, TDragState::Enter, {10, 10}}, {&target.window, TDragState::Leave, {}}},
       nullptr, TDropAction::Move},
      {"refused where it was dropped", {}, &nowhere, TDropAction::Move},
  };
  const std::string before = SaveText();
  const std::string targetBefore = TargetText();
  // The fixture is shared across rows, which works only because each row must leave both panels
  // unchanged. The tool mode and script are set again for each row.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    panel.SetToolMode(5);
    Script(row.steps, row.dropOn, {50, 50}, row.action);
    panel.StartAutoDrag();
    EXPECT_EQ(0, panel.GetToolMode());
    EXPECT_EQ(before, SaveText());
    EXPECT_EQ((std::vector<TVexaControl*>{a, b, link}), Selection());
    EXPECT_EQ(0, panel.PanelHistory().Count());
    EXPECT_EQ(nullptr, panel.ShownDragObject());
    EXPECT_TRUE(panel.Parentless().empty());
    EXPECT_EQ(targetBefore, TargetText());
    EXPECT_EQ(0, target.panel.PanelHistory().Count());
    EXPECT_TRUE(target.panel.Parentless().empty());
  }
}

// A drop is dissolved through the selection, so a target where the dropped group could not be
// selected refuses it: nothing is left there, and the source keeps everything.
TEST_F(PanelDrag, ADropWhereItsGroupCouldNotBeSelectedIsRefused) {
  const struct {
    const char* what;
    TVexaControl* unselectable;
  } cases[] = {{"the scheme", target.Scheme()},
               {"the layer", target.panel.GetActiveLayer()},
               {"the schemes root", &target.panel.Schemes()}};
  const std::string before = SaveText();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // The selectable flag is changed with history off, so the toggle is no step and the history
    // count stays 0. It is restored the same way so the next row starts clean.
    target.panel.PanelHistory().SetActive(false);
    row.unselectable->SetSelectable(false);
    target.panel.PanelHistory().SetActive(true);
    const std::string targetBefore = TargetText();
    Script({{&target.window, TDragState::Enter, {10, 10}}}, &target.window, {50, 50}, TDropAction::Copy);
    panel.DragSelection({10, 10}, false);
    EXPECT_EQ(before, SaveText());
    EXPECT_EQ(targetBefore, TargetText());
    // The target's text must also read back to itself after the refused drop.
    EXPECT_EQ(targetBefore, test::Reloaded(TargetText()));
    EXPECT_EQ(0, target.panel.PanelHistory().Count());
    EXPECT_TRUE(target.panel.Parentless().empty());
    target.panel.PanelHistory().SetActive(false);
    row.unselectable->SetSelectable(true);
    target.panel.PanelHistory().SetActive(true);
  }
}

TEST_F(PanelDrag, APanelClosedWhileADragIsOverItGivesTheDragBack) {
  const std::string before = SaveText();
  auto closing = std::make_unique<test::PanelFixture>();
  // The target is destroyed while it still shows the drag group. The source must get the drag back
  // whole, with no control left parentless.
  window.dragScript = [&](const TDragData& data, TDropAction) {
    closing->window.DragOver(data, {20, 20}, TDragState::Enter);
    EXPECT_NE(nullptr, closing->panel.ShownDragObject());
    closing.reset();
    return TDropAction::None;
  };
  EXPECT_EQ(TDropAction::None, panel.DragSelection({10, 10}, true));
  EXPECT_EQ(before, SaveText());
  EXPECT_TRUE(panel.Parentless().empty());
  EXPECT_EQ((std::vector<TVexaControl*>{a, b, link}), Selection());
}

TEST_F(PanelDrag, ADropBackOntoTheSourceMovesTheSelectionKeepingIdsAndLinks) {
  const std::string before = SaveText();
  // IDs are captured before the drag to show that a move back onto the source keeps them.
  const int32_t ids[] = {a->GetId(), b->GetId(), link->GetId()};
  Script({{&window, TDragState::Enter, {20, 20}}, {&window, TDragState::Move, {33, 24}}}, &window, {33, 24},
         TDropAction::Move);
  EXPECT_EQ(TDropAction::Move, panel.DragSelection({20, 20}, true));
  // 13 and 4 pixels at 100 %.
  EXPECT_EQ(TRect(23000, 14000, 33000, 24000), a->GetDocRect());
  EXPECT_EQ(TRect(53000, 14000, 63000, 24000), b->GetDocRect());
  EXPECT_EQ(ids[0], a->GetId());
  EXPECT_EQ(ids[1], b->GetId());
  EXPECT_EQ(ids[2], link->GetId());
  EXPECT_EQ(a, link->LinkA().LinkedControl());
  EXPECT_EQ(a, outer->LinkB().LinkedControl()) << "a link from outside the selection survives";
  // Still 5: a move onto the source makes no copies.
  EXPECT_EQ(5, Scheme()->GetCount());
  EXPECT_EQ((std::vector<TVexaControl*>{a, b, link}), Selection());
  ExpectOneStepUndoesAndRedoes(before, "Size/move control(s)");
  EXPECT_TRUE(panel.Parentless().empty());
  // A copying drag dropped back makes copies instead, and leaves them selected.
  Script({}, &window, {33, 60}, TDropAction::Copy);
  EXPECT_EQ(TDropAction::Copy, panel.DragSelection({20, 20}, false));
  // 5 originals plus 3 copies.
  EXPECT_EQ(8, Scheme()->GetCount());
  const std::vector<TVexaControl*> copies = Selection();
  ASSERT_EQ(3u, copies.size());
  // None of the originals is selected, so the selection holds only the copies.
  for (TVexaControl* original : {static_cast<TVexaControl*>(a), static_cast<TVexaControl*>(b),
                                 static_cast<TVexaControl*>(link)}) {
    EXPECT_EQ(copies.end(), std::find(copies.begin(), copies.end(), original));
  }
  EXPECT_TRUE(test::ConnectorsLinkTheirOwnBoxes(copies));
  // The copies are linked among themselves, and the original connector still ends on a.
  EXPECT_EQ(a, link->LinkA().LinkedControl());
}

TEST_F(PanelDrag, AnotherProgramsDragOfOurFormatDropsAndBrokenBytesAreRefused) {
  clipboard::TMemoryClipboard clip;
  panel.SetClipboard(&clip);
  ASSERT_TRUE(panel.CopyToClipboard());
  // Bytes of our format, taken from a real copy to act as another program's drag data.
  const std::vector<uint8_t> copied = clip.Data(VexaControlsMime()).value_or(std::vector<uint8_t>{});
  ASSERT_FALSE(copied.empty());
  // Builds drag data offering plain text and our format. The byte callback answers only for our
  // MIME type, with the bytes given.
  const auto offer = [](std::vector<uint8_t> bytes) {
    TDragData data;
    data.formats = {"text/plain", VexaControlsMime()};
    data.bytes = [bytes](std::string_view mime) -> std::optional<std::vector<uint8_t>> {
      if (mime != VexaControlsMime()) return std::nullopt;
      return bytes;
    };
    return data;
  };
  const std::string before = TargetText();
  const TDragData broken = offer({'x', 'y'});
  // Undecodable bytes are refused both on Enter and on Drop, and the target's text stays as it
  // was.
  EXPECT_FALSE(target.window.DragOver(broken, {10, 10}, TDragState::Enter));
  EXPECT_EQ(TDropAction::None, target.window.Drop(broken, {10, 10}, TDropAction::Copy));
  EXPECT_EQ(before, TargetText());
  const TDragData good = offer(copied);
  EXPECT_TRUE(target.window.DragOver(good, {10, 10}, TDragState::Enter));
  EXPECT_TRUE(target.window.DragOver(good, {50, 50}, TDragState::Move));
  // The good bytes drop as three selected controls next to the own box, and a single undo removes
  // them all.
  EXPECT_EQ(TDropAction::Copy, target.window.Drop(good, {50, 50}, TDropAction::Copy));
  EXPECT_EQ(3, target.panel.SelectedCount());
  EXPECT_EQ(4, target.Scheme()->GetCount());
  EXPECT_TRUE(target.panel.Parentless().empty());
  ASSERT_TRUE(target.panel.PanelHistory().Undo());
  EXPECT_EQ(before, TargetText());
}

}  // namespace
}  // namespace pv::graphics
