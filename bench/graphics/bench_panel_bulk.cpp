// Whole-document edits of a panel with the history on, at 25,000, 50,000 and 100,000 boxes:
// pasting them all, deleting them all (selected, then deleted as one step), the undo and redo
// of each, and a load of the same document from a file to compare with; then the other edits
// of every box (select all, move, layer, grouping, order, a property), each one step with its
// undo and redo. Each should grow linearly with the number of boxes, within a few times the
// load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "actions/PanelGroups.h"
#include "clipboard/MemoryClipboard.h"
#include "document/Schemes.h"
#include "document/ServiceControls.h"
#include "panel/PanelHistory.h"
#include "panel/VexaGraphics.h"
#include "panel/VexaPanel.h"
#include "props/Prop.h"
#include "panelwindow/NullPanelWindow.h"
#include "shapes/VexaBox.h"

namespace {

using namespace pv::graphics;

// A panel recording its history, the document of count boxes on its first scheme.
struct Document {
  explicit Document(int count) : panel(window, true) {
    RegisterVexaGraphics();
    // Every step repaints its controls: a window that kept each rectangle would grow by them.
    window.keepInvalidated = false;
    panel.SetAutoNames(false);
    panel.SetClipboard(&clip);
    for (int i = 0; i < count; ++i) {
      TVexaControl* c = TVexaControl::New<TVexaBox>(&panel, Scheme(), panel.GetActiveLayer());
      c->SetDocRect({(i % 300) * 1000, (i / 300) * 1000, (i % 300) * 1000 + 800, (i / 300) * 1000 + 800});
    }
    panel.PanelHistory().SetActive(true);
  }
  TVexaControl* Scheme() const { return panel.Schemes().GetChild(0); }
  // Every step-th box from the first.
  void SelectAll(int step = 1) {
    panel.BeginSelectionUpdate(false);
    for (int i = 0; i < Scheme()->GetCount(); i += step) panel.Select(Scheme()->GetChild(i));
    panel.EndSelectionUpdate(false);
  }
  void Reselect(int step = 1) {
    panel.UnselectAll();
    SelectAll(step);
  }
  // One undo step of f on every selected control, in selection order (last first: reversed).
  void OnSelected(const THistoryActionClass& group, const std::function<void(TVexaControl&)>& f, bool reversed = false) {
    panel.PanelHistory().BeginPanelGroup(group);
    const int n = panel.SelectedCount();
    for (int i = 0; i < n; ++i) f(*panel.Selected(reversed ? n - 1 - i : i));
    panel.PanelHistory().EndPanelGroup(&group);
  }
  pv::clipboard::TMemoryClipboard clip;
  pv::panelwindow::TNullPanelWindow window{1280, 800};
  TVexaPanel panel;
};

// An empty document whose clipboard holds count boxes copied from another.
std::unique_ptr<Document> EmptyWithBoxesOnClipboard(int count) {
  auto target = std::make_unique<Document>(0);
  Document source(count);
  source.panel.SetClipboard(&target->clip);
  source.SelectAll();
  source.panel.CopyToClipboard();
  return target;
}

int Count(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Times one step, and puts the document back with the other outside the clock, over and over.
void Alternate(benchmark::State& state, int items, const std::function<void()>& timed,
               const std::function<void()>& untimed) {
  for (auto _ : state) {
    timed();
    state.PauseTiming();
    untimed();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}

// The undo, or (from the step undone) the redo, of what `step` did to the document.
void TimeUndoOrRedo(benchmark::State& state, Document& doc, int items, const std::function<void()>& step, bool redo) {
  step();
  TVexaPanelHistory& history = doc.panel.PanelHistory();
  const auto undo = [&] { history.Undo(); };
  const auto redoStep = [&] { history.Redo(); };
  if (redo) {
    undo();
    Alternate(state, items, redoStep, undo);
  } else {
    Alternate(state, items, undo, redoStep);
  }
}

void BM_PasteBoxes(benchmark::State& state) {
  auto doc = EmptyWithBoxesOnClipboard(Count(state));
  Alternate(state, Count(state), [&] { doc->panel.PasteFromClipboard(); }, [&] { doc->panel.PanelHistory().Undo(); });
}

void BM_UndoPasteBoxes(benchmark::State& state) {
  auto doc = EmptyWithBoxesOnClipboard(Count(state));
  TimeUndoOrRedo(state, *doc, Count(state), [&] { doc->panel.PasteFromClipboard(); }, false);
}

void BM_RedoPasteBoxes(benchmark::State& state) {
  auto doc = EmptyWithBoxesOnClipboard(Count(state));
  TimeUndoOrRedo(state, *doc, Count(state), [&] { doc->panel.PasteFromClipboard(); }, true);
}

// Every step-th box selected, then deleted as one step: all of them, or every other one (as
// a layer of a drawing is, its controls among the others').
void TimeDelete(benchmark::State& state, int step) {
  Document doc(Count(state));
  Alternate(
      state, Count(state) / step,
      [&] {
        doc.SelectAll(step);
        doc.panel.DeleteSelected();
      },
      [&] { doc.panel.PanelHistory().Undo(); });
}

void TimeUndoOrRedoDelete(benchmark::State& state, int step, bool redo) {
  Document doc(Count(state));
  TimeUndoOrRedo(
      state, doc, Count(state) / step,
      [&] {
        doc.SelectAll(step);
        doc.panel.DeleteSelected();
      },
      redo);
}

void BM_DeleteAllBoxes(benchmark::State& state) { TimeDelete(state, 1); }
void BM_UndoDeleteAllBoxes(benchmark::State& state) { TimeUndoOrRedoDelete(state, 1, false); }
void BM_RedoDeleteAllBoxes(benchmark::State& state) { TimeUndoOrRedoDelete(state, 1, true); }
void BM_DeleteEveryOtherBox(benchmark::State& state) { TimeDelete(state, 2); }
void BM_UndoDeleteEveryOtherBox(benchmark::State& state) { TimeUndoOrRedoDelete(state, 2, false); }
void BM_RedoDeleteEveryOtherBox(benchmark::State& state) { TimeUndoOrRedoDelete(state, 2, true); }

// An edit of every selected box as one step (kind 0), its undo (1) or its redo (2); the
// selection is put back outside the clock before each step, by reselect (default: all boxes).
enum TKind { kStep, kUndo, kRedo };
void TimeOnAll(benchmark::State& state, TKind kind, const std::function<void(Document&)>& step,
               const std::function<void(Document&)>& setup = {}, const std::function<void(Document&)>& reselect = {}) {
  Document doc(Count(state));
  if (setup) setup(doc);
  const auto select = [&] {
    if (reselect) {
      reselect(doc);
    } else if (doc.panel.SelectedCount() != doc.Scheme()->GetCount()) {
      doc.Reselect();
    }
  };
  select();
  if (kind == kStep) {
    Alternate(state, Count(state), [&] { step(doc); }, [&] {
      doc.panel.PanelHistory().Undo();
      select();
    });
  } else {
    TimeUndoOrRedo(state, doc, Count(state), [&] { step(doc); }, kind == kRedo);
  }
}

void Move(Document& doc) { doc.panel.MoveSelection(1000, 0); }
void BM_MoveAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, Move); }
void BM_UndoMoveAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, Move); }
void BM_RedoMoveAllBoxes(benchmark::State& state) { TimeOnAll(state, kRedo, Move); }

