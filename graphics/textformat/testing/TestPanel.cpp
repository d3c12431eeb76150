/*
 * Keeps an in-memory document for tests: controls form trees under two fixed roots (layers and
 * schemes) plus a list of loose roots. Each control keeps its geometry, its layer reference and,
 * for curves, its points as properties in a TPropList that records into the panel's history.
 * Property events flow back from each control to the panel: an ID change goes through the panel's
 * ID pool, and a Layer change looks the layer up again by name. The panel creates, finds, groups
 * and frees controls, and it maps history actions to and from their source by control ID and
 * property name.
 */
#include "textformat/testing/TestPanel.h"

#include <algorithm>
#include <cstring>

#include "base/TextHelpers.h"
#include "props/PropHistory.h"
#include "props/tests/TestProps.h"

namespace pv::graphics::test {

namespace {

// These are the only classes CreateControl makes. Names are matched with SameName and the control
// keeps this array's spelling, so className_ points into static storage.
constexpr const char* kClasses[] = {"TVexaLayer", "TVexaScheme", "TVexaBox", "TVexaCurve", "TVexaGroup"};

// Writes four bytes, least significant first: -2 is written as FE FF FF FF.
void PutInt(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Reads back what PutInt wrote. It needs at + 4 <= in.size(), and SetPointsData checks the total
// size before any read.
int32_t GetInt(const std::vector<uint8_t>& in, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

// --- TTestControl

TTestControl::TTestControl(TTestPanel& panel, const char* className) : panel_(panel), className_(className) {
  // The list reports changes back to this control and records them in the panel's history.
  props_.SetEvents(this);
  props_.SetHistory(&panel.History());
  TIntProp* id = props_.Create<TIntProp>("ID");
  // ID is tied to id_, and PropChanged routes each new value through the panel's ID pool.
  id->SetExternal(&id_);
  left = props_.Create<TIntProp>("Left");
  top = props_.Create<TIntProp>("Top");
  width = props_.Create<TIntProp>("Width");
  height = props_.Create<TIntProp>("Height");
  props_.Create<TStrListProp>("Hint");
  props_.Create<TIntProp>("Tag");
  props_.Create<TBoolProp>("Visible")->SetFlags(pfNew | pfNotStored);
  layerProp_ = props_.Create<TStrProp>("Layer");
  // Layer holds a layer's name as a reference. PropChanged resolves that name into layer_.
  layerProp_->SetFlags(pfNew | pfReference);
  // Only boxes get Brush and only curves get points, so HasPoints is true just for TVexaCurve.
  if (std::strcmp(className, "TVexaBox") == 0) props_.Create<TTestBrushProp>("Brush");
  if (std::strcmp(className, "TVexaCurve") == 0) {
    points_ = std::make_unique<Points>();
    TDataProp* data = props_.Create<TDataProp>("Points");
    // Points has no field of its own: a read packs points_ into bytes and a write unpacks them
    // into points_.
    data->OnGetData = [this] { return PointsData(); };
    data->OnSetData = [this](const PropValue& v) { SetPointsData(v); };
  }
}

// The control owns its whole subtree through children_.
TTestControl::~TTestControl() {
  for (TTestControl* child : children_) {
    child->parent_ = nullptr;
    delete child;
  }
}

IDocPanel& TTestControl::Panel() const { return panel_; }

// Takes this control out of whatever holds it: its parent's child list or, for a root, the panel's
// loose list. Erasing from the loose list does nothing when the control is not in it.
void TTestControl::Detach() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
  } else {
    panel_.Forget(*this);
  }
}

// Detaching first moves a control that is already under this parent instead of listing it twice.
// The index is clamped after the removal, so index 9 with 3 children inserts at 3.
void TTestControl::InsertChild(int index, TTestControl* child) {
  child->Detach();
  index = std::clamp(index, 0, ChildCount());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
}

void TTestControl::SetParent(IDocControl* parent) {
  // Re-parenting under the same parent keeps the current order.
  if (parent == parent_) return;
  if (!parent) {
    Detach();
    // Null turns the control into a loose root that the panel still owns.
    panel_.loose_.push_back(this);
    return;
  }
  auto* p = static_cast<TTestControl*>(parent);
  p->InsertChild(p->ChildCount(), this);
}

// Out-of-range indexes are ignored. to is the position after removal: moving from 0 to 2 in A,B,C
// gives B,C,A.
void TTestControl::MoveChild(int from, int to) {
  if (from < 0 || from >= ChildCount() || to < 0 || to >= ChildCount()) return;
  TTestControl* child = children_[static_cast<size_t>(from)];
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + to, child);
}

void TTestControl::SetLayer(IDocControl* layer) {
  layer_ = layer;
  // Keeps layer_ and the stored name in step, and null clears the name.
  layerProp_->SetValue(layer ? layer->GetName() : std::string());
}

TRect TTestControl::GetDocRect() const {
  // Turns position and size into edges: Left 10, Top 20, Width 30, Height 40 gives (10,20,40,60).
  return {left->GetValue(), top->GetValue(), left->GetValue() + width->GetValue(), top->GetValue() + height->GetValue()};
}

void TTestControl::GetPointsEx(std::vector<TPoint>& points, std::vector<uint8_t>& types) const {
  points = points_ ? points_->points : std::vector<TPoint>();
  types = points_ ? points_->types : std::vector<uint8_t>();
}

// Reverses GetDocRect: edges (10,20,40,60) are written back as Width 30 and Height 40.
void TTestControl::RestoreDocRect(const TWideRect& wide) {
  const TRect r = HeldRect(wide);
  left->SetValue(r.left);
  top->SetValue(r.top);
  width->SetValue(r.right - r.left);
  height->SetValue(r.bottom - r.top);
}

void TTestControl::RestorePoints(const TWideRect& rect, const std::vector<TPoint>& points,
                                 const std::vector<uint8_t>& types) {
  RestoreDocRect(rect);
  // The rectangle is always restored, but points only on curves.
  if (points_) *points_ = Points{points, types};
}

void TTestControl::BeginUpdate() {
  // Brackets can nest. Only the outermost one captures updateRect_, the rectangle before the
  // change, which UpdateRect reports while InUpdate is true.
  if (updates_++ == 0) updateRect_ = GetDocRect();
}

void TTestControl::EndUpdate() { --updates_; }

void TTestControl::SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) {
  BeginUpdate();
  // The hook runs inside the bracket, so it sees InUpdate true and the old rectangle.
  if (panel_.OnBoundsChanging) panel_.OnBoundsChanging(*this);
  for (auto [prop, v] : {std::pair{left, l}, {top, t}, {width, w}, {height, h}}) {
    props_.History()->DisableRecording();  // the rectangle is recorded as one action
    prop->SetValue(v);
    props_.History()->EnableRecording();
  }
  EndUpdate();
}

