/*
 * Records making and dissolving a group so that either one can be undone. RecordAction takes the
 * group's class, name, ID, parent, index, layer and rectangle, its members' IDs, and the layer and
 * rectangle of every control inside it, plus its own properties as text. Regroup builds a new
 * group from the members still found by ID and restores all of these. Reungroup dissolves the
 * group found by SourceId and returns its members to their recorded places and layers. The layers
 * the controls had out of the group are taken on the first Regroup.
 */
#include "actions/GroupActions.h"

#include <algorithm>

#include "base/Geometry.h"
#include "base/VexaFiler.h"
#include "props/PropList.h"
#include "props/PropRefList.h"
#include "textformat/ObjectText.h"

namespace pv::graphics {

namespace {

// Only a control the panel counts as a group can be recorded.
bool CanRecordGroup(THistory&, TVexaObject* source, int) {
  const IDocControl* control = AsControl(source);
  return control && control->Panel().IsGroup(*control);
}

}  // namespace

const THistoryActionClass TGroupUngroupHistoryAction::ClassInfo{
    "TGroupUngroupHistoryAction", &TIdHistoryAction::ClassInfo, nullptr, &CanRecordGroup};
const THistoryActionClass TControlGroupHistoryAction::ClassInfo{
    "TControlGroupHistoryAction", &TGroupUngroupHistoryAction::ClassInfo,
    &CreateHistoryAction<TControlGroupHistoryAction>, nullptr};
const THistoryActionClass TControlUngroupHistoryAction::ClassInfo{
    "TControlUngroupHistoryAction", &TGroupUngroupHistoryAction::ClassInfo,
    &CreateHistoryAction<TControlUngroupHistoryAction>, nullptr};

void TGroupUngroupHistoryAction::RecordAction(TVexaObject* source) {
  IDocControl* group = AsControl(source);
  // Outside recording, a call changes nothing.
  if (!group || State() != THistoryState::Recording) return;
  panel_ = &group->Panel();
  groupClass_ = group->ClassName();
  groupName_ = group->GetName();
  SourceId = group->GetId();
  IDocControl* parent = group->Parent();
  parentId_ = parent ? parent->GetId() : 0;
  index_ = group->IndexInParent();
  IDocControl* groupLayer = group->Layer();
  layerId_ = groupLayer ? groupLayer->GetId() : 0;
  rect_ = group->GetWideDocRect();
  members_.clear();
  // Only direct children are members; deeper controls are covered by the walk below.
  for (int i = 0; i < group->ChildCount(); ++i) members_.push_back(group->Child(i)->GetId());
  layersGrouped_.clear();
  rectsInside_.clear();
  // The lambda recurses by taking itself; the order is depth first, parents before their contents.
  const auto walk = [&](auto& self, const IDocControl& parent) -> void {
    for (int i = 0; i < parent.ChildCount(); ++i) {
      const IDocControl* c = parent.Child(i);
      const IDocControl* layer = c->Layer();
      layersGrouped_.emplace_back(c->GetId(), layer ? layer->GetId() : 0);
      rectsInside_.emplace_back(c->GetId(), c->GetWideDocRect());
      self(self, *c);
    }
  };
  walk(walk, *group);
  layersUngrouped_.clear();
  // The layers out of the group stay unknown until the first Regroup captures them.
  ungroupedKnown_ = false;
  groupProps_ = std::make_unique<TMemoryStream>();
  TVexaFiler filer(*groupProps_);
  group->Props().SaveToFiler(filer, "");
  // Flushed so the stream holds all the text before it is read back.
  filer.Flush();
}

void TGroupUngroupHistoryAction::RestoreGroupProps(IDocControl& group) {
  if (!groupProps_) return;
  groupProps_->Seek(0);
  TVexaFiler filer(*groupProps_);
  // Finish is reached only on success; after an exception the scope ends without it.
  TLoadingScope loading(*panel_);
  TPropList& props = group.Props();
  TPropRefList* previous = props.RefList();
  // Property references resolve against the panel's list while loading; the previous list is
  // restored on both paths.
  props.SetRefList(&panel_->RefList());
  try {
    std::string line;
    for (;;) {
      const bool ended = filer.ReadLine(line);
      // A last line without an ending is still loaded; only a failed read with nothing read ends
      // the loop.
      if (!ended && line.empty()) break;
      props.LoadProp(filer, line);
    }
  } catch (...) {
    props.SetRefList(previous);
    throw;
  }
  props.SetRefList(previous);
  loading.Finish();
}

void TGroupUngroupHistoryAction::RestoreMemberPlaces() {
  // A copy, so places_ stays whole for later replays.
  std::vector<std::pair<int32_t, int>> places = places_;
  // In rising order of index, each member goes back exactly where it stood.
  std::sort(places.begin(), places.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
  for (const auto& [id, index] : places) {
    IDocControl* member = panel_->FindControl(id);
    IDocControl* parent = member ? member->Parent() : nullptr;
    // A member that is gone, or that has no parent, is skipped.
    if (!parent) continue;
    const int from = member->IndexInParent();
    const int to = std::clamp(index, 0, parent->ChildCount() - 1);
    if (from != to) parent->MoveChild(from, to);
  }
}

void TGroupUngroupHistoryAction::Regroup() {
  if (!panel_) return;
  // Taken before this regrouping changes them, so these are the layers the controls had out of the
  // group.
  if (!ungroupedKnown_) {
    layersUngrouped_ = CurrentLayers();
    ungroupedKnown_ = true;
  }
  std::vector<IDocControl*> members;
  for (int32_t id : members_) {
    if (IDocControl* member = panel_->FindControl(id)) members.push_back(member);
  }
  IDocControl* parent = parentId_ != 0 ? panel_->FindControl(parentId_) : nullptr;
  // Without the recorded parent, the first member found supplies one.
  if (!parent && !members.empty()) parent = members.front()->Parent();
  if (!parent) return;
  IDocControl* layer = layerId_ != 0 ? panel_->FindLayer(layerId_) : nullptr;
  IDocControl* group = panel_->RegroupControls(groupClass_, *parent, layer, members, rect_);
  if (!group) return;
  // The remembered ID goes through the panel's ID check: another control may hold it now.
  panel_->SetControlId(*group, SourceId);
  if (group->GetName() != groupName_) group->SetName(groupName_);
  RestoreGroupProps(*group);
  RestoreRectsInside(*group);
  // The ID check may have given a different ID; keeping it lets Reungroup find this group.
  SourceId = group->GetId();
  RestoreGroupPlace(*group, *parent);
  RestoreLayers(layersGrouped_);
}

// Only a member that stands where its recorded rectangle stops at the end of the range moves:
// anywhere else, the member's place is what the steps around this one gave it.
void TGroupUngroupHistoryAction::RestoreRectsInside(const IDocControl& group) {
  // True only for controls strictly below the group.
  const auto inside = [&group](const IDocControl& c) {
    for (const IDocControl* p = c.Parent(); p; p = p->Parent()) {
      if (p == &group) return true;
    }
    return false;
  };
  for (const auto& [id, recorded] : rectsInside_) {
    IDocControl* c = panel_->FindControl(id);
    if (!c || !inside(*c)) continue;
    const TWideRect now = c->GetWideDocRect();
    if (now != recorded && HeldRect(now) == HeldRect(recorded)) c->RestoreDocRect(recorded);
  }
}

void TGroupUngroupHistoryAction::RestoreGroupPlace(IDocControl& group, IDocControl& parent) {
  // Skipped when no index was recorded, or when the group did not land under this parent.
  if (index_ < 0 || group.Parent() != &parent) return;
  const int from = group.IndexInParent();
  const int to = std::clamp(index_, 0, parent.ChildCount() - 1);
  if (from != to) parent.MoveChild(from, to);
}

TGroupUngroupHistoryAction::TLayers TGroupUngroupHistoryAction::CurrentLayers() const {
  TLayers layers;
  for (const auto& [id, grouped] : layersGrouped_) {
    const IDocControl* control = panel_->FindControl(id);
    const IDocControl* layer = control ? control->Layer() : nullptr;
    // A control that is gone is listed with layer 0.
    layers.emplace_back(id, layer ? layer->GetId() : 0);
  }
  return layers;
}

// Each control by itself: while the history replays, a control's layer does not pass on to
// what it holds. No layer is given back as none; a layer that is gone leaves the control as
// it is.
void TGroupUngroupHistoryAction::RestoreLayers(const TLayers& layers) {
  for (const auto& [id, layerId] : layers) {
    IDocControl* control = panel_->FindControl(id);
    IDocControl* layer = layerId ? panel_->FindLayer(layerId) : nullptr;
    // A control that is gone, or a recorded layer that is gone, leaves that control as it is.
    if (!control || (layerId != 0 && !layer)) continue;
    if (control->Layer() != layer) control->SetLayer(layer);
  }
}

void TGroupUngroupHistoryAction::Reungroup() {
  if (!panel_) return;
  // SourceId follows the ID that Regroup last set.
  IDocControl* group = panel_->FindControl(SourceId);
  if (!group) return;
  panel_->UngroupControl(*group);
  RestoreMemberPlaces();
  // The out-of-group layers are restored only once a Regroup has captured them.
  if (ungroupedKnown_) RestoreLayers(layersUngrouped_);
}

}  // namespace pv::graphics
