// Locked layers, the layers root and moves between panels, on null windows with the history on:
// a locked active layer takes no new control from a paste or a drop, the commands leave the
// controls and groups of a locked layer alone, undo and redo put back what a step changed
// whatever the locks are, a control moved to another panel is a step in both, and the layers
// root stands on no layer.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "clipboard/MemoryClipboard.h"
#include "document/Group.h"
#include "document/ServiceControls.h"
#include "panel/tests/LinkedDocument.h"
#include "panel/VexaGraphics.h"
#include "picture/PngCodec.h"
#include "shapes/VexaCurve.h"
#include "shapes/VexaEllipse.h"

namespace pv::graphics {
namespace {

enum class TLock { ReadOnly, NotMoveable, Hidden, NotSelectable };

void Lock(TVexaControl* layer, TLock lock) {
  auto* l = dynamic_cast<TVexaLayer*>(layer);
  ASSERT_NE(nullptr, l);
  switch (lock) {
    case TLock::ReadOnly: l->SetReadOnly(true); break;
    case TLock::NotMoveable: l->SetMoveable(false); break;
    case TLock::Hidden: l->SetVisible(false); break;
    case TLock::NotSelectable: l->SetSelectable(false); break;
  }
}

struct PanelLayerLocks : ::testing::Test, test::LinkedDocument {
  // The history from here on: the locks set so far are no steps.
  void StartHistory() {
    panel.PanelHistory().Clear();
    panel.PanelHistory().SetActive(true);
  }
  TVexaControl* Group(const std::vector<TVexaControl*>& members) {
    SelectOnly(members);
    return AsVexa(panel.GroupSelection("TVexaGroup"));
  }
};

TEST_F(PanelLayerLocks, TheLayersRootTakesNoLayerAndALayerFreesNoneOfItsAncestors) {
  TVexaLayers& root = panel.Layers();
  TVexaLayer* layer = root.NewLayer();
  const std::string name = layer->GetName();
  root.Props().PropByName("Layer")->SetDisplayValue(name);
  root.SetLayerControl(layer);
  EXPECT_EQ(nullptr, static_cast<TVexaControl&>(root).GetLayer());
  // Freed with the root on it, the layer took its own parent with it.
  layer->Free();
  EXPECT_EQ(nullptr, root.ByName(name));
  EXPECT_GT(root.GetCount(), 0);
  const std::string text = SaveText();
  EXPECT_EQ(text, test::Reloaded(text));
}

TEST_F(PanelLayerLocks, APasteFromAnotherProgramOntoALockedLayerMakesNothing) {
  clipboard::TMemoryClipboard clip;
  panel.SetClipboard(&clip);
  const std::string text = "from elsewhere";
  const std::vector<clipboard::TClipboardItem> items[] = {
      {{clipboard::kTextUtf8Mime, std::vector<uint8_t>(text.begin(), text.end())}},
      {{clipboard::kPngMime, picture::WritePng(canvas::Bitmap(4, 3, 0x3060C0))}}};
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    for (const auto& item : items) {
      TVexaLayer* layer = panel.Layers().NewLayer();
      panel.SetActiveLayer(layer);
      Lock(layer, lock);
      StartHistory();
      const std::string before = SaveText();
      const int count = Scheme()->GetCount();
      clip.SetItems(item);
      EXPECT_FALSE(panel.PasteFromClipboard()) << item[0].mime;
      EXPECT_EQ(count, Scheme()->GetCount());
      EXPECT_EQ(before, SaveText());
      EXPECT_EQ(0, panel.PanelHistory().Count());
    }
  }
}

// Our own controls pasted onto an active layer that takes no new control: refused like a
// text or a picture, with nothing changed, no step and the selection kept; undo and redo then
// walk the steps before it. Pasted controls name their own layer, or one this document lacks,
// or none: each would start on the active layer. On a free layer the same paste is one step.
TEST_F(PanelLayerLocks, APasteOfOurOwnControlsOntoALockedLayerMakesNothing) {
  clipboard::TMemoryClipboard clip;
  panel.SetClipboard(&clip);
  const std::string copied[] = {
      "clipboard\r\n  object p: TVexaBox\r\n    Height = 1000\r\n    ID = 6\r\n    Layer = Layer1\r\n"
      "    Width = 1000\r\n  end\r\nend\r\n",
      "clipboard\r\n  object p: TVexaBox\r\n    Height = 1000\r\n    Layer = Elsewhere\r\n    Width = 1000\r\n"
      "  end\r\nend\r\n",
      "clipboard\r\n  object p: TVexaBox\r\n    Height = 1000\r\n    Width = 1000\r\n  end\r\nend\r\n",
  };
  TVexaLayer* free = dynamic_cast<TVexaLayer*>(panel.GetActiveLayer());
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable, TLock::Hidden, TLock::NotSelectable}) {
    for (const std::string& text : copied) {
      SCOPED_TRACE(text);
      panel.PanelHistory().SetActive(false);
      panel.SetActiveLayer(free);
      TVexaLayer* layer = panel.Layers().NewLayer();
      StartHistory();
      SelectOnly({a});
      panel.MoveSelection(1000, 0);
      panel.SetActiveLayer(layer);
      panel.History().DisableRecording();
      Lock(layer, lock);
      panel.History().EnableRecording();
      const std::string locked = SaveText();
      SelectOnly({b});
      clip.SetItems({{VexaControlsMime(), std::vector<uint8_t>(text.begin(), text.end())}});
      ASSERT_EQ(1, panel.PanelHistory().Count());
      EXPECT_FALSE(panel.PasteFromClipboard());
      EXPECT_EQ(locked, SaveText());
      EXPECT_EQ(1, panel.PanelHistory().Count());
      EXPECT_EQ(std::set<int32_t>{b->GetId()}, SelectedIds());
      ASSERT_TRUE(panel.PanelHistory().Undo());
      EXPECT_NE(locked, SaveText());
      ASSERT_TRUE(panel.PanelHistory().Redo());
      EXPECT_EQ(locked, SaveText());

      panel.SetActiveLayer(free);
      StartHistory();
      ASSERT_TRUE(panel.PasteFromClipboard());
      const std::string pasted = SaveText();
      ASSERT_EQ(1, panel.PanelHistory().Count());
      ASSERT_TRUE(panel.PanelHistory().Undo());
      EXPECT_EQ(locked, SaveText());
      ASSERT_TRUE(panel.PanelHistory().Redo());
      EXPECT_EQ(pasted, SaveText());
      panel.PanelHistory().SetActive(false);
      panel.DeleteSelected();
      layer->Free();
    }
  }
}