void TTestControl::SetPoints(std::vector<TPoint> points, std::vector<uint8_t> types) {
  // There is no update bracket here. The hook runs for any control, but the points change only on
  // curves.
  if (panel_.OnPointsChanging) panel_.OnPointsChanging(*this);
  if (points_) *points_ = Points{std::move(points), std::move(types)};
}

// The value is a count followed by x, y and one type byte per point, 9 bytes each, so two points
// take 4 + 18 = 22 bytes. A missing type is written as 0, and no points give an empty value.
PropValue TTestControl::PointsData() const {
  if (!points_ || points_->points.empty()) return {};
  std::vector<uint8_t> bytes;
  PutInt(bytes, static_cast<int32_t>(points_->points.size()));
  for (size_t i = 0; i < points_->points.size(); ++i) {
    PutInt(bytes, points_->points[i].x);
    PutInt(bytes, points_->points[i].y);
    bytes.push_back(i < points_->types.size() ? points_->types[i] : 0);
  }
  return PropValue::Bytes(std::move(bytes));
}

void TTestControl::SetPointsData(const PropValue& value) {
  // Clearing first means an empty value leaves no points. Because the size is checked before the
  // loop, a value that throws also leaves points empty.
  points_->points.clear();
  points_->types.clear();
  if (value.IsEmpty()) return;
  const auto& bytes = value.AsBytes();
  if (bytes.size() < 4) throw EConvertError("Invalid points");
  const int32_t n = GetInt(bytes, 0);
  // The size must match the count exactly: a count of 2 accepts only 22 bytes, and a negative
  // count is refused.
  if (n < 0 || bytes.size() != 4 + static_cast<size_t>(n) * 9) throw EConvertError("Invalid points");
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = 4 + static_cast<size_t>(i) * 9;
    points_->points.push_back({GetInt(bytes, at), GetInt(bytes, at + 4)});
    points_->types.push_back(bytes[at + 8]);
  }
}

