/*
 * Keeps the document's schemes: pages that paint a background and then their children layer by
 * layer, and that answer hit tests from the topmost selectable layer down. TSchemePaintOrder
 * threads a scheme's children into one chain per layer, kept in the children's order, and both
 * painting and hit testing walk those chains. Outside undo and redo, the Default flag stays on one
 * sibling scheme: taking it clears the others, clearing the last holder sets it back, and a scheme
 * that goes hands it on. The schemes root writes its size and connector gap through to the panel
 * and tells every scheme when the size changes.
 */
#include "document/Schemes.h"

#include <unordered_map>

#include "canvas/Canvas.h"
#include "controls/RefProps.h"
#include "controls/VexaPanel.h"
#include "history/History.h"
#include "props/PropHistory.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

// Registered with no creator; only the derived TVexaScheme below passes one.
const TVexaControlClass TVexaCustomScheme::ClassInfo{{"TVexaCustomScheme", &TVexaServiceControl::ClassInfo.ref},
                                                     nullptr};
const TVexaControlClass TVexaScheme::ClassInfo{{"TVexaScheme", &TVexaCustomScheme::ClassInfo.ref},
                                               &TVexaControl::Creator<TVexaScheme>};
const TVexaControlClass TVexaSchemes::ClassInfo{{"TVexaSchemes", &TVexaServiceControl::ClassInfo.ref},
                                                &TVexaControl::Creator<TVexaSchemes>};

// --- TSchemePaintOrder

TSchemePaintOrder::TSchemePaintOrder(const TVexaControl& scheme, const TVexaControl& layers) {
  // One entry per layer, at the same index the layer has among the layers root's children; hit
  // testing relies on that match.
  layers_.resize(static_cast<size_t>(layers.GetCount()));
  std::unordered_map<const TVexaControl*, int> layerIndex;
  for (int l = 0; l < layers.GetCount(); ++l) layerIndex[layers.GetChild(l)] = l;
  children_.resize(static_cast<size_t>(scheme.GetCount()));
  // Each child is linked after the last child seen on its layer. Example: children A on layer 0, B
  // on layer 1, C on layer 0 give layer 0 first 0 and last 2 with 0.next = 2 and 2.prev = 0, and
  // layer 1 first = last = 1.
  for (int i = 0; i < scheme.GetCount(); ++i) {
    TVexaControl* control = scheme.GetChild(i);
    children_[static_cast<size_t>(i)].control = control;
    const auto found = layerIndex.find(control->GetLayer());
    // A child whose layer is not a child of the layers root joins no chain, so it is neither
    // painted nor hit by these walks.
    if (found == layerIndex.end()) continue;
    LayerEntry& layer = layers_[static_cast<size_t>(found->second)];
    if (layer.last < 0) {
      layer.first = i;
    } else {
      children_[static_cast<size_t>(layer.last)].next = i;
      children_[static_cast<size_t>(i)].prev = layer.last;
    }
    layer.last = i;
  }
}

std::vector<TVexaControl*> TSchemePaintOrder::LayerControls(int l) const {
  std::vector<TVexaControl*> out;
  // Follows next links from the layer's first child until an index below zero ends the chain.
  for (int i = layers_[static_cast<size_t>(l)].first; i >= 0; i = children_[static_cast<size_t>(i)].next) {
    out.push_back(children_[static_cast<size_t>(i)].control);
  }
  return out;
}

// --- TVexaCustomScheme

namespace {

// A scheme's Default and the other schemes' that it takes or hands on change in one undo
// step: undone one at a time, a step would leave two Default schemes or none.
class TSchemeDefaultProp final : public TBoolProp {
 public:
  // Only a real change with a panel present is wrapped in one history step, so the other schemes'
  // Default changes made from PropChanged are recorded in the same step; an unchanged value or a
  // scheme without a panel is set plainly.
  void SetEnumIndex(uint8_t index) override {
    auto* scheme = dynamic_cast<TVexaControl*>(ListControl());
    IVexaPanel* panel = scheme ? scheme->Owner() : nullptr;
    if (!panel || index == GetEnumIndex()) {
      TBoolProp::SetEnumIndex(index);
      return;
    }
    THistoryRecording step(panel->History(), TPropHistoryGroup::ClassInfo, nullptr);
    TBoolProp::SetEnumIndex(index);
    step.End();
  }
};

}  // namespace