TEST_F(PanelLayerLocks, ADragCopyOntoALockedLayerIsRefused) {
  test::PanelFixture target;
  target.panel.PanelHistory().SetActive(true);
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    for (TVexaPanel* onto : {&target.panel, &panel}) {
      TVexaLayer* layer = onto->Layers().NewLayer();
      onto->SetActiveLayer(layer);
      Lock(layer, lock);
      auto& dropWindow = onto == &panel ? window : target.window;
      const std::string before = onto == &panel ? SaveText() : target.SaveText();
      const int steps = onto->PanelHistory().Count();
      SelectOnly({a, b, link});
      window.dragScript = [&](const panelwindow::TDragData& data, panelwindow::TDropAction) {
        dropWindow.DragOver(data, {60, 40}, panelwindow::TDragState::Enter);
        return dropWindow.Drop(data, {60, 40}, panelwindow::TDropAction::Copy);
      };
      EXPECT_EQ(panelwindow::TDropAction::None, panel.DragSelection({15, 12}, false));
      window.dragScript = nullptr;
      EXPECT_EQ(before, onto == &panel ? SaveText() : target.SaveText());
      EXPECT_EQ(steps, onto->PanelHistory().Count());
      EXPECT_TRUE(onto->Parentless().empty());
    }
  }
}

// What a locked layer refuses: grouping, ungrouping, turning, sizing and moving its controls,
// and taking a control into or out of a group on it.
TEST_F(PanelLayerLocks, ALockedLayerRefusesTheCommandsThatChangeItsControls) {
  TVexaControl* d = Shape<TVexaBox>({70000, 60000, 80000, 70000}, "d");
  TVexaControl* group = Group({b, c});
  ASSERT_NE(nullptr, group);
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    auto* layer = dynamic_cast<TVexaLayer*>(panel.GetActiveLayer());
    layer->SetReadOnly(false);
    layer->SetMoveable(true);
    Lock(layer, lock);
    StartHistory();
    const std::string before = SaveText();
    EXPECT_EQ(nullptr, Group({a, d}));
    SelectOnly({group});
    panel.UngroupSelection();
    panel.RotateSelection({50000, 50000, 90, false});
    panel.ResizeSelection(20000, 10000, true, 8, false, false);
    panel.MoveSelection(5000, 5000);
    d->SetParent(group);
    b->SetParent(Scheme());
    EXPECT_EQ(before, SaveText());
    EXPECT_EQ(0, panel.PanelHistory().Count());
  }
}