void TTestControl::PropBeforeChanged(TPropList&, TCustomProp& prop) {
  // Saves the ID before the write so that PropChanged can give the old one back to the pool.
  if (prop.Name() == "ID") idBefore_ = id_;
}

void TTestControl::PropChanged(TPropList&, TCustomProp& prop) {
  if (prop.Name() == "ID") {
    // AssignId may change id_ again when the new value is refused.
    panel_.AssignId(*this, idBefore_, id_);
  } else if (&prop == layerProp_) {
    layer_ = panel_.LayerByName(layerProp_->GetValue());
  }
}

void TTestControl::PropStored(TPropList&, TCustomProp& prop, std::string_view subName, bool& stored) {
  // Sub-properties keep the list's decision. A top-level Tag or coordinate of 0, an empty Hint, or
  // a layer without a name is not stored.
  if (!subName.empty()) return;
  const std::string_view name = prop.Name();
  if (name == "Tag") stored = static_cast<TIntProp&>(prop).GetValue() != 0;
  if (name == "Hint") stored = static_cast<TStrListProp&>(prop).GetCount() > 0;
  // Layer follows the resolved layer_, not the text, so a name that matches no layer is not
  // stored.
  if (name == "Layer") stored = layer_ != nullptr && !layer_->GetName().empty();
  if (name == "Left" || name == "Top" || name == "Width" || name == "Height") {
    stored = static_cast<TIntProp&>(prop).GetValue() != 0;
  }
}

// --- TTestPanel

TTestPanel::TTestPanel() {
  RegisterPropHistoryActions();
  // The roots are not made through CreateControl. The layers root keeps ID 0, which FindControl
  // never matches, and the schemes root gets ID 1 through AssignId.
  layers_ = new TTestControl(*this, "TVexaLayers");
  schemes_ = new TTestControl(*this, "TVexaSchemes");
  schemes_->SetName("Document");
  schemes_->Props().Create<TIntProp>("Version")->SetValue(140);
  schemes_->Props().Create<TIntProp>("ConnectorsMinGap")->SetValue(8000);
  AssignId(*schemes_, 0, 1);
  // Records an action's source as a control ID and, for a property, also its name. A property
  // outside any control's list is recorded with ID 0.
  history_.OnSetActionSource = [](THistory&, THistoryAction& a, TVexaObject* source) {
    if (auto* control = dynamic_cast<IDocControl*>(source)) {
      a.SourceId = control->GetId();
    } else if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
      auto* control = prop->OwnerList() ? dynamic_cast<IDocControl*>(prop->OwnerList()->Control()) : nullptr;
      a.SourceId = control ? control->GetId() : 0;
      a.SourceName = std::string(prop->Name());
    }
  };
  // Property action groups, and actions with neither ID nor name, count as found with no object;
  // groups get null and the rest get the panel. Other actions resolve the ID to a control and the
  // name to its property, and count as found when that works or FoundWithoutSource accepts the
  // action.
  history_.OnGetActionSource = [this](THistory&, THistoryAction& a, bool& found) -> TVexaObject* {
    if (&a.ClassType() == &TPropHistoryGroup::ClassInfo || (a.SourceId == 0 && a.SourceName.empty())) {
      found = true;
      return &a.ClassType() == &TPropHistoryGroup::ClassInfo ? nullptr : this;
    }
    IDocControl* control = FindControl(a.SourceId);
    TVexaObject* source = control;
    if (control && !a.SourceName.empty()) source = control->Props().PropByName(a.SourceName);
    found = source != nullptr || (FoundWithoutSource && FoundWithoutSource(a));
    return source;
  };
}

