#pragma once
// Properties whose value is another object of the document: the control's layer (by name)
// and the scheme a control refers to (by name). Both are applied after a whole load.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/NotifyLink.h"
#include "props/SimpleProps.h"

namespace pv::graphics {

class TVexaControl;

// The control's layer: no text of its own, it reads and sets the layer through the control.
class TLayerProp : public TCustomStrProp {
 public:
  const char* ClassName() const override { return "TLayerProp"; }

  // Empty: no layer; an unknown name keeps the layer (a layerless control in a scheme gets
  // the panel's active layer).
  void SetValue(const std::string& name) override;
  std::string GetValue() const override;
  void GetEnumList(std::vector<std::string>& names) const override;

 private:
  // The control whose list holds the property (every control has one of these: it keeps no
  // reference of its own); none outside a control's list.
  TVexaControl* Control() const;
};

// A scheme that the control refers to. It listens to the scheme, so that a scheme going away
// clears every reference to it, wherever the referring control lies.
class TSchemeRefProp : public TCustomProp {
 public:
  TSchemeRefProp();
  ~TSchemeRefProp() override;
  const char* ClassName() const override { return "TSchemeRefProp"; }

  TVexaControl* GetScheme() const { return scheme_; }
  // Refused when read-only or unchanged, or for a scheme that is being destroyed.
  void SetScheme(TVexaControl* scheme);
  // The schemes root of the owning control's scheme; none outside a scheme.
  TVexaControl* GetSchemesRoot() const;
  // The owning control moved to another panel: a scheme of the old one would be saved by a
  // name that the new document reads as one of its own, or not at all. The reference takes
  // the new document's scheme of that name, as a paste of the control there would, and none
  // when it has none. Schemes for which keep returns true (those that moved along) are kept.
  void FollowToPanel(const std::function<bool(const TVexaControl*)>& keep);

  std::string GetDisplayValue() const override;
  void SetDisplayValue(const std::string& text) override;
  PropValue GetPropValue(std::string_view name) const override;
  // Empty clears; otherwise the first scheme of that exact name; an unknown name does nothing.
  void SetPropValue(std::string_view name, const PropValue& value) override;
  // An empty entry, then every scheme's name.
  void GetEnumList(std::vector<std::string>& names) const override;

 private:
  TVexaControl* OwningControl() const;
  // The first scheme of the owning control's panel of exactly that name; none without one.
  TVexaControl* SchemeNamed(const std::string& name) const;
  void Link(TVexaControl* scheme);
  TNotifyLink& SchemeLink();

  TVexaControl* scheme_ = nullptr;
  std::unique_ptr<TNotifyLink> schemeLink_;
};

}  // namespace pv::graphics