// A shape on a locked layer still turns into a curve; undo and redo give back exactly the
// curve the step made, and the curve's points, locked as the layer is, neither move nor turn
// and record no step.
TEST_F(PanelLayerLocks, AShapeTurnedIntoACurveOnALockedLayerUndoesAndRedoesExactly) {
  TVexaPanelHistory& history = panel.PanelHistory();
  const std::vector<TVexaControl*> shapes{Shape<TVexaBox>({70000, 60000, 80000, 70000}, "box"),
                                          Shape<TVexaEllipse>({70000, 10000, 90000, 20000}, "ellipse"),
                                          Shape<TVexaArc>({60000, 30000, 90000, 50000}, "arc")};
  auto* layer = dynamic_cast<TVexaLayer*>(panel.GetActiveLayer());
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    for (TVexaControl* shape : shapes) {
      SCOPED_TRACE(shape->GetName());
      layer->SetReadOnly(false);
      layer->SetMoveable(true);
      Lock(layer, lock);
      StartHistory();
      const std::string before = SaveText();
      auto* curve = dynamic_cast<TVexaCurve*>(shape->CreateCurveControl());
      ASSERT_NE(nullptr, curve);
      const int32_t id = curve->GetId();
      const std::string after = SaveText();
      const int steps = history.ActionIndex() + 1;
      ASSERT_GT(steps, 0);
      for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(history.Undo());
        EXPECT_EQ(before, SaveText());
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(history.Redo());
        EXPECT_EQ(after, SaveText());
      }
      curve = dynamic_cast<TVexaCurve*>(panel.FindControlByID(id));
      ASSERT_NE(nullptr, curve);
      curve->MovePathPoint(1, {500, 500}, false, false, nullptr);
      curve->MovePathSegment(0, 1, 0.5, {500, 500});
      TRotateRec turn;
      turn.x = curve->GetLeft();
      turn.y = curve->GetTop();
      turn.angle = 90;
      curve->Rotate(turn);
      EXPECT_EQ(after, SaveText());
      EXPECT_EQ(steps, history.Count());
    }
  }
}

// Controls reaching past the far end of the coordinate range (a route kept a huge gap from
// its box, a curve moved with a path as wide as the range) are selected on a locked layer:
// their anchors are read at the range's end, and the document still reads back as saved.
TEST_F(PanelLayerLocks, ControlsReachingTheEndOfTheRangeAreSelectedOnALockedLayer) {
  auto* box = Shape<TVexaBox>({0, 0, INT32_MAX, 1000}, "box");
  box->SetRoundness(INT32_MAX);
  auto* ellipse = Shape<TVexaEllipse>({0, 0, INT32_MAX, 1000}, "ellipse");
  auto* arc = Shape<TVexaArc>({0, 0, INT32_MAX, 1000}, "arc");
  arc->SetBeginAngle(90000);
  auto* curve = Shape<TVexaCurve>({0, 0, 1, 1}, "curve");
  curve->SetPointsEx({{INT32_MAX, 0}, {0, 1000}}, {ptNode, ptEndNode});
  LinkEnd(link->LinkA(), b, {40000, 15000});
  LinkEnd(link->LinkB(), b, {45000, 10000});
  panel.SetConnectorsMinGap(INT32_MAX);
  b->SetWidth(b->GetWidth() + 5000);
  for (TVexaControl* c : std::vector<TVexaControl*>{box, ellipse, arc, curve}) c->SetLeft(INT32_MAX / 4 * 3);
  Lock(panel.GetActiveLayer(), TLock::ReadOnly);
  for (TVexaControl* c : std::vector<TVexaControl*>{box, ellipse, arc, curve, link}) {
    SCOPED_TRACE(c->GetName());
    SelectOnly({c});
    EXPECT_EQ(1, panel.SelectedCount());
    const TPoint anchor = c->GetAnchorPoint();
    const TPoint far = panel.DocToPixelPoint({INT32_MAX, INT32_MAX});
    EXPECT_LE(anchor.x, far.x);
    EXPECT_LE(anchor.y, far.y);
  }
  const std::string text = SaveText();
  EXPECT_EQ(text, test::Reloaded(text));
}

// Locks set with the history off, so that undo and redo meet them: they put back the group
// with its name and rectangle.
TEST_F(PanelLayerLocks, UndoAndRedoRestoreGroupsWhateverTheLocks) {
  TVexaPanelHistory& history = panel.PanelHistory();
  auto* layer = dynamic_cast<TVexaLayer*>(panel.GetActiveLayer());
  const auto unrecorded = [&](auto&& f) {
    panel.History().DisableRecording();
    f();
    panel.History().EnableRecording();
  };
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    unrecorded([&] {
      layer->SetReadOnly(false);
      layer->SetMoveable(true);
    });
    StartHistory();
    TVexaControl* group = Group({a, b});
    ASSERT_NE(nullptr, group);
    group->SetName("kept");
    const TRect rect = group->GetDocRect();
    const int grouped = history.ActionIndex();
    SelectOnly({group});
    panel.UngroupSelection();
    ASSERT_TRUE(test::Named(*Scheme(), "kept").empty());
    unrecorded([&] { Lock(layer, lock); });

    while (history.ActionIndex() > grouped) ASSERT_TRUE(history.Undo());
    std::vector<TVexaControl*> kept = test::Named(*Scheme(), "kept");
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(2, kept[0]->GetCount());
    EXPECT_EQ(rect, kept[0]->GetDocRect());

    while (history.ActionIndex() >= 0) ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Redo());
    std::vector<TVexaControl*> groups;
    for (int i = 0; i < Scheme()->GetCount(); ++i) {
      if (Scheme()->GetChild(i)->IsGroup()) groups.push_back(Scheme()->GetChild(i));
    }
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ(2, groups[0]->GetCount());
    EXPECT_EQ(rect, groups[0]->GetDocRect());
    // Back to the boxes on their own for the next lock.
    while (history.ActionIndex() < history.Count() - 1) ASSERT_TRUE(history.Redo());
    ASSERT_TRUE(test::Named(*Scheme(), "kept").empty());
  }
}