TTestPanel::~TTestPanel() {
  history_.SetActive(false);
  delete layers_;
  delete schemes_;
  // Loose roots are deleted last, together with their subtrees.
  for (TTestControl* c : loose_) {
    c->parent_ = nullptr;
    delete c;
  }
}

// An unknown class name gives null. A new control takes a fresh ID and is either appended under
// parent or becomes a loose root.
IDocControl* TTestPanel::CreateControl(std::string_view className, IDocControl* parent) {
  for (const char* cls : kClasses) {
    if (!SameName(cls, className)) continue;
    auto* control = new TTestControl(*this, cls);
    control->id_ = ids_.Generate();
    if (parent) {
      static_cast<TTestControl*>(parent)->InsertChild(parent->ChildCount(), control);
    } else {
      loose_.push_back(control);
    }
    return control;
  }
  return nullptr;
}

TTestControl* TTestPanel::Add(const char* className, IDocControl* parent, const std::string& name) {
  auto* control = static_cast<TTestControl*>(CreateControl(className, parent ? parent : nullptr));
  control->SetName(name);
  return control;
}

// Gives the IDs of the whole subtree back to the pool.
void TTestPanel::ReleaseIds(TTestControl& control) {
  ids_.Release(control.id_);
  for (TTestControl* child : control.children_) ReleaseIds(*child);
}

void TTestPanel::Forget(TTestControl& control) { std::erase(loose_, &control); }

// IDs are returned first. Then the control leaves its parent or the loose list, and each selected
// control whose parent chain reaches it is unselected. Deleting it frees the subtree.
void TTestPanel::FreeControl(IDocControl* c) {
  auto* control = static_cast<TTestControl*>(c);
  ReleaseIds(*control);
  control->Detach();
  std::erase_if(selection_, [&](IDocControl* s) {
    for (IDocControl* p = s; p; p = p->Parent()) {
      if (p == control) return true;
    }
    return false;
  });
  delete control;
}

// Searches depth first, checking this control before its children.
TTestControl* TTestPanel::Find(TTestControl& from, int32_t id) const {
  if (from.id_ == id) return &from;
  for (TTestControl* child : from.children_) {
    if (TTestControl* found = Find(*child, id)) return found;
  }
  return nullptr;
}

IDocControl* TTestPanel::FindControl(int32_t id) const {
  // ID 0 is never matched. Search order is layers, then schemes, then loose roots.
  if (id == 0) return nullptr;
  if (TTestControl* c = Find(*layers_, id)) return c;
  if (TTestControl* c = Find(*schemes_, id)) return c;
  for (TTestControl* loose : loose_) {
    if (TTestControl* c = Find(*loose, id)) return c;
  }
  return nullptr;
}

IDocControl* TTestPanel::FindLayer(int32_t id) const {
  // Only direct children of the layers root count here, unlike in FindControl.
  for (TTestControl* layer : layers_->children_) {
    if (layer->id_ == id) return layer;
  }
  return nullptr;
}

IDocControl* TTestPanel::LayerByName(std::string_view name) const {
  for (TTestControl* layer : layers_->children_) {
    if (SameName(layer->name_, name)) return layer;
  }
  return nullptr;
}

IDocControl* TTestPanel::ActiveScheme() const { return schemes_->children_.empty() ? nullptr : schemes_->children_[0]; }

IDocControl* TTestPanel::ActiveLayer() const { return layers_->children_.empty() ? nullptr : layers_->children_[0]; }

bool TTestPanel::IsLayer(const IDocControl& c) const { return std::strcmp(c.ClassName(), "TVexaLayer") == 0; }
bool TTestPanel::IsScheme(const IDocControl& c) const { return std::strcmp(c.ClassName(), "TVexaScheme") == 0; }
bool TTestPanel::IsGroup(const IDocControl& c) const { return std::strcmp(c.ClassName(), "TVexaGroup") == 0; }

void TTestPanel::ClearDocument() {
  // Each FreeControl removes the last entry, so each loop ends when its list is empty. The two
  // roots themselves stay.
  selection_.clear();
  while (!layers_->children_.empty()) FreeControl(layers_->children_.back());
  while (!schemes_->children_.empty()) FreeControl(schemes_->children_.back());
  while (!loose_.empty()) FreeControl(loose_.back());
}

