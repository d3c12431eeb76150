/*
 * Stands in for the document panel. The constructor builds the schemes, layers and grid roots and
 * tells the history how to map an action to its source and back. Control IDs come from the pool
 * and are filed in byId_ under the control that holds them. Loads nest through BeginLoading and
 * EndLoading: ControlNotify queues each control created during a load, and only the outermost
 * EndLoading gives them IDs and calls their LoadEnding. LoadText loads through the text format,
 * then checks the new children against the clone limit and takes the load back when it is
 * exceeded.
 */
#include "document/testing/TestVexaPanel.h"

#include <algorithm>
#include <utility>

#include "actions/CreateDestroyGroups.h"
#include "actions/GroupActions.h"
#include "document/Clone.h"
#include "document/DocumentClasses.h"
#include "props/PropHistory.h"
#include "winmath/WinMath.h"

namespace pv::graphics::test {

using winmath::MulDiv;

TTestVexaPanel::TTestVexaPanel() {
  RegisterDocumentClasses();
  // The three roots have no parent, and AddParentless keeps them out of parentless_. ClearDocument
  // therefore never frees them, so the destructor frees them itself.
  schemes_ = TVexaControl::New<TVexaSchemes>(this, nullptr);
  layers_ = TVexaControl::New<TVexaLayers>(this, nullptr);
  grid_ = TVexaControl::New<TVexaGrid>(this, nullptr);
  // The schemes root starts at the panel's size (800000 by 600000), so a saved document carries
  // the same size that DocWidth and DocHeight report.
  schemes_->SetWidth(docWidth_);
  schemes_->SetHeight(docHeight_);
  // The panel history's mapping of actions to their sources: controls by ID, properties by
  // the control's ID and the property's name.
  history_.OnSetActionSource = [](THistory&, THistoryAction& a, TVexaObject* source) {
    if (auto* control = dynamic_cast<TVexaControl*>(source)) {
      a.SourceId = control->GetId();
    } else if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
      auto* control = prop->OwnerList() ? dynamic_cast<TVexaControl*>(prop->OwnerList()->Control()) : nullptr;
      a.SourceId = control ? control->GetId() : 0;
      a.SourceName = std::string(prop->Name());
    }
  };
  // A property history group resolves to no source, and an action with neither ID nor name
  // resolves to the panel itself. Any other action looks up its control by ID and then, when it
  // has a name, that control's property.
  history_.OnGetActionSource = [this](THistory&, THistoryAction& a, bool& found) -> TVexaObject* {
    if (&a.ClassType() == &TPropHistoryGroup::ClassInfo || (a.SourceId == 0 && a.SourceName.empty())) {
      found = true;
      return &a.ClassType() == &TPropHistoryGroup::ClassInfo ? nullptr : this;
    }
    TVexaControl* control = AsVexa(FindControl(a.SourceId));
    TVexaObject* source = control;
    if (control && !a.SourceName.empty()) source = control->Props().PropByName(a.SourceName);
    // Group/ungroup and create/destroy actions count as found even when their source no longer
    // exists. For them the null source is not treated as a failed lookup.
    found = source != nullptr || InheritsFrom(a.ClassType(), TGroupUngroupHistoryAction::ClassInfo) ||
            InheritsFrom(a.ClassType(), TCreateDestroyHistoryGroup::ClassInfo);
    return source;
  };
}

void TTestVexaPanel::SetDocWidth(int32_t w) {
  docWidth_ = w;
  schemes_->SetWidth(w);
}

void TTestVexaPanel::SetDocHeight(int32_t h) {
  docHeight_ = h;
  schemes_->SetHeight(h);
}

// The history goes inactive before anything is freed. ClearDocument empties the roots and frees
// the parentless controls before the roots themselves go.
TTestVexaPanel::~TTestVexaPanel() {
  history_.SetActive(false);
  ClearDocument();
  schemes_->Free();
  layers_->Free();
  grid_->Free();
}