// A group on a locked layer keeps its place through its own update bracket, while a member on
// a free layer moves or resizes inside it: the member's change is the bracket's step, and
// undo and redo put it back and forth.
TEST_F(PanelLayerLocks, AMemberChangedInsideTheBracketOfItsLockedGroupUndoesAndRedoes) {
  TVexaPanelHistory& history = panel.PanelHistory();
  const std::vector<std::function<void(TVexaControl&)>> changes{
      [](TVexaControl& c) { c.SetWidth(0); },
      [](TVexaControl& c) { c.SetWidth(500); },
      [](TVexaControl& c) { c.SetLeft(c.GetLeft() + 4000); },
  };
  for (const TLock lock : {TLock::ReadOnly, TLock::NotMoveable}) {
    for (size_t k = 0; k < changes.size(); ++k) {
      SCOPED_TRACE(k);
      TVexaLayer* locked = panel.Layers().NewLayer();
      auto* group = TVexaControl::New<TVexaGroup>(&panel, Scheme(), locked);
      Box(group, {0, 0, 3000, 2000}, "held")->SetLayer(locked);
      TVexaControl* member = Box(group, {0, 0, 3000, 2000}, "member");
      Lock(locked, lock);
      StartHistory();
      const std::string before = SaveText();
      {
        TControlUpdate update(*group);
        group->SetHeight(group->GetHeight() + 3000);
        TControlUpdate inner(*member);
        changes[k](*member);
      }
      const std::string after = SaveText();
      ASSERT_NE(before, after);
      ASSERT_EQ(1, history.Count());
      for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(before, SaveText());
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(after, SaveText());
      }
      panel.PanelHistory().SetActive(false);
      locked->SetReadOnly(false);
      locked->SetMoveable(true);
      group->Free();
      locked->Free();
    }
  }
}

// A control moved to another panel is a destruction in the one it leaves and a creation in
// the one it joins; moved back into its scheme, it takes the active layer there.
TEST_F(PanelLayerLocks, AMoveToAnotherPanelIsAStepInBothAndAControlComingBackTakesALayer) {
  test::PanelFixture other;
  other.panel.PanelHistory().SetActive(true);
  const std::string here = SaveText();
  const std::string there = other.SaveText();
  TVexaControl* moved = c;
  moved->MoveToPanel(&other.panel);
  EXPECT_EQ(1, panel.PanelHistory().Count());
  EXPECT_EQ(1, other.panel.PanelHistory().Count());
  const std::string left = SaveText();
  ASSERT_NE(here, left);
  other.Scheme()->AddChild(moved);
  EXPECT_EQ(other.panel.GetActiveLayer(), moved->GetLayer());
  const std::string arrived = other.SaveText();
  ASSERT_NE(there, arrived);
  EXPECT_EQ(arrived, test::Reloaded(arrived));

  moved->MoveToPanel(&panel);
  Scheme()->AddChild(moved);
  EXPECT_EQ(panel.GetActiveLayer(), moved->GetLayer());
  const std::string home = SaveText();
  EXPECT_EQ(home, test::Reloaded(home));
  EXPECT_NE(std::string::npos, home.find("object c: TVexaBox"));

  // Each history walks back on its own to the text it started from, and forward again.
  for (auto [fixture, start, end] : {std::tuple<test::PanelFixture*, std::string, std::string>{this, here, home},
                                     {&other, there, other.SaveText()}}) {
    TVexaPanelHistory& history = fixture->panel.PanelHistory();
    while (history.ActionIndex() >= 0) ASSERT_TRUE(history.Undo());
    EXPECT_EQ(start, fixture->SaveText());
    while (history.ActionIndex() < history.Count() - 1) ASSERT_TRUE(history.Redo());
    EXPECT_EQ(end, fixture->SaveText());
  }
}

}  // namespace
}  // namespace pv::graphics