// Leaves exactly one layer and one scheme, each a first child, so ActiveLayer and ActiveScheme
// return them.
void TTestPanel::NewDocument() {
  ClearDocument();
  schemes_->SetName("Document");
  Add("TVexaLayer", layers_, "Layer1");
  Add("TVexaScheme", schemes_, "Scheme1");
}

void TTestPanel::Select(IDocControl& control) {
  if (std::find(selection_.begin(), selection_.end(), &control) == selection_.end()) selection_.push_back(&control);
}

IDocControl* TTestPanel::GroupSelection(std::string_view groupClass) {
  // Only selected children of the first selected control's parent are grouped. The group takes its
  // members' lowest index: selecting B and D in A,B,C,D gives A,group(B,D),C.
  if (selection_.empty()) return nullptr;
  auto* parent = static_cast<TTestControl*>(selection_.front()->Parent());
  if (!parent) return nullptr;
  std::vector<TTestControl*> members;
  int index = parent->ChildCount();
  for (int i = 0; i < parent->ChildCount(); ++i) {
    auto* c = parent->children_[static_cast<size_t>(i)];
    if (std::find(selection_.begin(), selection_.end(), c) == selection_.end()) continue;
    members.push_back(c);
    index = std::min(index, i);
  }
  // The group starts as a loose root, and InsertChild takes it off the loose list.
  auto* group = static_cast<TTestControl*>(CreateControl(groupClass, nullptr));
  if (!group) return nullptr;
  for (TTestControl* m : members) group->InsertChild(group->ChildCount(), m);
  parent->InsertChild(index, group);
  selection_ = {group};
  return group;
}

// Each selected group that has a parent hands its children back at its own position, in order:
// A,G(B,C),D gives A,B,C,G,D. The emptied groups are then freed and their children become the
// selection, so selected non-groups drop out of it.
void TTestPanel::UngroupSelection() {
  std::vector<IDocControl*> freed;
  std::vector<IDocControl*> members;
  for (IDocControl* s : selection_) {
    auto* group = static_cast<TTestControl*>(s);
    if (!IsGroup(*group) || !group->parent_) continue;
    TTestControl* parent = group->parent_;
    int index = group->IndexInParent();
    while (!group->children_.empty()) {
      members.push_back(group->children_.front());
      parent->InsertChild(index++, group->children_.front());
    }
    freed.push_back(group);
  }
  // Groups are freed only after the loop because FreeControl edits selection_, the vector being
  // walked.
  for (IDocControl* g : freed) FreeControl(g);
  selection_ = members;
}

// The ID check: the control's old ID goes back to the pool, a refused or negative one is
// replaced by a new one, and the load learns which ID a stored one became.
void TTestPanel::AssignId(TTestControl& control, int32_t oldId, int32_t id) {
  // Releasing first lets a control keep its current ID when the same value is written again. An ID
  // of 0 or below, or one the pool refuses, is replaced by a fresh one, and the mapping from the
  // requested ID to the assigned one is recorded.
  ids_.Release(oldId);
  int32_t assigned = id;
  if (id <= 0 || !ids_.Use(id)) assigned = ids_.Generate();
  control.id_ = assigned;
  control.props_.AddIdMapping(id, assigned);
}

void TTestPanel::SetControlId(IDocControl& control, int32_t id) {
  auto& c = static_cast<TTestControl&>(control);
  AssignId(c, c.id_, id);
}

void TTestPanel::ControlCreatedByLoad(IDocControl& control) {
  if (OnCreatedByLoad) OnCreatedByLoad(control);
}

std::string TTestPanel::SaveText() {
  TMemoryStream stream;
  TVexaFiler filer(stream);
  SaveDocumentToFiler(filer, *this);
  return stream.Text();
}

void TTestPanel::LoadText(const std::string& text, TLoadMode mode) {
  TMemoryStream stream(text);
  TVexaFiler filer(stream);
  LoadDocumentFromFiler(filer, *this, mode);
}

}  // namespace pv::graphics::test