// Returns nullptr when the class name is unregistered or its class has no creator. Otherwise the
// new control belongs to this panel, under the given parent.
IDocControl* TTestVexaPanel::CreateControl(std::string_view className, IDocControl* parent) {
  const TVexaControlClass* cls = FindControlClass(className);
  if (!cls || !cls->create) return nullptr;
  return cls->create(this, AsVexa(parent), nullptr);
}

// Consults only byId_. A control created during a load with ID 0 is not found until the outermost
// EndLoading gives it one.
IDocControl* TTestVexaPanel::FindControl(int32_t id) const {
  const auto found = byId_.find(static_cast<uint32_t>(id));
  return found == byId_.end() ? nullptr : found->second;
}

// Unlike FindControl, walks the layers root's children in order and returns the first one with
// that ID.
IDocControl* TTestVexaPanel::FindLayer(int32_t id) const {
  for (int i = 0; i < layers_->GetCount(); ++i) {
    if (layers_->GetChild(i)->GetId() == id) return layers_->GetChild(i);
  }
  return nullptr;
}

bool TTestVexaPanel::IsLayer(const IDocControl& c) const {
  return static_cast<const TVexaControl&>(c).InheritsFrom(TVexaLayer::ClassInfo);
}

bool TTestVexaPanel::IsScheme(const IDocControl& c) const {
  return static_cast<const TVexaControl&>(c).IsCustomScheme();
}

bool TTestVexaPanel::IsGroup(const IDocControl& c) const { return static_cast<const TVexaControl&>(c).IsGroup(); }

// The selection is emptied first so that it holds no pointer to a freed control. The loop ends
// only because each Free removes its control from parentless_ through RemoveParentless.
void TTestVexaPanel::ClearDocument() {
  selection_.clear();
  while (!parentless_.empty()) parentless_.back()->Free();
  activeScheme_ = nullptr;
  schemes_->ClearChildren();
  activeLayer_ = nullptr;
  layers_->ClearChildren();
}

// A fresh document has one layer, one scheme, and its schemes root named "Document".
void TTestVexaPanel::NewDocument() {
  ClearDocument();
  schemes_->SetName("Document");
  layers_->NewLayer();
  TVexaControl::New<TVexaScheme>(this, schemes_);
}

// Groups only the selected children of the first selected control's parent, in child order;
// selections under other parents stay where they are. The group is placed at the lowest member
// index. Example: with children A, B, C, D and B and D selected, index is 1. After the move the
// parent holds A, C and then the group, which MoveChild puts at 1, giving A, group(B, D), C.
IDocControl* TTestVexaPanel::GroupSelection(std::string_view groupClass) {
  if (selection_.empty()) return nullptr;
  TVexaControl* parent = AsVexa(selection_.front())->GetParent();
  if (!parent) return nullptr;
  std::vector<TVexaControl*> members;
  int index = parent->GetCount();
  for (int i = 0; i < parent->GetCount(); ++i) {
    TVexaControl* c = parent->GetChild(i);
    if (!IsControlSelected(*c)) continue;
    members.push_back(c);
    index = std::min(index, i);
  }
  TVexaControl* group = AsVexa(CreateControl(groupClass, nullptr));
  if (!group) return nullptr;
  // The group stands on the layer of the first member.
  group->SetLayerControl(members.front()->GetLayer());
  // Every control keeps its place on the page while it changes parent.
  const auto keepPlace = [](TVexaControl* newParent, TVexaControl* control) {
    const TRect r = control->GetDocRect();
    newParent->AddChild(control);
    control->SetDocRect(r);
  };
  for (TVexaControl* m : members) keepPlace(group, m);
  keepPlace(parent, group);
  parent->MoveChild(parent->IndexOf(group), index);
  selection_ = {group};
  return group;
}

