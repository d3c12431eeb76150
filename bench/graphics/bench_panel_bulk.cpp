// Whole-document edits of a panel with the history on, at 25,000, 50,000 and 100,000 boxes:
// pasting them all, deleting them all (selected, then deleted as one step), the undo and redo
// of each, and a load of the same document from a file to compare with. Each should grow
// linearly with the number of boxes, within a few times the load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "clipboard/MemoryClipboard.h"
#include "document/Schemes.h"
#include "panel/PanelHistory.h"
#include "panel/VexaGraphics.h"
#include "panel/VexaPanel.h"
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

}  // namespace

BENCHMARK_MAIN();
