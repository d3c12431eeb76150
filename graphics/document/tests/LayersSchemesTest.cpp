// Layers, schemes, their roots, the references to them, the grid and the paint order.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "canvas/Canvas.h"
#include "canvas/RecordingCanvas.h"
#include "document/testing/TestVexaPanel.h"

namespace pv::graphics {
namespace {

using canvas::CanvasOp;
using canvas::RecordingCanvas;
using test::TTestVexaPanel;

// A control that paints its pixel rectangle, so that a recording canvas shows what was painted.
class TFilledControl : public TVexaControl {
 public:
  static const TVexaControlClass ClassInfo;
  const TVexaControlClass& ClassType() const override { return ClassInfo; }
  // Fills the pixel rectangle it is given, so a recording canvas lists one FillRect per painted
  // control.
  void Paint(canvas::Canvas& canvas, const TRect& rect) override { canvas.FillRect(rect); }

 protected:
  // After the base setup, makes the control visible and 10000 units square, which paints as 10 by
  // 10 pixels in the tests below.
  void ControlCreate() override {
    TVexaControl::ControlCreate();
    SetVisible(true);
    SetWidth(10000);
    SetHeight(10000);
  }
};
const TVexaControlClass TFilledControl::ClassInfo{{"TFilledControl", &TVexaControl::ClassInfo.ref},
                                                  &TVexaControl::Creator<TFilledControl>};

struct DocumentFixture : ::testing::Test {
  // Each test starts from a new document holding Scheme1 and Layer1.
  DocumentFixture() { panel.NewDocument(); }
  // Casts child i of the schemes root; the tests put only schemes there.
  TVexaScheme* Scheme(int i = 0) { return static_cast<TVexaScheme*>(panel.Schemes().GetChild(i)); }
  TVexaLayer* Layer(int i = 0) { return panel.Layers().GetLayer(i); }
  // Makes a TFilledControl under parent on layer, where null lets it follow its parent's layer,
  // and names it when a name is given.
  TFilledControl* Add(TVexaControl* parent, TVexaControl* layer, const std::string& name = {}) {
    auto* c = TVexaControl::New<TFilledControl>(&panel, parent, layer);
    if (!name.empty()) c->SetName(name);
    return c;
  }
  // Keeps only FillRect commands, reading their first four arguments as left, top, right, bottom.
  std::vector<TRect> Filled(const RecordingCanvas& canvas) const {
    std::vector<TRect> rects;
    for (const auto& cmd : canvas.Commands()) {
      if (cmd.op == CanvasOp::FillRect) rects.push_back({cmd.args[0], cmd.args[1], cmd.args[2], cmd.args[3]});
    }
    return rects;
  }
  TTestVexaPanel panel;
};

// One scheme must stay default: switching off the only default is ignored, and making the second
// default clears the first.
TEST_F(DocumentFixture, ThereIsAlwaysOneDefaultScheme) {
  EXPECT_TRUE(Scheme()->GetDefault());
  Scheme()->SetDefault(false);
  EXPECT_TRUE(Scheme()->GetDefault());
  auto* second = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  EXPECT_FALSE(second->GetDefault());
  second->SetDefault(true);
  EXPECT_FALSE(Scheme()->GetDefault());
  EXPECT_TRUE(second->GetDefault());
}

TEST_F(DocumentFixture, RefusedLayerNamesGiveWayToTheOldName) {
  TVexaLayer* second = panel.Layers().NewLayer();
  // New layers are named Layer plus the lowest free number, here 2.
  EXPECT_EQ(second->GetName(), "Layer2");
  // A name a sibling already holds, or an empty one, is refused and the old name written back.
  second->SetName(Layer()->GetName());
  EXPECT_EQ(second->GetName(), "Layer2");
  second->SetName("");
  EXPECT_EQ(second->GetName(), "Layer2");
  second->SetName("Walls");
  EXPECT_EQ(second->GetName(), "Walls");
  EXPECT_EQ(panel.Layers().ByName("Walls"), second);
  // ByName matches exactly, case included.
  EXPECT_EQ(panel.Layers().ByName("walls"), nullptr);
}

TEST_F(DocumentFixture, RestoringARefusedOldNameDoesNotBounceForEver) {
  // A layer whose old name is itself taken: the restoring write is not checked again.
  Layer()->SetName("A");
  TVexaLayer* c = panel.Layers().NewLayer();
  c->SetName("C");
  TVexaLayer* b = panel.Layers().NewLayer();
  // Outside the root b can take A although Layer1 is already called A.
  panel.Layers().ExtractChild(b);
  b->SetName("A");  // no siblings outside the root
  panel.Layers().AddChild(b);
  // C is taken, so b gets its old name A back; that is a duplicate too, but the write-back is not
  // checked, so it holds and the rename ends.
  b->SetName("C");
  EXPECT_EQ(b->GetName(), "A");
  EXPECT_EQ(c->GetName(), "C");
}

TEST_F(DocumentFixture, TheActiveLayerMovesOffALayerThatGoes) {
  TVexaLayer* l1 = Layer();
  TVexaLayer* l2 = panel.Layers().NewLayer();
  TVexaLayer* l3 = panel.Layers().NewLayer();
  EXPECT_EQ(panel.GetActiveLayer(), l1);
  // Freeing the active layer makes the next one active.
  l1->Free();
  EXPECT_EQ(panel.GetActiveLayer(), l2);
  panel.SetActiveLayer(l3);
  l3->Free();  // the last: the previous one
  EXPECT_EQ(panel.GetActiveLayer(), l2);
  // Taking it out of the root counts as well.
  panel.Layers().ExtractChild(l2);
  // With its only layer out of the root, none is active; adding it back makes it active again, and
  // its parent is null only while it is outside.
  EXPECT_EQ(panel.GetActiveLayer(), nullptr);
  EXPECT_EQ(l2->GetParent(), nullptr);
  panel.Layers().AddChild(l2);
  EXPECT_EQ(panel.GetActiveLayer(), l2);
  // The frees, the extraction and the re-add report fnLayers at least four times in all.
  const auto layerNotes = std::count_if(panel.notifications.begin(), panel.notifications.end(),
                                        [](const auto& n) { return n.second == TVexaNotify::fnLayers; });
  EXPECT_GE(layerNotes, 4);
}

TEST_F(DocumentFixture, TheActiveSchemeMovesOffASchemeThatGoes) {
  auto* s2 = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  // Taking the active scheme out of the root activates the other one.
  panel.Schemes().ExtractChild(Scheme());
  EXPECT_EQ(panel.GetActiveScheme(), s2);
  // MoveChild(0, 0) leaves s2 where it is; freeing it then leaves no scheme in the root, so none
  // is active.
  panel.Schemes().MoveChild(0, 0);
  s2->Free();
  EXPECT_EQ(panel.GetActiveScheme(), nullptr);
}

TEST_F(DocumentFixture, RootsHoldOnlyTheirOwnKind) {
  TVexaControl* c = Add(Scheme(), Layer());
  // Each root refuses a child of the wrong kind with -1 and leaves it under its old parent.
  EXPECT_EQ(panel.Layers().AddChild(c), -1);
  EXPECT_EQ(panel.Schemes().AddChild(c), -1);
  EXPECT_EQ(panel.Schemes().AddChild(Layer()), -1);
  EXPECT_EQ(c->GetParent(), Scheme());
}

TEST_F(DocumentFixture, ConnectorsMinGapStaysPositive) {
  // Zero and negative gaps are raised to 1; the panel reads the same value as the root.
  panel.Schemes().SetConnectorsMinGap(0);
  EXPECT_EQ(panel.Schemes().GetConnectorsMinGap(), 1);
  EXPECT_EQ(panel.ConnectorsMinGap(), 1);
  panel.Schemes().SetConnectorsMinGap(-40);
  EXPECT_EQ(panel.Schemes().GetConnectorsMinGap(), 1);
  panel.Schemes().SetConnectorsMinGap(5000);
  EXPECT_EQ(panel.ConnectorsMinGap(), 5000);
}

TEST_F(DocumentFixture, TheLayerPropertyTakesLayersByName) {
  TVexaLayer* second = panel.Layers().NewLayer();
  TVexaControl* c = Add(Scheme(), Layer());
  c->LayerProp().SetValue("Layer2");
  EXPECT_EQ(c->GetLayer(), second);
  // An unknown name leaves the layer unchanged; an empty one clears it.
  c->LayerProp().SetValue("no such layer");
  EXPECT_EQ(c->GetLayer(), second);
  c->LayerProp().SetValue("");
  EXPECT_EQ(c->GetLayer(), nullptr);
  // A layerless control in a scheme falls back on the active layer.
  c->LayerProp().SetValue("no such layer");
  EXPECT_EQ(c->GetLayer(), Layer());
  std::vector<std::string> names;
  // The enum list gives the layer names in root order.
  c->LayerProp().GetEnumList(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Layer1", "Layer2"}));
  // Children follow their parent's layer.
  TVexaControl* child = Add(c, nullptr);
  EXPECT_EQ(child->GetLayer(), Layer());
  c->SetLayerControl(second);
  EXPECT_EQ(child->GetLayer(), second);
}

TEST_F(DocumentFixture, TheSchemeReferenceTakesSchemesByExactName) {
  auto* s2 = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  TVexaControl* c = Add(Scheme(), Layer());
  TSchemeRefProp& ref = c->ReferenceProp();
  ref.SetPropValue({}, PropValue::String("Scheme2"));
  EXPECT_EQ(c->GetReference(), s2);
  // scheme1 differs from Scheme1 in case, so nothing matches and the reference stays on Scheme2.
  ref.SetPropValue({}, PropValue::String("scheme1"));
  EXPECT_EQ(c->GetReference(), s2);
  EXPECT_EQ(ref.GetDisplayValue(), "Scheme2");
  EXPECT_EQ(ref.GetSchemesRoot(), &panel.Schemes());
  std::vector<std::string> names;
  // The list starts with an empty entry for no reference; setting it clears the reference.
  ref.GetEnumList(names);
  EXPECT_EQ(names, (std::vector<std::string>{"", "Scheme1", "Scheme2"}));
  ref.SetPropValue({}, PropValue::String(""));
  EXPECT_EQ(c->GetReference(), nullptr);
}

TEST_F(DocumentFixture, ALayerTakesEveryControlOnItWhereverItLies) {
  // Freeing a layer frees every control on it wherever it is: on the scheme, nested under a
  // control of another layer, parentless, and everything below those.
  TVexaLayer* doomed = panel.Layers().NewLayer();
  TVexaControl* keep = Add(Scheme(), Layer(), "keep");
  TVexaControl* direct = Add(Scheme(), doomed, "direct");
  TVexaControl* nested = Add(keep, nullptr, "nested");
  nested->SetLayerControl(doomed);
  Add(nested, nullptr, "nested child");
  TVexaControl* loose = Add(nullptr, doomed, "loose");
  Add(direct, nullptr, "under direct");
  ASSERT_EQ(nested->GetLayer(), doomed);
  // The control made with a null parent is held in the panel's parentless list until it goes.
  ASSERT_EQ(panel.Parentless().size(), 1u);
  doomed->Free();
  EXPECT_EQ(Scheme()->GetCount(), 1);
  EXPECT_EQ(Scheme()->GetChild(0), keep);
  EXPECT_EQ(keep->GetCount(), 0);
  EXPECT_TRUE(panel.Parentless().empty());
  (void)loose;
  RecordingCanvas canvas;
  // Painting and saving afterwards must not reach the freed controls; neither their names nor the
  // layer's appear in the text.
  Scheme()->PaintAll(canvas, 0, 0);
  const std::string text = panel.SaveText();
  EXPECT_NE(text.find("object keep"), std::string::npos);
  EXPECT_EQ(text.find("direct"), std::string::npos);
  EXPECT_EQ(text.find("Layer2"), std::string::npos);
}

TEST_F(DocumentFixture, ASchemeClearsEveryReferenceToIt) {
  auto* target = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  TVexaControl* direct = Add(Scheme(), Layer(), "direct");
  TVexaControl* group = Add(Scheme(), Layer(), "group");
  TVexaControl* nested = Add(group, nullptr, "nested");
  TVexaControl* loose = Add(nullptr, Layer(), "loose");
  TVexaControl* inside = Add(target, Layer(), "inside");
  // Four references: on the scheme, nested in a control, parentless, and inside the target itself.
  for (TVexaControl* c : {direct, nested, loose, inside}) c->SetReference(target);
  target->Free();
  // Each outside reference is null now; inside went with the scheme, so it is not checked.
  for (TVexaControl* c : {direct, nested, loose}) EXPECT_EQ(c->GetReference(), nullptr) << c->GetName();
  const std::string text = panel.SaveText();
  // No Reference property is written once none is set.
  EXPECT_EQ(text.find("Reference"), std::string::npos) << text;
  RecordingCanvas canvas;
  Scheme()->PaintAll(canvas, 0, 0);
  // A reference's own control going first leaves the scheme with nothing to tell.
  auto* again = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  direct->SetReference(again);
  direct->Free();
  // Freeing the scheme after the referring control must not touch the control already freed.
  again->Free();
}

TEST_F(DocumentFixture, ALayerMovedToAnotherDocumentLeavesNoControlPointingAtIt) {
  TVexaLayer* moving = panel.Layers().NewLayer();
  // The layer is read-only and c is on it; adding it to the other document's layers root moves its
  // ownership there.
  moving->SetReadOnly(true);
  TVexaControl* c = Add(Scheme(), moving);
  TTestVexaPanel other;
  other.NewDocument();
  other.Layers().AddChild(moving);
  EXPECT_EQ(moving->Owner(), &other);
  // The control stays here, on a layer that stays.
  EXPECT_EQ(c->GetLayer(), Layer());
  // Freeing it in the other document leaves c unchanged.
  moving->Free();
  EXPECT_EQ(c->GetLayer(), Layer());
  // Saving and painting here still work after the layer has left.
  panel.SaveText();
  RecordingCanvas canvas;
  Scheme()->PaintAll(canvas, 0, 0);
}

TEST_F(DocumentFixture, AControlMovedToAnotherDocumentRefersToItsSchemeOfTheSameNameOrToNone) {
  struct Case {
    const char* what;
    bool intoScheme;       // AddChild into the other's scheme, else MoveToPanel (left parentless)
    bool otherHasTheName;  // the other document has a scheme of the name referred to
  };
  const Case cases[] = {
      {"added to a scheme, no such scheme there", true, false},
      {"added to a scheme, a scheme of that name there", true, true},
      {"moved, no such scheme there", false, false},
      {"moved, a scheme of that name there", false, true},
  };
  // Each case builds its own pair of documents, so no case sees another's state.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TTestVexaPanel here;
    here.NewDocument();
    auto* referred = TVexaControl::New<TVexaScheme>(&here, &here.Schemes());
    referred->SetName("2147483647");
    TVexaControl* group = TVexaControl::New<TVexaControl>(&here, here.Schemes().GetChild(0), here.Layers().GetLayer(0));
    TVexaControl* member = TVexaControl::New<TVexaControl>(&here, group, nullptr);
    // Both the moved control and its child refer to the scheme; after the move each follows the
    // scheme of the same name in the other document, or none.
    group->SetReference(referred);
    member->SetReference(referred);
    TTestVexaPanel there;
    there.NewDocument();
    TVexaControl* same = nullptr;
    if (k.otherHasTheName) {
      same = TVexaControl::New<TVexaScheme>(&there, &there.Schemes());
      same->SetName("2147483647");
    }
    if (k.intoScheme) {
      there.Schemes().GetChild(0)->AddChild(group);
    } else {
      group->MoveToPanel(&there);
    }
    for (TVexaControl* c : {group, member}) EXPECT_EQ(c->GetReference(), same) << c->GetName();
    // The scheme left behind has no hold on them any more.
    referred->Free();
    for (TVexaControl* c : {group, member}) EXPECT_EQ(c->GetReference(), same) << c->GetName();
    // Only in the scheme case is the control written in the other document's text; it has a
    // Reference exactly when a scheme of that name is there, and reloads unchanged.
    if (k.intoScheme) {
      const std::string text = there.SaveText();
      EXPECT_EQ(text.find("Reference") != std::string::npos, k.otherHasTheName) << text;
      TTestVexaPanel reread;
      reread.LoadText(text);
      EXPECT_EQ(text, reread.SaveText());
    }
  }
}

TEST_F(DocumentFixture, ASchemeMovedToAnotherDocumentLeavesNoReferenceToItBehindUntilUndo) {
  auto* moving = TVexaControl::New<TVexaScheme>(&panel, &panel.Schemes());
  TVexaControl* c = TVexaControl::New<TVexaControl>(&panel, Scheme(), Layer());
  c->SetReference(moving);
  Layer()->SetReadOnly(true);
  // History is recorded from here, so the move can be undone.
  panel.History().SetActive(true);
  const std::string before = panel.SaveText();
  ASSERT_NE(before.find("Reference = Scheme2"), std::string::npos);
  TTestVexaPanel other;
  other.NewDocument();
  // Moving the scheme to the other document clears c's reference here.
  other.Schemes().AddChild(moving);
  ASSERT_EQ(moving->Owner(), &other);
  EXPECT_EQ(c->GetReference(), nullptr);
  const std::string after = panel.SaveText();
  TTestVexaPanel reread;
  reread.LoadText(after);
  EXPECT_EQ(after, reread.SaveText());
  // What the scheme does in the other document is no change of this one.
  moving->SetName("renamed");
  moving->Free();
  EXPECT_EQ(after, panel.SaveText());
  // Undo restores the text before the move, reference included; redo clears it again.
  ASSERT_TRUE(panel.History().Undo());
  EXPECT_EQ(before, panel.SaveText());
  ASSERT_TRUE(panel.History().Redo());
  EXPECT_EQ(after, panel.SaveText());
}

TEST_F(DocumentFixture, AnUnselectableLayerDropsItsControlsFromTheSelection) {
  TVexaLayer* second = panel.Layers().NewLayer();
  TVexaControl* a = Add(Scheme(), Layer());
  TVexaControl* b = Add(Scheme(), second);
  a->SetSelected(true);
  b->SetSelected(true);
  // Making Layer1 unselectable deselects a and makes it unselectable; b on the other layer keeps
  // its selection.
  Layer()->SetSelectable(false);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelectable());
}

TEST_F(DocumentFixture, SchemesPaintLayerByLayerAndCullWhatLiesOutside) {
  TVexaLayer* top = panel.Layers().NewLayer();
  TVexaControl* upper = Add(Scheme(), top, "upper");  // first child, upper layer
  TVexaControl* lower = Add(Scheme(), Layer(), "lower");
  // 20000 units are 20 pixels, so lower fills {20, 0, 30, 10}.
  lower->SetLeft(20000);
  TVexaControl* far = Add(Scheme(), Layer(), "far");
  far->SetLeft(5000000);  // 5000 pixels right: outside the paint rectangle
  Add(far, nullptr, "far child");
  Add(Scheme(), nullptr, "no layer");
  RecordingCanvas canvas;
  // Fills: the scheme background over the 800 by 600 view, then Layer1's controls, then the upper
  // layer; the far control, its child and the control with no layer add none.
  Scheme()->PaintAll(canvas, 0, 0);
  const std::vector<TRect> expected{{0, 0, 800, 600}, {20, 0, 30, 10}, {0, 0, 10, 10}};
  EXPECT_EQ(Filled(canvas), expected);  // the scheme's background, then layer 1, then layer 2
  // At (5, 5) the control on the upper layer is found; at (25, 5) only lower is there.
  EXPECT_EQ(Scheme()->FindControlAt(5, 5), upper);
  EXPECT_EQ(Scheme()->FindControlAt(25, 5), lower);
  top->SetSelectable(false);
  // An unselectable layer hides its controls from hit testing though they still paint.
  EXPECT_EQ(Scheme()->FindControlAt(5, 5), nullptr);
  top->SetVisible(false);
  RecordingCanvas hidden;
  Scheme()->PaintAll(hidden, 0, 0);
  // A hidden layer is skipped when painting: only the background and lower remain.
  EXPECT_EQ(Filled(hidden).size(), 2u);
}

TEST_F(DocumentFixture, AStretchedBackgroundFillsTheCentredWindow) {
  // 500000 by 2000000 units paint as 500 by 2000 pixels.
  panel.SetDocWidth(500000);
  panel.SetDocHeight(2000000);
  panel.clientRect = {0, 0, 801, 600};
  panel.schemeBkStretch = true;
  int hooked = 0;
  // The hook adds 1 for each call with this scheme and 100 for any other, so 2 means one call per
  // paint, both for this scheme.
  panel.OnPaintScheme = [&](canvas::Canvas&, TVexaControl& s) { hooked += &s == Scheme() ? 1 : 100; };
  RecordingCanvas off;
  Scheme()->PaintAll(off, 0, 0);
  EXPECT_EQ(Filled(off).front(), (TRect{0, 0, 500, 2000}));  // not centred: as it is
  panel.viewCentred = true;
  RecordingCanvas on;
  Scheme()->PaintAll(on, 0, 0);
  // 801 - 500 = 301 spare pixels; 150 go left, the rest right, so the fill spans the whole 801
  // wide window.
  EXPECT_EQ(Filled(on).front(), (TRect{-150, 0, 651, 2000}));  // 301 more: 150 to the left
  EXPECT_EQ(hooked, 2);
  // The refresh rectangle is the 801 by 600 window in document units, 1000 per pixel.
  EXPECT_EQ(Scheme()->GetRefreshRect(0, 0), (TRect{0, 0, 801000, 600000}));
}

TEST(GridStep, IsRealValuedAndDoubledToFourPixels) {
  struct Case {
    int32_t scale, size;
    double step;
  };
  // The step in pixels is size * scale / 100000, doubled while under 4: 1000 at 100 is 1, then 2,
  // then 4; 2 at scale 1 is 0.00002, doubled 18 times to 5.24288.
  const Case cases[] = {
      {100, 1000, 4.0},    // 1 pixel, doubled twice
      {100, 10000, 10.0},  //
      {25, 10000, 5.0},    // 2.5 doubled
      {1, 2, 5.24288},     // 0.00002 pixel: an integer step would be 0 and never grow
      {400, 1000, 4.0},    //
      {0, 1000, 0.0},      // no step at all
      {100, 0, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(GridStep(c.scale, c.size), c.step, 1e-9) << c.scale << " " << c.size;
}

TEST_F(DocumentFixture, GridDotsAndLinesFollowTheStep) {
  TVexaGrid& grid = panel.Grid();
  // Steps of 10 pixels across and 20 down over a 100 pixel square.
  grid.SetHorizSize(10000);
  grid.SetVertSize(20000);
  RecordingCanvas dots;
  grid.Paint(dots, {0, 0, 100, 100});
  const std::vector<TRect> dotRects = Filled(dots);
  // Dots at 0, 10 to 100 across (11) and 0, 20 to 100 down (6), both edges included; the last is
  // the 1 by 1 fill at (100, 100).
  EXPECT_EQ(dotRects.size(), 11u * 6u);
  EXPECT_EQ(dotRects.back(), (TRect{100, 100, 101, 101}));
  grid.SetGridStyle(TVexaGridStyle::gsLines);
  RecordingCanvas lines;
  grid.Paint(lines, {0, 0, 100, 100});
  // Lines number 10 one way and 5 the other, one fewer each than the dot positions.
  EXPECT_EQ(Filled(lines).size(), 10u + 5u);
  grid.SetGridColor(TVexaGrid::kNoColor);
  panel.scale = 400;
  grid.SetShowPixGrid(true);
  RecordingCanvas pixels;
  grid.Paint(pixels, {0, 0, 40, 40});
  // At scale 400, with no grid colour, the pixel grid is drawn: every 4 pixels over 40 gives 10
  // lines each way.
  EXPECT_EQ(Filled(pixels).size(), 20u);  // a line every 4 pixels, each way
  grid.SetHorizSize(1);
  RecordingCanvas none;
  panel.scale = 100;
  grid.Paint(none, {0, 0, 40, 40});
  // A size of 1 at scale 100 fills nothing here.
  EXPECT_TRUE(Filled(none).empty());
}

// What the name indexes stand for: a walk over every control (the default name) and over the
// root's children (a layer by name, a unique name).
std::string WalkedDefaultName(const IVexaPanel& panel, const TVexaControl& control) {
  // The class name without a leading TVexa is the base; the result adds the lowest positive number
  // not taken by another control named the base followed by digits only.
  std::string base = control.ClassName();
  if (base.rfind("TVexa", 0) == 0) base.erase(0, 5);
  std::set<int64_t> used;
  panel.ForEachControl([&](TVexaControl& c) {
    const std::string name = c.GetName();
    // Skips the control itself, names no longer than the base, and other prefixes; the comparison
    // is case-sensitive, so layer5 does not count.
    if (&c == &control || name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return;
    int64_t n = 0;
    for (size_t i = base.size(); i < name.size(); ++i) {
      // A non-digit ends the check, and so does a value already past INT32_MAX, so
      // Layer99999999999 is never inserted, while Layer007 counts as 7.
      if (name[i] < '0' || name[i] > '9' || n > INT32_MAX) return;
      n = n * 10 + (name[i] - '0');
    }
    used.insert(n);
  });
  // Starts at 1 and takes the first gap: with 1, 2 and 7 used the name ends in 3.
  int64_t number = 1;
  while (used.count(number)) ++number;
  return base + std::to_string(number);
}

TEST_F(DocumentFixture, NameIndexesAnswerAsAWalkThroughRenamesRemovalsAndMoves) {
  // Names that the default name counts, ones it must not (other prefix, leading zeros that
  // still count, a number past the range, a bare prefix), and plain ones.
  const std::vector<std::string> pool{"Layer1", "Layer2", "Layer3", "Layer4", "Layer007", "Layer99999999999",
                                      "Layer", "Layerx2", "layer5", "TFilledControl2", "Walls", "", "3"};
  // A second document takes the controls moved out of this one.
  TTestVexaPanel other;
  other.NewDocument();
  // A fixed seed, so a failing step can be replayed.
  std::mt19937 random(23);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<TFilledControl*> shapes;
  for (int step = 0; step < 600; ++step) {
    TVexaLayers& root = panel.Layers();
    // A random layer of the root, or null when it is empty; the cases that remove one need more
    // than one layer, so the root never empties.
    TVexaLayer* layer = root.GetCount() ? root.GetLayer(static_cast<int>(pick(static_cast<size_t>(root.GetCount())))) : nullptr;
    switch (pick(7)) {
      case 0:
      case 1:
        root.NewLayer();
        break;
      case 2:
        if (layer) layer->SetName(pool[pick(pool.size())]);
        break;
      case 3:
        if (layer && root.GetCount() > 1) layer->Free();
        break;
      case 4:  // out of the root and back: a layer outside keeps any name
        if (layer && root.GetCount() > 1) {
          root.ExtractChild(layer);
          layer->SetName(pool[pick(pool.size())]);
          root.AddChild(layer);
        }
        break;
      case 5:  // controls of another class count for the default name too
        shapes.push_back(Add(Scheme(), nullptr, pool[pick(pool.size())]));
        break;
      case 6:  // a named control leaves for another document, or is freed
        if (!shapes.empty()) {
          const size_t i = pick(shapes.size());
          if (pick(2)) {
            shapes[i]->MoveToPanel(&other);
          } else {
            shapes[i]->Free();
          }
          shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
    }
    ASSERT_GT(root.GetCount(), 0);
    for (int i = 0; i < root.GetCount(); ++i) {
      TVexaLayer* l = root.GetLayer(i);
      // After every step each layer's default name, uniqueness flag and each pool name lookup must
      // agree with the brute-force answers: the walk, a pairwise comparison and FindChildByName.
      ASSERT_EQ(panel.DefaultName(*l, true), WalkedDefaultName(panel, *l)) << "step " << step;
      bool unique = !l->GetName().empty();
      // A layer is unique when its name is not empty and no other layer in the root shares it.
      for (int j = 0; j < root.GetCount(); ++j) unique = unique && (i == j || root.GetChild(j)->GetName() != l->GetName());
      ASSERT_EQ(l->IsUniqueName(true, true), unique) << "step " << step << " " << l->GetName();
    }
    if (!shapes.empty()) {
      ASSERT_EQ(panel.DefaultName(*shapes.back(), true), WalkedDefaultName(panel, *shapes.back())) << "step " << step;
    }
    for (const std::string& name : pool) {
      ASSERT_EQ(root.ByName(name), root.FindChildByName(name)) << "step " << step << " " << name;
    }
  }
}

TEST_F(DocumentFixture, ThousandsOfLayersKeepTheirNamesAndNumbers) {
  // Made as a drawing's import makes them: a new layer, then the drawing's name for it.
  for (int i = 0; i < 3000; ++i) panel.Layers().NewLayer()->SetName("L" + std::to_string(i));
  ASSERT_EQ(panel.Layers().GetCount(), 3001);
  // Lookup by name finds the renamed layers: L0 is child 1, after Layer1.
  EXPECT_EQ(panel.Layers().ByName("L2999"), panel.Layers().GetChild(3000));
  EXPECT_EQ(panel.Layers().ByName("L0"), panel.Layers().GetChild(1));
  // Every new layer took the lowest free number before its rename: Layer2 each time.
  EXPECT_EQ(panel.Layers().NewLayer()->GetName(), "Layer2");
  TVexaLayer* last = panel.Layers().GetLayer(panel.Layers().GetCount() - 1);
  last->SetName("L17");  // taken: the rename is refused
  EXPECT_EQ(last->GetName(), "Layer2");
  // Once L17 is freed its name is free and the rename succeeds; no layer is called Layer2 any
  // more.
  panel.Layers().ByName("L17")->Free();
  last->SetName("L17");
  EXPECT_EQ(last->GetName(), "L17");
  EXPECT_EQ(panel.Layers().ByName("Layer2"), nullptr);
}

}  // namespace
}  // namespace pv::graphics