// A group's children are moved out in order, starting at the group's old index, and index++ keeps
// their order. Example: X, G(a, b), Y, with G at 1, becomes X, a, G, Y and then X, a, b, G, Y
// before G is freed. The new selection holds only the moved children. Selected non-groups and
// groups without a parent drop out of it.
void TTestVexaPanel::UngroupSelection() {
  std::vector<TVexaControl*> groups;
  std::vector<IDocControl*> members;
  for (IDocControl* s : selection_) {
    TVexaControl* group = AsVexa(s);
    if (group->IsGroup() && group->GetParent()) groups.push_back(group);
  }
  for (TVexaControl* group : groups) {
    TVexaControl* parent = group->GetParent();
    int index = parent->IndexOf(group);
    while (group->GetCount() > 0) {
      TVexaControl* child = group->GetChild(0);
      members.push_back(child);
      const TRect r = child->GetDocRect();
      parent->AddChild(child);
      child->SetDocRect(r);
      parent->MoveChild(parent->IndexOf(child), index++);
    }
    group->Free();
  }
  selection_ = members;
}

// An EndLoading with no load open returns 0 rather than going negative. Inner ends only lower the
// depth.
int TTestVexaPanel::EndLoading() {
  if (loading_ == 0) return 0;
  if (loading_ == 1) {
    // The queue is taken out before any ID is handed out.
    const std::vector<TVexaControl*> loaded = std::exchange(loaded_, {});
    loadedSet_.clear();
    // Recording is off while the IDs are given, so they do not enter the history.
    history_.DisableRecording();
    for (TVexaControl* c : loaded) {
      const TCustomProp* id = c->Props().PropByName("ID");
      // A control whose ID property is read-only keeps ID 0. Passing 0 as the wanted ID makes the
      // pool generate one.
      if (c->GetID() == 0 && !(id && id->HasFlag(pfReadOnly))) c->SetID(AssignControlId(*c, 0));
    }
    history_.EnableRecording();
    // LoadEnding runs only after every loaded control has its ID, so links between them can
    // resolve.
    for (TVexaControl* c : loaded) c->LoadEnding();
  }
  return --loading_;
}

// An ID already filed under this control is kept as it is. Otherwise the old ID is released, and
// only if it is filed under this control.
uint32_t TTestVexaPanel::CheckControlId(TVexaControl& control, uint32_t oldId, uint32_t newId) {
  if (FindControl(static_cast<int32_t>(newId)) == &control) return newId;
  ReleaseControlId(control, oldId);
  // 0 is no ID: a load gives one at its end, as the real panel's does. Outside a load this panel
  // hands one out at once, standing in for the real panel's drop, which gives them there.
  if (newId == 0 && loading_ > 0) return 0;
  const uint32_t assigned = AssignControlId(control, newId);
  // When the wanted ID is taken, the pool hands out another, and the control's properties map the
  // wanted ID to it. Example: a pasted control asks for 5 while 5 is in use and receives, say, 12;
  // links that named 5 follow the 5→12 mapping.
  if (assigned != newId) control.Props().AddIdMapping(static_cast<int32_t>(newId), static_cast<int32_t>(assigned));
  return assigned;
}

uint32_t TTestVexaPanel::AssignControlId(TVexaControl& control, uint32_t wanted) {
  const auto id = static_cast<int32_t>(wanted);
  // A positive wanted ID is used when the pool can take it. Anything else, including 0 and
  // negatives, gets a generated one.
  const int32_t assigned = id > 0 && ids_.Use(id) ? id : ids_.Generate();
  byId_[static_cast<uint32_t>(assigned)] = &control;
  return static_cast<uint32_t>(assigned);
}

// Only an ID filed under this very control is released, so a stale ID cannot free another
// control's entry.
void TTestVexaPanel::ReleaseControlId(TVexaControl& control, uint32_t id) {
  const auto found = byId_.find(id);
  if (found == byId_.end() || found->second != &control) return;
  byId_.erase(found);
  ids_.Release(static_cast<int32_t>(id));
}

// The roots and the grid are never parentless. Adding the same control twice leaves one entry.
void TTestVexaPanel::AddParentless(TVexaControl& control) {
  if (control.InheritsFrom(TVexaSchemes::ClassInfo) || control.InheritsFrom(TVexaLayers::ClassInfo) ||
      control.InheritsFrom(TVexaGrid::ClassInfo)) {
    return;
  }
  if (std::find(parentless_.begin(), parentless_.end(), &control) == parentless_.end()) parentless_.push_back(&control);
}

