// The children of a control: adding (also from another panel), taking out, deleting, moving,
// the layer handed down, and searches.

#include <algorithm>
#include <iterator>
#include <vector>
#include <optional>

#include "actions/CreateDestroyGroups.h"
#include "actions/PanelGroups.h"
#include "controls/LinkProps.h"
#include "controls/RefProps.h"
#include "controls/VexaControl.h"
#include "controls/VexaPanel.h"
#include "history/History.h"

namespace pv::graphics {

namespace {

// A link between the moving subtree and the rest of its panel ends with the move: the other
// panel does not hold what it names. So does a reference from those that stay to a scheme
// that moves (those that move follow theirs once they arrive). Ended while the old panel
// records the move, so that its undo links them again.
void ReleaseLinksAcross(IVexaPanel& panel, TVexaControl& moved) {
  const auto inside = [&](const TVexaControl* c) { return c == &moved || moved.IsAncestorOf(c); };
  std::vector<TLinkProp*> cut;
  std::vector<TSchemeRefProp*> references;
  panel.ForEachControl([&](TVexaControl& c) {
    const bool from = inside(&c);
    if (!from && c.GetReference() && inside(c.GetReference())) references.push_back(&c.ReferenceProp());
    TLinkProp* ends[2] = {nullptr, nullptr};
    c.GetLinkProps(ends[0], ends[1]);
    std::vector<TLinkProp*> links(std::begin(ends), std::end(ends));
    for (int p = 0; p < c.Props().Count(); ++p) links.push_back(dynamic_cast<TLinkProp*>(c.Props().PropByIndex(p)));
    for (TLinkProp* link : links) {
      if (link && link->LinkedControl() && inside(link->LinkedControl()) != from &&
          std::find(cut.begin(), cut.end(), link) == cut.end()) {
        cut.push_back(link);
      }
    }
  });
  const TLinksLeaving leaving;
  for (TLinkProp* link : cut) link->SetLinkedControl(nullptr);
  for (TSchemeRefProp* reference : references) reference->SetScheme(nullptr);
}

// The moved subtree's scheme references, once it stands in its new panel: each takes that
// panel's scheme of the same name, unless it names a scheme that moved along.
void FollowSchemeRefsToPanel(TVexaControl& moved) {
  const auto inside = [&](const TVexaControl* c) { return c == &moved || moved.IsAncestorOf(c); };
  const auto follow = [&](auto& self, TVexaControl& c) -> void {
    c.ReferenceProp().FollowToPanel(inside);
    for (int i = 0; i < c.GetCount(); ++i) self(self, *c.GetChild(i));
  };
  follow(follow, moved);
}

}  // namespace

// --- children

int TVexaControl::IndexOf(const TVexaControl* control) const {
  // Compares pointers only (a caller may ask about a control that is gone). From the back: the children a load appends and a teardown takes are the last ones.
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i] == control) return static_cast<int>(i);
  }
  return -1;
}

int TVexaControl::IndexInParent() const { return parent_ ? parent_->ChildIndex(*this) : -1; }

int TVexaControl::ChildIndex(const TVexaControl& child) const {
  const size_t kept = child.indexInParent_;
  if (kept < children_.size() && children_[kept] == &child) return static_cast<int>(kept);
  // The child is not where it was numbered, so it stands beyond the children numbered right.
  for (uint32_t i = indexedChildren_; i < children_.size(); ++i) {
    children_[i]->indexInParent_ = i;
    indexedChildren_ = i + 1;
    if (children_[i] == &child) return static_cast<int>(i);
  }
  return -1;
}

