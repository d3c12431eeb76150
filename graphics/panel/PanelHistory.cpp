/*
 * Adapts the generic undo history to one panel by overriding its hooks. When an action is
 * recorded, SetActionSource stores the control's ID and, for a property, the property's name; when
 * it is replayed, GetActionSource looks the control and property up again by those values.
 * GetActionSource also remembers the action in replayed_, which ControlIdChanged may patch and
 * which Undo and Redo clear. IsRecordable filters steps out, IsSame and SourceIdentity decide
 * which steps count as the same, and GetActionCaption names each one.
 */
#include "panel/PanelHistory.h"

#include <cstdint>

#include "actions/CreateDestroyGroups.h"
#include "actions/GeometryActions.h"
#include "actions/GroupActions.h"
#include "actions/IdHistoryAction.h"
#include "actions/OrderHistoryAction.h"
#include "actions/PanelGroups.h"
#include "history/HistoryGroup.h"
#include "document/Schemes.h"
#include "panel/VexaPanel.h"
#include "props/PropHistory.h"

namespace pv::graphics {

namespace {

// Actions that find their source again by the control's ID (and a property's name).
bool IsIdBound(const THistoryActionClass& cls) {
  // Every hook below uses this to choose lookup by control ID over the base class's own means;
  // InheritsFrom also accepts subclasses of either class.
  return InheritsFrom(cls, TIdHistoryAction::ClassInfo) || InheritsFrom(cls, TPropHistoryAction::ClassInfo);
}

// Exact names of the rectangle's properties; IsRecordable drops single changes of them while the
// control is inside an update.
bool IsGeometryProp(std::string_view name) {
  return name == "Left" || name == "Top" || name == "Width" || name == "Height";
}

// The panel's undo and redo keep the selection frames for one update at the end.
class TSelectionUpdate {
 public:
  // The update begins on construction and ends in the destructor, so it is closed even when the
  // undo or redo inside throws.
  explicit TSelectionUpdate(TVexaPanel& panel) : panel_(panel) { panel_.BeginSelectionUpdate(false); }
  ~TSelectionUpdate() { panel_.EndSelectionUpdate(false); }
  TSelectionUpdate(const TSelectionUpdate&) = delete;
  TSelectionUpdate& operator=(const TSelectionUpdate&) = delete;