void TTestVexaPanel::RemoveParentless(TVexaControl& control) { std::erase(parentless_, &control); }

// The order is layers, schemes, grid, then the parentless controls in the order they were added. A
// root not made yet is skipped.
std::vector<TVexaControl*> TTestVexaPanel::TopControls() const {
  std::vector<TVexaControl*> tops;
  for (TVexaControl* c : {static_cast<TVexaControl*>(layers_), static_cast<TVexaControl*>(schemes_),
                          static_cast<TVexaControl*>(grid_)}) {
    if (c) tops.push_back(c);
  }
  tops.insert(tops.end(), parentless_.begin(), parentless_.end());
  return tops;
}

bool TTestVexaPanel::IsControlSelected(const TVexaControl& control) const {
  return std::find(selection_.begin(), selection_.end(), &control) != selection_.end();
}

void TTestVexaPanel::SelectControl(TVexaControl& control, bool select) {
  const bool selected = IsControlSelected(control);
  if (select && !selected) selection_.push_back(&control);
  if (!select && selected) std::erase(selection_, &control);
}

// Every notification is recorded for the tests. During a load a created control is queued once,
// and a destroyed one leaves the queue, so EndLoading never reaches a freed control.
void TTestVexaPanel::ControlNotify(TVexaControl& control, TVexaNotify notify) {
  notifications.emplace_back(&control, notify);
  if (notify == TVexaNotify::fnCreated && loading_ > 0 && loadedSet_.insert(&control).second) loaded_.push_back(&control);
  if (notify == TVexaNotify::fnDestroyed && loadedSet_.erase(&control) > 0) std::erase(loaded_, &control);
}

// Document units scale by scale/100000. At scale 100, a left of 50000 becomes pixel 50, and 1000
// units make one pixel.
TRect TTestVexaPanel::DocToPixelRect(const TRect& r) const {
  return {MulDiv(r.left, scale, 100000), MulDiv(r.top, scale, 100000), MulDiv(r.right, scale, 100000),
          MulDiv(r.bottom, scale, 100000)};
}

TPoint TTestVexaPanel::DocToPixelPoint(TPoint p) const {
  return {MulDiv(p.x, scale, 100000), MulDiv(p.y, scale, 100000)};
}

// The inverse mapping: at scale 100, pixel 50 becomes 50000.
TPoint TTestVexaPanel::PixelToDocPoint(TPoint p) const {
  return {MulDiv(p.x, 100000, scale), MulDiv(p.y, 100000, scale)};
}

// The filer is flushed before the stream is read, so all of its buffered output is in the text.
std::string TTestVexaPanel::SaveText() {
  TMemoryStream stream;
  TVexaFiler filer(stream);
  SaveDocumentToFiler(filer, *this);
  filer.Flush();
  return stream.Text();
}

void TTestVexaPanel::LoadText(const std::string& text, TLoadMode mode) {
  TMemoryStream stream(text);
  TVexaFiler filer(stream);
  const bool paste = mode == TLoadMode::Clipboard;
  // A paste goes into the active scheme and a document into the schemes root. The paste case has
  // no parent when no scheme is active.
  TVexaControl* parent = paste ? activeScheme_ : schemes_;
  // The children present before a paste are left out of the clone check. For a document every
  // scheme is checked.
  const int kept = paste && parent ? parent->GetCount() : 0;
  LoadDocumentFromFiler(filer, *this, mode);
  // Refused as the real panel refuses it: a document leaves a new one, a paste nothing.
  if (!parent) return;
  std::vector<TVexaControl*> loaded;
  for (int i = kept; i < parent->GetCount(); ++i) loaded.push_back(parent->GetChild(i));
  try {
    RequireBoundedClones(loaded);
  } catch (const ECloneLimitError&) {
    if (!paste) {
      NewDocument();
    } else {
      while (parent->GetCount() > kept) parent->GetChild(parent->GetCount() - 1)->Free();
    }
    throw;
  }
}

}  // namespace pv::graphics::test