// Every box onto a second layer, by SetLayer or by the Layer property.
void AddLayer(Document& doc) { doc.panel.Layers().NewLayer()->SetName("Second"); }
TVexaControl* SecondLayer(Document& doc) { return doc.panel.Layers().GetChild(doc.panel.Layers().GetCount() - 1); }
void SetLayer(Document& doc) {
  TVexaControl* layer = SecondLayer(doc);
  doc.OnSelected(TPanelPropsHistoryGroup::ClassInfo, [&](TVexaControl& c) { c.SetLayer(layer); });
}
void SetLayerProp(Document& doc) {
  doc.OnSelected(TPanelPropsHistoryGroup::ClassInfo,
                 [&](TVexaControl& c) { c.Props().PropByName("Layer")->SetDisplayValue("Second"); });
}
void BM_SetLayerAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, SetLayer, AddLayer); }
void BM_UndoSetLayerAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, SetLayer, AddLayer); }
void BM_RedoSetLayerAllBoxes(benchmark::State& state) { TimeOnAll(state, kRedo, SetLayer, AddLayer); }
void BM_LayerPropAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, SetLayerProp, AddLayer); }
void BM_UndoLayerPropAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, SetLayerProp, AddLayer); }

// A property of every box.
void SetTag(Document& doc) {
  doc.OnSelected(TPanelPropsHistoryGroup::ClassInfo, [](TVexaControl& c) { c.Props().PropByName("Tag")->SetDisplayValue("7"); });
}
void BM_SetPropAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, SetTag); }
void BM_UndoSetPropAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, SetTag); }
void BM_RedoSetPropAllBoxes(benchmark::State& state) { TimeOnAll(state, kRedo, SetTag); }

// Every box into one group, and that group dissolved.
void Group(Document& doc) { doc.panel.GroupSelection("TVexaGroup"); }
void GroupAll(Document& doc) {
  doc.SelectAll();
  Group(doc);
}
void SelectGroup(Document& doc) {
  doc.panel.UnselectAll();
  doc.panel.Select(doc.Scheme()->GetChild(0));
}
void Ungroup(Document& doc) { doc.panel.UngroupSelection(); }
void BM_GroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, Group); }
void BM_UndoGroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, Group); }
void BM_RedoGroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kRedo, Group); }
void BM_UngroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kStep, Ungroup, GroupAll, SelectGroup); }
void BM_UndoUngroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kUndo, Ungroup, GroupAll, SelectGroup); }
void BM_RedoUngroupAllBoxes(benchmark::State& state) { TimeOnAll(state, kRedo, Ungroup, GroupAll, SelectGroup); }