// FollowDocumentSize makes the width and height read the panel's document size instead of stored
// values.
void TVexaCustomScheme::CreateProperties() {
  TVexaControl::CreateProperties();
  KeepNameUnique();
  default_ = Props().Create<TSchemeDefaultProp>("Default");
  default_->SetFlags(pfNew | pfNoRepaint);
  HideProps({left_, top_, width_, height_, layerProp_, transparency_});
  FollowDocumentSize();
}

void TVexaCustomScheme::ControlCreate() {
  SetNoClippingTest(true);
  SetNoSelfPaint(true);
  // While loading, the name comes from the stored document instead.
  if (Owner() && !Owner()->IsLoading()) SetName(Owner()->DefaultName(*this, true));
  TVexaControl::ControlCreate();
  SetVisible(true);
  // The first scheme under its root takes Default, so a root with any scheme has one holding it.
  if (GetParent() && GetParent()->GetCount() == 1) SetDefault(true);
}

void TVexaCustomScheme::ControlDestroy() {
  // Every reference to this scheme goes, from wherever it is made: nested in groups and
  // from parentless controls too. (The references also listen to the scheme; this clears
  // them inside the scheme's destruction group, so that undo restores them.)
  if (IVexaPanel* panel = Owner()) {
    // All referring controls are gathered first and cleared in a second pass.
    std::vector<TVexaControl*> referring;
    panel->ForEachControl([&](TVexaControl& c) {
      // A scheme that refers to itself keeps it: the text its deletion saves holds it.
      if (c.GetReference() == this && &c != this) referring.push_back(&c);
    });
    for (TVexaControl* c : referring) c->SetReference(nullptr);
  }
  TVexaControl::ControlDestroy();
  HandDefaultOn();
}

// Inside the destruction's own step (opened by the base teardown), so that undo gives
// Default back to this scheme.
void TVexaCustomScheme::HandDefaultOn() {
  // Returns unless this scheme holds Default and still has siblings to hand it to.
  if (!GetDefault() || !GetParent()) return;
  TVexaControl& root = *GetParent();
  for (int i = 0; i < root.GetCount(); ++i) {
    auto* heir = dynamic_cast<TVexaCustomScheme*>(root.GetChild(i));
    // Skips non-scheme children and schemes going in the same deletion; the first remaining scheme
    // in the children's order inherits.
    if (!heir || heir == this || heir->HasState(csDestroying)) continue;
    // The heir's change takes Default from this scheme.
    heir->SetDefault(true);
    return;
  }
}

void TVexaCustomScheme::PropChanged(TCustomProp& prop) {
  // Undo and redo put back each scheme's Default as a step recorded it, one scheme after the
  // other: keeping one Default between them would change what the next one puts back.
  if (&prop == default_ && GetParent() && !HistoryReplays()) {
    TVexaControl& root = *GetParent();
    // Each other scheme's SetDefault(false) re-enters this method on that scheme, whose else
    // branch finds this one holding Default and stops there.
    if (GetDefault()) {
      for (int i = 0; i < root.GetCount(); ++i) {
        auto* other = dynamic_cast<TVexaCustomScheme*>(root.GetChild(i));
        if (other && other != this) other->SetDefault(false);
      }
      // A panel with no active scheme takes the one that just became Default.
      if (Owner() && !Owner()->GetActiveScheme()) Owner()->SetActiveScheme(this);
    } else {
      // Clearing the only holder sets it back, re-entering with Default true; a scheme being
      // destroyed is let go, and HandDefaultOn moves the flag instead.
      bool another = false;
      for (int i = 0; i < root.GetCount(); ++i) {
        auto* other = dynamic_cast<TVexaCustomScheme*>(root.GetChild(i));
        if (other && other != this && other->GetDefault()) another = true;
      }
      // There is always one Default scheme.
      if (!another && !HasState(csDestroying)) SetDefault(true);
    }
  }
  TVexaServiceControl::PropChanged(prop);
}

void TVexaCustomScheme::PropStored(TCustomProp& prop, std::string_view subName, bool& stored) {
  TVexaControl::PropStored(prop, subName, stored);
  // Default is written only when set.
  if (subName.empty() && &prop == default_) stored = GetDefault();
}