TVexaControl* TVexaControl::FindChildByName(const std::string& name) const {
  for (TVexaControl* child : children_) {
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

TVexaControl* TVexaControl::FindByID(uint32_t id) {
  if (id == 0) return nullptr;
  TPassControlRec pass;
  for (TVexaControl* c = pass.PassFirst(this); c; c = pass.PassNext()) {
    if (c->GetID() == id) return c;
  }
  return nullptr;
}

bool TVexaControl::IsAncestorOf(const TVexaControl* control) const {
  for (const TVexaControl* p = control ? control->parent_ : nullptr; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

int TVexaControl::AddChild(TVexaControl* control) {
  // A control can't hold itself or an ancestor: every walk of the tree would never end.
  if (!control || control == this || control->IsAncestorOf(this)) return -1;
  if (control->parent_ == this) return IndexOf(control);
  const bool changesPanel = control->owner_ != owner_;
  // Between panels the old one records a destruction and this one a creation, with nothing
  // recorded here while the control settles in.
  IVexaPanel* oldPanel = changesPanel ? control->owner_ : nullptr;
  // One step in the old panel: what the control hands over to those that stay, then its
  // destruction.
  std::optional<THistoryRecording> leaving;
  if (oldPanel) {
    leaving.emplace(oldPanel->History(), TPanelDestroyControlsHistoryGroup::ClassInfo, oldPanel);
    control->HandOverBeforeLeaving();
  }
  const bool destroyGroup =
      oldPanel && oldPanel->History().BeginAction(TControlDestroyHistoryGroup::ClassInfo, control) != nullptr;
  if (oldPanel) ReleaseLinksAcross(*oldPanel, *control);
  if (!changesPanel) RecordOrder(*control);
  if (changesPanel && owner_) owner_->History().DisableRecording();
  control->state_ |= csReparenting;
  TVexaControl* oldParent = control->parent_;
  if (oldParent) oldParent->ExtractChild(control);
  if (control->owner_) control->owner_->RemoveParentless(*control);
  if (changesPanel) {
    control->ChangePanel(owner_);
    FollowSchemeRefsToPanel(*control);
  }
  children_.push_back(control);
  control->indexInParent_ = static_cast<uint32_t>(children_.size() - 1);
  control->parent_ = this;
  control->state_ &= static_cast<uint8_t>(~csReparenting);
  // The group left behind fits itself to the children it kept only now: a connector linked to
  // it reroutes with its rectangle taken where it now stands. Taken while the control hung
  // between the two, the rectangle was undone inside the new parent before the control went
  // back, and it came back shifted by the new parent's place.
  if (oldParent && oldParent->RefitsAfterRemoval()) oldParent->RefitToChildren();
  if (destroyGroup) oldPanel->History().EndAction();
  if (leaving) leaving->End();
  // A control that arrives without a layer (from another panel, or back from one) takes the
  // parent's, or in a scheme the active one: a control on no layer is neither drawn nor saved.
  TVexaControl* layer = layer_;
  if (!layer && !control->layer_ && owner_ && !control->HasState(csCreating) && !owner_->IsLoading() &&
      !HistoryReplays() && (IsCustomScheme() || GetScheme())) {
    layer = owner_->GetActiveLayer();
  }
  if (layer && control->layer_ != layer) {
    control->SetLayerControl(layer);
  } else {
    control->Invalidate();
  }
  if (changesPanel && owner_) {
    owner_->History().EnableRecording();
    if (owner_->History().BeginAction(TControlCreateHistoryGroup::ClassInfo, control)) owner_->History().EndAction();
  }
  control->Notify(TVexaNotify::fnParent);
  Notify(TVexaNotify::fnOrder);
  return static_cast<int>(children_.size()) - 1;
}

void TVexaControl::MoveToPanel(IVexaPanel* panel) {
  if (panel == owner_) return;
  // As AddChild between panels: one step in the old panel (what the control hands over, then
  // its destruction), a creation in the new one, nothing recorded there while it settles in.
  IVexaPanel* oldPanel = owner_;
  std::optional<THistoryRecording> leaving;
  if (oldPanel) {
    leaving.emplace(oldPanel->History(), TPanelDestroyControlsHistoryGroup::ClassInfo, oldPanel);
    HandOverBeforeLeaving();
  }
  const bool destroyGroup =
      oldPanel && oldPanel->History().BeginAction(TControlDestroyHistoryGroup::ClassInfo, this) != nullptr;
  if (oldPanel) ReleaseLinksAcross(*oldPanel, *this);
  if (panel) panel->History().DisableRecording();
  if (parent_) parent_->ExtractChild(this);
  if (owner_) owner_->RemoveParentless(*this);
  ChangePanel(panel);
  FollowSchemeRefsToPanel(*this);
  if (owner_) owner_->AddParentless(*this);
  if (destroyGroup) oldPanel->History().EndAction();
  if (leaving) leaving->End();
  if (panel) {
    panel->History().EnableRecording();
    if (panel->History().BeginAction(TControlCreateHistoryGroup::ClassInfo, this)) panel->History().EndAction();
  }
}

void TVexaControl::ChangePanel(IVexaPanel* panel) {
  if (panel == owner_) return;
  if (owner_) {
    owner_->UnfileControlName(*this);
    LeavePanel();
    owner_->SelectControl(*this, false);
    owner_->ReleaseControlId(*this, GetID());
    props_.SetHistory(nullptr);
  }
  owner_ = panel;
  if (owner_) {
    const uint32_t id = owner_->AssignControlId(*this, GetID());
    if (id != GetID()) {
      checkingId_ = true;
      id_->SetValue(id);
      checkingId_ = false;
      // Those that name the control by ID (a clone its source, a connector its end) moved
      // along with it: they name it by the new one.
      if (GetID() == id) Notify(TVexaNotify::fnID);
    }
    // A control whose ID can't change (a drag group carries none) does not take the one given
    // out: the panel would hold that ID for it, and find it by that ID after it is freed.
    if (id != GetID()) owner_->ReleaseControlId(*this, id);
    props_.SetHistory(&owner_->History());
    owner_->FileControlName(*this);
  }
  layer_ = nullptr;
  for (TVexaControl* child : children_) child->ChangePanel(panel);
}

void TVexaControl::DeleteChild(int index) {
  if (index < 0 || index >= GetCount()) return;
  TVexaControl* child = children_[static_cast<size_t>(index)];
  if (!child->HasState(csDestroying) && !HasState(csExtracting)) {
    child->Free();  // its teardown takes it out of the list
    return;
  }
  child->parent_ = nullptr;
  if (owner_ && !child->HasState(csDestroying)) owner_->AddParentless(*child);
  if (owner_) owner_->SelectControl(*child, false);
  children_.erase(static_cast<size_t>(index));
  ChildrenShiftedFrom(index);
  // A group fits itself to the children it has left; one that a control leaves for another
  // parent does so once the control has arrived there.
  if (child->HasState(csReparenting)) return;
  if (RefitsAfterRemoval()) RefitToChildren();
  child->Notify(TVexaNotify::fnParent);
  Notify(TVexaNotify::fnOrder);
}

bool TVexaControl::RefitsAfterRemoval() const {
  return !HasState(csDestroying) && !InTransformation() && !(owner_ && owner_->IsLoading());
}

void TVexaControl::RemoveChild(TVexaControl* control) {
  const int index = IndexOf(control);
  if (index >= 0) DeleteChild(index);
}

void TVexaControl::ExtractChild(TVexaControl* control) {
  const int index = control && control->parent_ == this ? ChildIndex(*control) : IndexOf(control);
  if (index < 0) return;
  state_ |= csExtracting;
  if (owner_) owner_->SelectControl(*control, false);
  control->Invalidate();
  // Through the virtual delete, so that the roots keep their active layer and scheme.
  DeleteChild(index);
  state_ &= static_cast<uint8_t>(~csExtracting);
  if (control->parent_ != this && !control->HasState(csReparenting)) {
    control->parent_ = nullptr;
    control->layer_ = nullptr;
  }
}

void TVexaControl::ClearChildren() {
  for (int i = GetCount() - 1; i >= 0; --i) {
    if (i < GetCount()) DeleteChild(i);
  }
}

void TVexaControl::MoveChild(int from, int to) {
  if (from == to || from < 0 || from >= GetCount() || to < 0 || to >= GetCount()) return;
  TVexaControl* child = children_[static_cast<size_t>(from)];
  RecordOrder(*child);
  children_.erase(static_cast<size_t>(from));
  children_.insert(static_cast<size_t>(to), child);
  ChildrenShiftedFrom(std::min(from, to));
  child->indexInParent_ = static_cast<uint32_t>(to);
  child->Invalidate();
  Notify(TVexaNotify::fnOrder);
}

void TVexaControl::SetParent(IDocControl* parent) {
  // Joining or leaving a parent changes the control's place in it and a group's rectangle: a
  // control on a locked layer stays where it is, and so does one whose old or new group lies
  // on one. Undo and redo put back what they recorded, whatever the locks.
  const auto lockedGroup = [](const TVexaControl* group) { return group && group->IsGroup() && group->OnLockedLayer(); };
  if (!HistoryReplays() && !(owner_ && owner_->IsLoading()) &&
      (OnLockedLayer() || lockedGroup(parent_) || lockedGroup(AsVexa(parent)))) {
    return;
  }
  if (parent) {
    AsVexa(parent)->AddChild(this);
  } else if (parent_) {
    parent_->ExtractChild(this);
  }
}

void TVexaControl::TakeOffLeavingLayer(TVexaControl& control, TVexaControl* layer) {
  control.layerLeaving_ = true;
  try {
    control.SetLayerControl(layer);
  } catch (...) {
    control.layerLeaving_ = false;
    throw;
  }
  control.layerLeaving_ = false;
}

void TVexaControl::SetLayer(IDocControl* layer) { SetLayerControl(AsVexa(layer)); }

void TVexaControl::SetLayerControl(TVexaControl* layer) {
  if (layer == layer_ || !owner_) return;
  if (layer && layer->owner_ != owner_) return;
  if (props_.IsReadOnly(*layerProp_)) return;
  layerProp_->DoBeforeChanged();
  layer_ = layer;
  layerProp_->DoChanged();
  if (!IsSelectable() && IsSelected()) SetSelected(false);
  // While a load resolves its references, children keep the layers they were stored with,
  // none included (theirs are resolved before their parent's). Undo and redo give each child
  // the layer its own step recorded: a child on a layer of its own would lose it here.
  if (!props_.IsResolving() && !HistoryReplays()) {
    for (TVexaControl* child : children_) child->SetLayerControl(layer);
  }
  Invalidate();
}

}  // namespace pv::graphics
