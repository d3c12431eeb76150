#include "controls/RefProps.h"

#include "controls/VexaControl.h"
#include "controls/VexaPanel.h"

namespace pv::graphics {

// --- TLayerProp

TVexaControl* TLayerProp::Control() const { return static_cast<TVexaControl*>(ListControl()); }

void TLayerProp::SetValue(const std::string& name) {
  TVexaControl* control = Control();
  IVexaPanel* panel = control ? control->Owner() : nullptr;
  if (!panel) return;
  if (name.empty()) {
    control->SetLayerControl(nullptr);
    return;
  }
  TVexaControl* layers = panel->GetLayersRoot();
  TVexaControl* layer = layers ? layers->FindChildByName(name) : nullptr;
  if (!layer && !control->GetLayer() && control->GetScheme()) layer = panel->GetActiveLayer();
  if (layer) control->SetLayerControl(layer);
}

std::string TLayerProp::GetValue() const {
  const TVexaControl* control = Control();
  const TVexaControl* layer = control ? control->GetLayer() : nullptr;
  return layer ? layer->GetName() : std::string();
}

void TLayerProp::GetEnumList(std::vector<std::string>& names) const {
  names.clear();
  const TVexaControl* control = Control();
  IVexaPanel* panel = control ? control->Owner() : nullptr;
  TVexaControl* layers = panel ? panel->GetLayersRoot() : nullptr;
  if (!layers) return;
  for (int i = 0; i < layers->GetCount(); ++i) names.push_back(layers->GetChild(i)->GetName());
}

// --- TSchemeRefProp

TSchemeRefProp::TSchemeRefProp() = default;

TSchemeRefProp::~TSchemeRefProp() {
  if (schemeLink_) schemeLink_->OnNotify = nullptr;
}

// Made when a scheme is first referred to: most controls never refer to one, and the link
// with its handler is the largest part of the property.
TNotifyLink& TSchemeRefProp::SchemeLink() {
  if (!schemeLink_) {
    schemeLink_ = std::make_unique<TNotifyLink>(this);
    schemeLink_->OnNotify = [this](TNotifyLink&, TNotifyLink* source, const TNotifyLinkInfo& info) {
      if (info.Code != TNotifyCode::Free || !source || !scheme_) return;
      // A scheme that refers to itself keeps the reference while it goes: the text its
      // deletion saves for undo holds it, and the property goes with the scheme.
      if (scheme_ == OwningControl()) return;
      // The scheme goes: the reference is cleared as a change, so that undo brings it back.
      DoBeforeChanged();
      scheme_ = nullptr;
      DoChanged();
    };
  }
  return *schemeLink_;
}

TVexaControl* TSchemeRefProp::OwningControl() const {
  return OwnerList() ? dynamic_cast<TVexaControl*>(OwnerList()->Control()) : nullptr;
}

void TSchemeRefProp::Link(TVexaControl* scheme) {
  if (scheme_) {
    if (TNotifyLink* old = scheme_->GetNotifyLink()) old->RemoveListener(&SchemeLink());
  }
  scheme_ = scheme;
  if (scheme_) scheme_->GetNotifyLink()->AddListener(&SchemeLink());
}

void TSchemeRefProp::SetScheme(TVexaControl* scheme) {
  if (scheme == scheme_ || IsReadOnly()) return;
  if (scheme && !scheme->GetNotifyLink()) return;  // being destroyed
  DoBeforeChanged();
  Link(scheme);
  DoChanged();
}

TVexaControl* TSchemeRefProp::GetSchemesRoot() const {
  TVexaControl* control = OwningControl();
  TVexaControl* scheme = control ? control->GetScheme() : nullptr;
  return scheme ? scheme->GetParent() : nullptr;
}

std::string TSchemeRefProp::GetDisplayValue() const { return scheme_ ? scheme_->GetName() : std::string(); }

void TSchemeRefProp::SetDisplayValue(const std::string& text) { SetPropValue({}, PropValue::String(text)); }

PropValue TSchemeRefProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  return PropValue::String(GetDisplayValue());
}

void TSchemeRefProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  std::string text;
  try {
    text = value.ToString();
  } catch (const EConvertError&) {
    return;
  }
  if (text.empty()) {
    SetScheme(nullptr);
    return;
  }
  if (TVexaControl* scheme = SchemeNamed(text)) SetScheme(scheme);
}

TVexaControl* TSchemeRefProp::SchemeNamed(const std::string& name) const {
  TVexaControl* control = OwningControl();
  IVexaPanel* panel = control ? control->Owner() : nullptr;
  TVexaControl* root = panel ? panel->GetSchemesRoot() : nullptr;
  if (!root) return nullptr;
  for (int i = 0; i < root->GetCount(); ++i) {
    if (root->GetChild(i)->GetName() == name) return root->GetChild(i);
  }
  return nullptr;
}

void TSchemeRefProp::FollowToPanel(const std::function<bool(const TVexaControl*)>& keep) {
  if (!scheme_ || keep(scheme_)) return;
  TVexaControl* scheme = SchemeNamed(scheme_->GetName());
  if (scheme == scheme_) return;
  // Not refused on a read-only layer: the old scheme is no part of this document.
  DoBeforeChanged();
  Link(scheme);
  DoChanged();
}

void TSchemeRefProp::GetEnumList(std::vector<std::string>& names) const {
  names.assign(1, std::string());
  TVexaControl* control = OwningControl();
  IVexaPanel* panel = control ? control->Owner() : nullptr;
  TVexaControl* root = panel ? panel->GetSchemesRoot() : nullptr;
  if (!root) return;
  for (int i = 0; i < root->GetCount(); ++i) names.push_back(root->GetChild(i)->GetName());
}

}  // namespace pv::graphics