 private:
  TVexaPanel& panel_;
};

}  // namespace

TVexaPanelHistory::TVexaPanelHistory(TVexaPanel& panel) : THistory(&panel), panel_(panel) {}

// A property with no owner list gives null, as does one whose list's Control() is not a
// TVexaControl; any other object comes back only if it is itself a TVexaControl.
TVexaControl* TVexaPanelHistory::ControlOf(TVexaObject* object) {
  if (auto* prop = dynamic_cast<TCustomProp*>(object)) {
    return prop->OwnerList() ? dynamic_cast<TVexaControl*>(prop->OwnerList()->Control()) : nullptr;
  }
  return dynamic_cast<TVexaControl*>(object);
}

std::string TVexaPanelHistory::ControlCaption(const TVexaControl& control) {
  const std::string name = control.GetName();
  if (!name.empty()) return name;
  return std::string("<") + control.ClassName() + ">";
}

// While recording is disabled no group opens and null comes back; the matching EndPanelGroup then
// finds no group of that class and does nothing.
THistoryAction* TVexaPanelHistory::BeginPanelGroup(const THistoryActionClass& groupClass) {
  if (RecordingDisabled()) return nullptr;
  return BeginAction(groupClass, &panel_);
}

// The open group must be of exactly this class, compared by address, so a subclass or another
// group left open is not closed; a null class ends nothing.
bool TVexaPanelHistory::EndPanelGroup(const THistoryActionClass* groupClass) {
  if (!groupClass) return false;
  THistoryAction* current = OpenGroup();
  if (!current || &current->ClassType() != groupClass) return false;
  return EndAction();
}

// The first selected control's scheme decides what is walked, so a selected control outside that
// scheme's paint order is not recorded. Each recorded control gets its own creation group, opened
// and closed at once inside the panel group, and true comes back even when no scheme was found.
bool TVexaPanelHistory::RecordSelectionCreation() {
  if (panel_.SelectedCount() == 0) return false;
  TVexaControl* scheme = panel_.Selected(0)->GetScheme();
  BeginPanelGroup(TPanelCreateControlsHistoryGroup::ClassInfo);
  try {
    if (scheme) {
      const TSchemePaintOrder order(*scheme, panel_.Layers());
      for (int l = 0; l < order.LayerCount(); ++l) {
        for (TVexaControl* c : order.LayerControls(l)) {
          if (!panel_.IsSelected(c)) continue;
          THistoryRecording recording(*this, TControlCreateHistoryGroup::ClassInfo, c);
          recording.End();
        }
      }
    }
  } catch (...) {
    // The panel group is closed before the exception goes on, so no group is left open in the
    // history.
    EndPanelGroup(&TPanelCreateControlsHistoryGroup::ClassInfo);
    throw;
  }
  EndPanelGroup(&TPanelCreateControlsHistoryGroup::ClassInfo);
  return true;
}

bool TVexaPanelHistory::Undo() {
  TSelectionUpdate update(panel_);
  const bool undone = THistory::Undo();
  // replayed_ is meant only for the replay just run; clearing it keeps ControlIdChanged from
  // patching that step on a later, unrelated ID change.
  replayed_ = nullptr;
  return undone;
}

bool TVexaPanelHistory::Redo() {
  TSelectionUpdate update(panel_);
  const bool redone = THistory::Redo();
  replayed_ = nullptr;
  return redone;
}

// Example: a control's ID goes from 5 to 7. If the step just recorded for its "ID" property holds
// 5, it is set to 7, so its undo finds the control. That undo sets the ID back and calls here with
// 7 and 5 while replayed_ is that step, which then holds 5 for its redo. Any other action is left
// alone.
void TVexaPanelHistory::ControlIdChanged(int32_t oldId, int32_t newId) {
  THistoryAction* action = nullptr;
  if (Replaying()) {
    action = replayed_;
  } else {
    // The step just recorded: the last one of the open group, or the last one of the history.
    action = OpenGroup() ? OpenGroup()->LastChild() : ActionIndex() >= 0 ? GetAction(ActionIndex()) : nullptr;
    while (auto* group = dynamic_cast<THistoryGroup*>(action)) action = group->LastChild();
  }
  if (action && InheritsFrom(action->ClassType(), TPropHistoryAction::ClassInfo) && action->SourceName == "ID" &&
      action->SourceId == oldId) {
    action->SourceId = newId;
  }
}

void TVexaPanelHistory::DoChange() {
  if (panel_.Destroying()) return;
  THistory::DoChange();
}

// For ID-bound actions the control's ID (0 when the source has no control) and the property's name
// (empty for a control) are stored before THistory does its own part.
void TVexaPanelHistory::SetActionSource(THistoryAction& action, TVexaObject* source) {
  if (IsIdBound(action.ClassType())) {
    const TVexaControl* control = ControlOf(source);
    action.SourceId = control ? control->GetId() : 0;
    auto* prop = dynamic_cast<TCustomProp*>(source);
    action.SourceName = prop ? std::string(prop->Name()) : std::string();
  }
  THistory::SetActionSource(action, source);
}

// The base class is asked first. An ID-bound action is remembered in replayed_ even when its
// control is gone, then resolved to the control, or to its property by the stored name. Creation
// and destruction groups count as found without a control, panel groups resolve to the panel,
// property groups and group/ungroup actions count as found with a null source, and anything else
// without a source is not found.
TVexaObject* TVexaPanelHistory::GetActionSource(THistoryAction& action, bool& found) {
  TVexaObject* source = THistory::GetActionSource(action, found);
  if (found) return source;
  const THistoryActionClass& cls = action.ClassType();
  if (&cls == &TPropHistoryGroup::ClassInfo) {
    found = true;
    return nullptr;
  }
  source = nullptr;
  if (IsIdBound(cls)) {
    replayed_ = &action;
    TVexaControl* control = panel_.FindControlByID(action.SourceId);
    source = control;
    if (control && InheritsFrom(cls, TPropHistoryAction::ClassInfo)) source = control->Props().PropByName(action.SourceName);
  } else if (InheritsFrom(cls, TCreateDestroyHistoryGroup::ClassInfo)) {
    // Found with or without its control: undo of a deletion re-creates it.
    found = true;
    return panel_.FindControlByID(action.SourceId);
  } else if (InheritsFrom(cls, TVexaPanelHistoryGroup::ClassInfo)) {
    source = &panel_;
  }
  found = source != nullptr || InheritsFrom(cls, TGroupUngroupHistoryAction::ClassInfo);
  return source;
}

// The base filter runs first and may change cls and source through the references. Then ID-bound
// actions on a control being created or destroyed are dropped, as are property changes on a
// loading control.
bool TVexaPanelHistory::IsRecordable(const THistoryActionClass*& cls, TVexaObject*& source, int tag) {
  if (!THistory::IsRecordable(cls, source, tag)) return false;
  if (IsIdBound(*cls)) {
    const TVexaControl* control = ControlOf(source);
    if (control && control->HasState(csCreating | csDestroying)) return false;
  }
  if (InheritsFrom(*cls, TPropHistoryAction::ClassInfo)) {
    if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
      const TVexaControl* control = ControlOf(prop);
      if (control && control->HasState(csLoading)) return false;
      // Inside an update the rectangle is recorded once, as a whole, when the update ends.
      if (control && control->UpdateCount() > 0 && IsGeometryProp(prop->Name())) return false;
    }
  }
  return true;
}

