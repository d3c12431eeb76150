/*
 * Records creating and destroying a control as undoable groups. The base group keeps the panel,
 * the control's ID, its parent's ID, its index and, when saved, the control's text in a memory
 * stream. RestoreControl loads that text back under the parent and returns the control to its
 * index. A creation saves only the control's place when recorded, and its text when undone, just
 * before the control is freed; a destruction saves both when recorded. Replay runs each undo or
 * redo only from the Idle state, and always returns the group to Idle.
 */
#include "actions/CreateDestroyGroups.h"

#include <algorithm>
#include <string>

#include "history/History.h"
#include "textformat/ObjectText.h"

namespace pv::graphics {

namespace {

// Creation and destruction groups do not nest.
bool CanRecordCreateDestroy(THistory& history, TVexaObject* source, int) {
  // Only a document control can be the source of these groups.
  if (!dynamic_cast<IDocControl*>(source)) return false;
  // Walks from the open group through its parents, so a create or destroy group anywhere above
  // blocks a new one.
  for (const THistoryGroup* g = history.OpenGroup(); g; g = g->Parent()) {
    if (InheritsFrom(g->ClassType(), TCreateDestroyHistoryGroup::ClassInfo)) return false;
  }
  return true;
}

}  // namespace

// The base entry gives no factory, so only the two classes below are ever made; the nesting check
// sits on this entry.
const THistoryActionClass TCreateDestroyHistoryGroup::ClassInfo{
    "TCreateDestroyHistoryGroup", &THistoryGroup::ClassInfo, nullptr, &CanRecordCreateDestroy};
const THistoryActionClass TControlCreateHistoryGroup::ClassInfo{
    "TControlCreateHistoryGroup", &TCreateDestroyHistoryGroup::ClassInfo,
    &CreateHistoryAction<TControlCreateHistoryGroup>, nullptr};
const THistoryActionClass TControlDestroyHistoryGroup::ClassInfo{
    "TControlDestroyHistoryGroup", &TCreateDestroyHistoryGroup::ClassInfo,
    &CreateHistoryAction<TControlDestroyHistoryGroup>, nullptr};

void TCreateDestroyHistoryGroup::BeginRecord(TVexaObject* source) {
  if (IDocControl* control = dynamic_cast<IDocControl*>(source)) SourceId = control->GetId();
  THistoryGroup::BeginRecord(source);
}

void TCreateDestroyHistoryGroup::SaveInfo(IDocControl& control) {
  panel_ = &control.Panel();
  SourceId = control.GetId();
  // 0 stands for no parent: RestoreControl then loads the control without one.
  parentId_ = control.Parent() ? control.Parent()->GetId() : 0;
  index_ = control.IndexInParent();
}

void TCreateDestroyHistoryGroup::SaveControl(IDocControl& control) {
  // The stream is cleared before reuse so that no earlier text is left behind the new save.
  if (stream_) {
    stream_->Clear();
  } else {
    stream_ = std::make_unique<TMemoryStream>();
  }
  TVexaFiler filer(*stream_);
  SaveObject(filer, control, {});
}

IDocControl* TCreateDestroyHistoryGroup::RestoreControl() {
  // Nothing saved yet or no panel gives nullptr, which the callers report as a failed replay.
  if (!stream_ || !panel_) return nullptr;
  stream_->Seek(0);
  TVexaFiler filer(*stream_);
  // The parent is looked up by ID because it may have been freed and made again since.
  IDocControl* parent = parentId_ != 0 ? panel_->FindControl(parentId_) : nullptr;
  std::string line;
  filer.ReadLine(line);
  IDocControl* control = LoadControl(filer, *panel_, parent, true, line);
  // The index is only restored when there is a parent and the loaded control actually ended up
  // under it.
  if (!control || !parent || index_ < 0 || control->Parent() != parent) return control;
  // The saved index may be beyond the children the parent has now.
  const int target = std::clamp(index_, 0, parent->ChildCount() - 1);
  const int present = control->IndexInParent();
  if (present != target) parent->MoveChild(present, target);
  return control;
}

void TCreateDestroyHistoryGroup::FreeControl(TVexaObject* source) {
  IDocControl* control = dynamic_cast<IDocControl*>(source);
  if (control && panel_) panel_->FreeControl(control);
}

template <class F>
void TCreateDestroyHistoryGroup::Replay(THistoryState state, F&& f) {
  // A replay called during another replay does nothing, and reports no failure.
  if (State() != THistoryState::Idle) return;
  // Its destructor puts the state back to Idle even if f throws.
  struct Back {
    TCreateDestroyHistoryGroup& group;
    ~Back() { group.SetState(THistoryState::Idle); }
  } back{*this};
  SetState(state);
  f();
}

void TControlCreateHistoryGroup::RecordAction(TVexaObject* source) {
  // Only the place is taken here; the text waits for undo, so anything set later in the same step
  // (bounds, properties) is kept.
  if (IDocControl* control = dynamic_cast<IDocControl*>(source)) SaveInfo(*control);
}

void TControlCreateHistoryGroup::UndoAction(TVexaObject* source) {
  Replay(THistoryState::Undoing, [&] {
    IDocControl* control = dynamic_cast<IDocControl*>(source);
    if (!control) {
      History().ReplayFailed();
      return;
    }
    // SaveAhead already holds fresh text; the flag is cleared so the next undo saves again.
    if (!savedAhead_) {
      SaveInfo(*control);
      SaveControl(*control);
    }
    savedAhead_ = false;
    FreeControl(control);
  });
}

void TControlCreateHistoryGroup::SaveAhead(IDocControl& control) {
  SaveInfo(control);
  SaveControl(control);
  savedAhead_ = true;
}

void TControlCreateHistoryGroup::RedoAction(TVexaObject*) {
  Replay(THistoryState::Redoing, [&] {
    // Redo loads the text the last undo saved.
    if (!RestoreControl()) History().ReplayFailed();
  });
}

void TControlDestroyHistoryGroup::RecordAction(TVexaObject* source) {
  IDocControl* control = dynamic_cast<IDocControl*>(source);
  if (!control) return;
  SaveInfo(*control);
  SaveControl(*control);
}

// What freeing the control did to others while it went (a connector let go of a member of a
// freed group, a group fitted to the members left) is recorded inside this step: it is put
// back once the control is back, last first, so that links find what they name.
void TControlDestroyHistoryGroup::UndoAction(TVexaObject* source) {
  Replay(THistoryState::Undoing, [&] {
    if (!RestoreControl()) History().ReplayFailed();
  });
  THistoryGroup::UndoAction(source);
}

void TControlDestroyHistoryGroup::RedoAction(TVexaObject* source) {
  // Redo frees the control first and then redoes the nested steps, the reverse of undo; they get
  // no source, because the control is gone.
  Replay(THistoryState::Redoing, [&] { FreeControl(source); });
  THistoryGroup::RedoAction(nullptr);
}

}  // namespace pv::graphics