void TVexaCustomScheme::PaintAll(canvas::Canvas& canvas, int32_t x, int32_t y) {
  // PaintPage returns false when the scheme or the layers root has no children, leaving nothing to
  // draw.
  if (!PaintPage(canvas, x, y)) return;
  TVexaControl* layers = Owner()->GetLayersRoot();
  const TSchemePaintOrder order(*this, *layers);
  // Layers go in the root's order, so later layers paint over earlier ones; each child is drawn at
  // its own offset from the scheme's point.
  for (int l = 0; l < order.LayerCount(); ++l) {
    for (TVexaControl* c : order.LayerControls(l)) c->PaintAll(canvas, x + c->GetLeft(), y + c->GetTop());
  }
}

bool TVexaCustomScheme::PaintPage(canvas::Canvas& canvas, int32_t x, int32_t y) {
  IVexaPanel* panel = Owner();
  if (!panel || !GetVisible()) return false;
  // Only the background depends on these conditions; the paint event and the grid below run
  // regardless.
  if (!NoSelfPaint() && (panel->PaintsOnScreen() || panel->PaintsSchemeBackgrounds())) {
    TRect r = panel->DocToPixelRect({x, y, x + GetWidth(), y + GetHeight()});
    if (panel->SchemeBkStretch() && panel->ViewCentred()) {
      // Narrower than the window: widened to it, centred.
      const TRect client = panel->ClientRect();
      // Only a narrower span grows. Example: low 100, high 500, size 600 gives diff 200, low 0,
      // high 600; an equal or wider span is left as it is.
      const auto widen = [](int32_t& low, int32_t& high, int32_t size) {
        const int32_t diff = size - (high - low);
        if (diff <= 0) return;
        low -= diff / 2;  // a positive half rounds towards minus infinity
        high = low + size;
      };
      widen(r.left, r.right, RectWidth(client));
      widen(r.top, r.bottom, RectHeight(client));
    }
    Paint(canvas, r);
  }
  panel->PaintSchemeEvent(canvas, *this);
  if (panel->PaintsOnScreen()) {
    if (TVexaControl* grid = panel->GetGrid()) grid->PaintAll(canvas, x, y);
  }
  TVexaControl* layers = panel->GetLayersRoot();
  // True only when the scheme has children and there is at least one layer.
  return GetCount() > 0 && layers && layers->GetCount() > 0;
}

TVexaControl* TVexaCustomScheme::FindControlAt(int32_t x, int32_t y) {
  IVexaPanel* panel = Owner();
  TVexaControl* layers = panel ? panel->GetLayersRoot() : nullptr;
  if (!layers) return nullptr;
  const TSchemePaintOrder order(*this, *layers);
  // The reverse of the paint order: topmost layer first and, within it, the last child first, so
  // the control drawn on top is found. Unselectable layers are skipped whole, invisible controls
  // one by one.
  for (int l = order.LayerCount() - 1; l >= 0; --l) {
    if (!layers->GetChild(l)->GetSelectable()) continue;
    const std::vector<TVexaControl*> controls = order.LayerControls(l);
    for (size_t i = controls.size(); i-- > 0;) {
      if (controls[i]->GetVisible() && controls[i]->IsPointInside(x, y)) return controls[i];
    }
  }
  return nullptr;
}

// --- TVexaScheme

void TVexaScheme::ControlCreate() {
  TVexaCustomScheme::ControlCreate();
  // The base turns self painting off; a concrete scheme turns it back on so its background is
  // painted.
  SetNoSelfPaint(false);
}

// With a stretched background the refresh area is the whole client area, turned into document
// points relative to the scheme's top-left and clamped to the 32-bit range.
TRect TVexaScheme::GetRefreshRect(int32_t x, int32_t y) const {
  const IVexaPanel* panel = Owner();
  if (!panel || !panel->SchemeBkStretch()) return TVexaCustomScheme::GetRefreshRect(x, y);
  const TRect client = panel->ClientRect();
  const TPoint a = panel->PixelToDocPoint({client.left, client.top});
  const TPoint b = panel->PixelToDocPoint({client.right, client.bottom});
  const TRect doc = GetDocRect();
  const auto from = [](int32_t v, int32_t origin) { return winmath::ClampToInt32(int64_t{v} - origin); };
  return {from(a.x, doc.left), from(a.y, doc.top), from(b.x, doc.left), from(b.y, doc.top)};
}