// Beyond the base rule, two ID-bound actions count as the same when their classes are one object,
// the control IDs match and the names match, an empty name standing for the control itself.
// Example: two "Color" changes on control 12 match; "Color" on 12 and on 13 do not.
bool TVexaPanelHistory::IsSame(THistoryAction& action, const THistoryActionClass& cls, TVexaObject* source) {
  if (THistory::IsSame(action, cls, source)) return true;
  if (&action.ClassType() != &cls || !IsIdBound(cls)) return false;
  const TVexaControl* control = ControlOf(source);
  if (!control || action.SourceId != control->GetId()) return false;
  auto* prop = dynamic_cast<TCustomProp*>(source);
  return action.SourceName == (prop ? prop->Name() : std::string_view());
}

bool TVexaPanelHistory::SourceIdentity(const THistoryActionClass& cls, TVexaObject* source, std::string& key) const {
  // A host's own rule of sameness can't be keyed.
  if (OnIsSame) return false;
  key.clear();
  if (!IsIdBound(cls)) return true;
  const TVexaControl* control = ControlOf(source);
  if (!control || control->GetId() == 0) return false;
  auto* prop = dynamic_cast<TCustomProp*>(source);
  // Class address in decimal, a NUL, the ID in decimal, a NUL, then the property name. The NUL
  // after the ID keeps fields apart: ID 12 with name "3" and ID 1 with name "23" give different
  // keys.
  key.append(std::to_string(reinterpret_cast<uintptr_t>(&cls))).append(1, '\0').append(std::to_string(control->GetId())).append(1, '\0');
  if (prop) key.append(prop->Name());
  return true;
}

// THistory's caption wins when it gives one. Otherwise the rows below are tried in order with
// InheritsFrom, so the first row whose class the action derives from decides, and a class with no
// row keeps an empty caption.
void TVexaPanelHistory::GetActionCaption(THistoryAction& action, TVexaObject* source, std::string& caption) {
  THistory::GetActionCaption(action, source, caption);
  if (!caption.empty()) return;
  const THistoryActionClass& cls = action.ClassType();
  const TVexaControl* control = ControlOf(source);
  const auto is = [&](const THistoryActionClass& row) { return InheritsFrom(cls, row); };
  const auto onControl = [&](const char* before, const char* after) {
    // Filled only when the source is itself a control, not one of its properties; otherwise the
    // caption stays empty.
    if (control && dynamic_cast<TVexaControl*>(source)) caption = before + ControlCaption(*control) + after;
  };
  if (is(TPropHistoryAction::ClassInfo)) {
    auto* prop = dynamic_cast<TCustomProp*>(source);
    if (!prop || !prop->OwnerList()) return;
    const std::string name(prop->Name());
    caption = control ? "Change " + ControlCaption(*control) + "." + name + " property" : "Change " + name + " property";
    return;
  }
  if (is(TPropHistoryGroup::ClassInfo)) {
    caption = "Change control(s) properties";
  } else if (is(TDocRectHistoryAction::ClassInfo)) {
    onControl("Change ", " size/position");
  } else if (is(TOrderHistoryAction::ClassInfo)) {
    onControl("Change ", " order");
  } else if (is(TPointsHistoryAction::ClassInfo)) {
    onControl("Change ", " points");
  } else if (is(TPanelSizeMoveHistoryGroup::ClassInfo)) {
    caption = "Size/move control(s)";
  } else if (is(TPanelAlignHistoryGroup::ClassInfo)) {
    caption = "Align control(s)";
  } else if (is(TPanelCreateControlsHistoryGroup::ClassInfo)) {
    caption = "Create control(s)";
  } else if (is(TPanelDestroyControlsHistoryGroup::ClassInfo)) {
    caption = "Delete control(s)";
  } else if (is(TControlGroupHistoryAction::ClassInfo)) {
    caption = "Group controls";
  } else if (is(TControlUngroupHistoryAction::ClassInfo)) {
    caption = "Ungroup control";
  } else if (is(TPanelUngroupControlsHistoryGroup::ClassInfo)) {
    caption = "Ungroup control(s)";
  } else if (is(TPanelDuplicateHistoryGroup::ClassInfo)) {
    caption = "Duplicate control(s)";
  } else if (is(TPanelCloneHistoryGroup::ClassInfo)) {
    caption = "Clone control(s)";
  } else if (is(TPanelOrderHistoryGroup::ClassInfo)) {
    caption = "Change control(s) order";
  } else if (is(TPanelPointsHistoryGroup::ClassInfo)) {
    caption = "Change control(s) points";
  } else if (is(TPanelRerouteHistoryGroup::ClassInfo)) {
    caption = "Reroute control(s)";
  } else if (is(TPanelColorHistoryGroup::ClassInfo)) {
    caption = "Change control(s) color";
  } else if (is(TPanelPropsHistoryGroup::ClassInfo)) {
    caption = "Change control(s) properties";
  } else if (is(TControlCreateHistoryGroup::ClassInfo)) {
    onControl("Create ", " control");
  } else if (is(TControlDestroyHistoryGroup::ClassInfo)) {
    onControl("Destroy ", " control");
  }
}

}  // namespace pv::graphics