// Every other box brought to the front (their order kept), or sent to the back.
void SelectEveryOther(Document& doc) { doc.Reselect(2); }
void ToFront(Document& doc) {
  doc.OnSelected(TPanelOrderHistoryGroup::ClassInfo, [&](TVexaControl& c) {
    doc.Scheme()->MoveChild(c.IndexInParent(), doc.Scheme()->GetCount() - 1);
  });
}
void ToBack(Document& doc) {
  doc.OnSelected(TPanelOrderHistoryGroup::ClassInfo, [&](TVexaControl& c) { doc.Scheme()->MoveChild(c.IndexInParent(), 0); },
                 true);
}
void BM_ToFrontEveryOtherBox(benchmark::State& state) { TimeOnAll(state, kStep, ToFront, {}, SelectEveryOther); }
void BM_UndoToFrontEveryOtherBox(benchmark::State& state) { TimeOnAll(state, kUndo, ToFront, {}, SelectEveryOther); }
void BM_RedoToFrontEveryOtherBox(benchmark::State& state) { TimeOnAll(state, kRedo, ToFront, {}, SelectEveryOther); }
void BM_ToBackEveryOtherBox(benchmark::State& state) { TimeOnAll(state, kStep, ToBack, {}, SelectEveryOther); }
void BM_UndoToBackEveryOtherBox(benchmark::State& state) { TimeOnAll(state, kUndo, ToBack, {}, SelectEveryOther); }

// Every box selected, from none.
void BM_SelectAllBoxes(benchmark::State& state) {
  Document doc(Count(state));
  Alternate(state, Count(state), [&] { doc.SelectAll(); }, [&] { doc.panel.UnselectAll(); });
}

// The same document read from a file: what the edits above are held against.
void BM_LoadBoxes(benchmark::State& state) {
  const std::string path = "/tmp/bench_panel_bulk_" + std::to_string(::getpid()) + ".tgd";
  Document(Count(state)).panel.SaveDocumentToFile(path);
  Document doc(0);
  for (auto _ : state) doc.panel.LoadDocumentFromFile(path);
  ::unlink(path.c_str());
  state.SetItemsProcessed(state.iterations() * Count(state));
}

#define PV_BULK_SIZES(bm) BENCHMARK(bm)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
PV_BULK_SIZES(BM_PasteBoxes);
PV_BULK_SIZES(BM_UndoPasteBoxes);
PV_BULK_SIZES(BM_RedoPasteBoxes);
PV_BULK_SIZES(BM_DeleteAllBoxes);
PV_BULK_SIZES(BM_UndoDeleteAllBoxes);
PV_BULK_SIZES(BM_RedoDeleteAllBoxes);
PV_BULK_SIZES(BM_DeleteEveryOtherBox);
PV_BULK_SIZES(BM_UndoDeleteEveryOtherBox);
PV_BULK_SIZES(BM_RedoDeleteEveryOtherBox);
PV_BULK_SIZES(BM_LoadBoxes);
PV_BULK_SIZES(BM_SelectAllBoxes);
PV_BULK_SIZES(BM_MoveAllBoxes);
PV_BULK_SIZES(BM_UndoMoveAllBoxes);
PV_BULK_SIZES(BM_RedoMoveAllBoxes);
PV_BULK_SIZES(BM_SetLayerAllBoxes);
PV_BULK_SIZES(BM_UndoSetLayerAllBoxes);
PV_BULK_SIZES(BM_RedoSetLayerAllBoxes);
PV_BULK_SIZES(BM_LayerPropAllBoxes);
PV_BULK_SIZES(BM_UndoLayerPropAllBoxes);
PV_BULK_SIZES(BM_SetPropAllBoxes);
PV_BULK_SIZES(BM_UndoSetPropAllBoxes);
PV_BULK_SIZES(BM_RedoSetPropAllBoxes);
PV_BULK_SIZES(BM_GroupAllBoxes);
PV_BULK_SIZES(BM_UndoGroupAllBoxes);
PV_BULK_SIZES(BM_RedoGroupAllBoxes);
PV_BULK_SIZES(BM_UngroupAllBoxes);
PV_BULK_SIZES(BM_UndoUngroupAllBoxes);
PV_BULK_SIZES(BM_RedoUngroupAllBoxes);
PV_BULK_SIZES(BM_ToFrontEveryOtherBox);
PV_BULK_SIZES(BM_UndoToFrontEveryOtherBox);
PV_BULK_SIZES(BM_RedoToFrontEveryOtherBox);
PV_BULK_SIZES(BM_ToBackEveryOtherBox);
PV_BULK_SIZES(BM_UndoToBackEveryOtherBox);

}  // namespace

BENCHMARK_MAIN();