void TVexaScheme::CreateProperties() {
  TVexaCustomScheme::CreateProperties();
  brush_ = Props().Create<TBrushProp>("Brush");
  brush_->SetStyle(canvas::BrushStyle::Solid);
  picture_ = Props().Create<TPictureProp>("Picture");
}

// A picture, when present, replaces the brush; otherwise a clear pen leaves no outline around the
// fill.
void TVexaScheme::Paint(canvas::Canvas& canvas, const TRect& rect) {
  if (!picture_->IsEmpty()) {
    picture_->Draw(canvas, rect, nullptr, false, 0);
    return;
  }
  canvas::Pen pen = canvas.GetPen();
  pen.style = canvas::PenStyle::Clear;
  pen.mode = canvas::PenMode::Copy;
  canvas.SetPen(pen);
  brush_->Setup(canvas, 100);
  if (brush_->IsPainted()) {
    canvas.SaveState();
    canvas.IntersectClipRect(rect);
    // Without a panel the rectangle serves as its own reference and the scale is 100.
    brush_->PaintFill(canvas, rect, Owner() ? Owner()->PaintRect() : rect, false, Owner() ? Owner()->Scale() : 100);
    canvas.RestoreState();
    return;
  }
  canvas.FillRect(rect);
}

// --- TVexaSchemes

void TVexaSchemes::CreateProperties() {
  TVexaControl::CreateProperties();
  version_ = Props().Create<TIntProp>("Version");
  version_->SetValue(140);
  version_->SetFlags(pfReadOnly | pfNoRepaint);
  minGap_ = Props().Create<TIntProp>("ConnectorsMinGap");
  minGap_->SetValue(kDefaultMinGap);
  minGap_->SetFlags(pfNew | pfThousandths | pfNoRepaint);
  visible_->SetValue(true);  // before it turns read-only
  HideProps({left_, top_, visible_, layerProp_, reference_, transparency_});
}

void TVexaSchemes::ControlCreate() {
  SetNoClippingTest(true);
  SetName("Document");
  SetID(1);
  SetShowHint(true);
  SetSelectable(true);
  SetConnectorsMinGap(kDefaultMinGap);
  Notify(TVexaNotify::fnCreated);
}

TVexaControl* TVexaSchemes::Active() const { return Owner() ? Owner()->GetActiveScheme() : nullptr; }

void TVexaSchemes::SetActive(TVexaControl* control) {
  if (Owner()) Owner()->SetActiveScheme(control);
}

void TVexaSchemes::PropChanged(TCustomProp& prop) {
  if (IVexaPanel* panel = Owner()) {
    // Each value is written through to the panel only when it differs from the panel's.
    if (&prop == width_ && GetWidth() != panel->DocWidth()) panel->SetDocWidth(GetWidth());
    if (&prop == height_ && GetHeight() != panel->DocHeight()) panel->SetDocHeight(GetHeight());
    if (&prop == minGap_ && GetConnectorsMinGap() != panel->ConnectorsMinGap()) {
      // A gap of zero or less is replaced by 1; that set re-enters this method and carries on with
      // 1, so the return keeps the refused value from being notified. Example: 0 becomes 1, the
      // panel takes 1 and the base notification runs once, for 1.
      if (GetConnectorsMinGap() <= 0) {
        SetConnectorsMinGap(1);
        return;
      }
      panel->SetConnectorsMinGap(GetConnectorsMinGap());
    }
  } else if (&prop == minGap_ && GetConnectorsMinGap() <= 0) {
    SetConnectorsMinGap(1);
    return;
  }
  TVexaServiceControl::PropChanged(prop);
  // Runs after the base notification, telling each scheme which dimension changed.
  if (&prop == width_ || &prop == height_) {
    for (int i = 0; i < GetCount(); ++i) GetScheme(i)->DocumentResized(&prop == width_);
  }
}

void TVexaSchemes::PropStored(TCustomProp& prop, std::string_view subName, bool& stored) {
  TVexaControl::PropStored(prop, subName, stored);
  if (!subName.empty()) return;
  // The size is always written; the gap only when it differs from the default.
  if (&prop == width_ || &prop == height_) stored = true;
  if (&prop == minGap_) stored = GetConnectorsMinGap() != kDefaultMinGap;
}

}  // namespace pv::graphics
