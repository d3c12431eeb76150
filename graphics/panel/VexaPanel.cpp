// Creation and teardown of the panel, its published settings and the central notification
// handler.

#include "panel/VexaPanel.h"

#include "document/DocumentClasses.h"
#include "document/Grid.h"
#include "document/Schemes.h"
#include "panel/PanelHistory.h"
#include "panel/PanelPaint.h"

namespace pv::graphics {

// Builds the panel around a caller-owned window and tears it down again, exposes the published
// settings, and funnels every control's notification through DocNotify. The constructor makes the
// three document roots before NewDocument fills them. Each setter stores a changed value and
// repaints only when it differs. DocNotify advances the document generation, sets the modified
// flag for structural changes, records controls created during a load, refreshes selection frames,
// and clears every panel pointer to a destroyed control before the host's OnNotify sees it.
TVexaPanel::TVexaPanel(panelwindow::IPanelWindow& window, bool editing)
    : window_(window),
      editing_(editing),
      paintList_(std::make_unique<TVexaPaintList>(*this)),
      history_(std::make_unique<TVexaPanelHistory>(*this)) {
  RegisterDocumentClasses();
  window_.SetEvents(this);
  schemes_ = TVexaControl::New<TVexaSchemes>(this, nullptr);
  layers_ = TVexaControl::New<TVexaLayers>(this, nullptr);
  grid_ = TVexaControl::New<TVexaGrid>(this, nullptr);
  grid_->SetHorizSize(10000);
  grid_->SetVertSize(10000);
  schemes_->SetWidth(kNewDocWidth);
  schemes_->SetHeight(kNewDocHeight);
  NewDocument();
  // NewDocument creates controls, and each fnCreated notification sets modified_ in DocNotify; a
  // fresh panel must still start unmodified.
  modified_ = false;
  UpdateScrollRange();
}

TVexaPanel::~TVexaPanel() {
  // Set first: while it is true, SelectControl skips UpdateSelectionFrames for controls leaving
  // the selection during teardown.
  destroying_ = true;
  ReleaseDrags();
  // Detached before anything is freed, so window callbacks no longer reach a half-destroyed panel.
  window_.SetEvents(nullptr);
  history_->SetActive(false);
  ClearDocument();
  history_->Clear();
  // With OnNotify empty, DocNotify returns before the host callback, so freeing the roots below
  // tells the host nothing.
  OnNotify = nullptr;
  schemes_->Free();
  layers_->Free();
  grid_->Free();
  while (!parentless_.empty()) parentless_.back()->Free();
}

THistory& TVexaPanel::History() { return *history_; }

// ---- Settings

void TVexaPanel::SetDocFrameColor(canvas::TColor color) {
  // Equal values return early, so re-setting a colour causes no repaint; RepaintWhenFramed
  // repaints only while the document frame is shown.
  if (color == docFrameColor_) return;
  docFrameColor_ = color;
  RepaintWhenFramed();
}

void TVexaPanel::SetDocShadowColor(canvas::TColor color) {
  if (color == docShadowColor_) return;
  docShadowColor_ = color;
  RepaintWhenFramed();
}

void TVexaPanel::SetDocSpaceBrush(const canvas::Brush& brush) {
  if (brush == docSpaceBrush_) return;
  docSpaceBrush_ = brush;
  Repaint();
}

void TVexaPanel::SetDocSpaceFill(bool on) {
  if (on == docSpaceFill_) return;
  docSpaceFill_ = on;
  Repaint();
}

void TVexaPanel::SetDocClipping(bool on) {
  if (on == docClipping_) return;
  docClipping_ = on;
  Repaint();
}

void TVexaPanel::SetSchemeBkStretch(bool on) {
  if (on == schemeBkStretch_) return;
  schemeBkStretch_ = on;
  Repaint();
}

void TVexaPanel::SetShowDocFrame(bool on) {
  if (on == showDocFrame_) return;
  showDocFrame_ = on;
  Repaint();
}

void TVexaPanel::SetShowEditPointGuide(bool on) {
  if (on == showEditPointGuide_) return;
  showEditPointGuide_ = on;
  // The guide is drawn over the point-edited control only.
  if (pointEdited_) pointEdited_->Invalidate();
}

void TVexaPanel::SetConnectorsMinGap(int32_t gap) {
  // A gap of zero or less is ignored and the old gap stays.
  if (gap == connectorsMinGap_ || gap <= 0) return;
  connectorsMinGap_ = gap;
  schemes_->SetConnectorsMinGap(gap);
  // Only connectors are told, after the schemes root holds the new gap.
  ForEachControl([](TVexaControl& c) {
    if (c.IsConnector()) c.MinimalGapChanged();
  });
}

bool TVexaPanel::GetShowGrid() const { return grid_->GetVisible(); }
void TVexaPanel::SetShowGrid(bool on) { grid_->SetVisible(on); }
bool TVexaPanel::GetShowPixGrid() const { return grid_->ShowPixGrid(); }
void TVexaPanel::SetShowPixGrid(bool on) { grid_->SetShowPixGrid(on); }
bool TVexaPanel::GetSnapToGrid() const { return grid_->Snap(); }
void TVexaPanel::SetSnapToGrid(bool on) { grid_->SetSnap(on); }
uint8_t TVexaPanel::GetSnapStyle() const { return grid_->SnapStyle(); }
void TVexaPanel::SetSnapStyle(uint8_t style) { grid_->SetSnapStyle(style); }
int32_t TVexaPanel::GetGridHorizSize() const { return grid_->HorizSize(); }
void TVexaPanel::SetGridHorizSize(int32_t size) { grid_->SetHorizSize(size); }
int32_t TVexaPanel::GetGridVertSize() const { return grid_->VertSize(); }
void TVexaPanel::SetGridVertSize(int32_t size) { grid_->SetVertSize(size); }
canvas::TColor TVexaPanel::GetGridColor() const { return grid_->GridColor(); }
void TVexaPanel::SetGridColor(canvas::TColor color) { grid_->SetGridColor(color); }
canvas::TColor TVexaPanel::GetGridPixColor() const { return grid_->GridPixColor(); }
void TVexaPanel::SetGridPixColor(canvas::TColor color) { grid_->SetGridPixColor(color); }

void TVexaPanel::Click(TPoint clientPoint) {
  // Only a viewer in the select mode with an active scheme follows references; OnClick fires in
  // every case.
  if (!editing_ && toolMode_ == 0 && activeScheme_) {
    // Hit tests run in window pixels.
    TVexaControl* hit = ControlAtPixel(clientPoint.x, clientPoint.y);
    TVexaControl* target = hit ? hit->GetReference() : nullptr;
    if (target) SetActiveScheme(target);
  }
  if (OnClick) OnClick(*this);
}

void TVexaPanel::PaintSchemeEvent(canvas::Canvas& canvas, TVexaControl& scheme) {
  if (OnPaintScheme) OnPaintScheme(*this, canvas, scheme);
}

// ---- Notifications

void TVexaPanel::DocNotify(TVexaControl* control, TVexaNotify notify) {
  // Any notification but a pan or a selection change counts as a document change; a newer
  // generation makes the schemes' paint indexes stale.
  if (notify != TVexaNotify::fnPan && notify != TVexaNotify::fnSelect) ++docGeneration_;
  switch (notify) {
    case TVexaNotify::fnOrder:
    case TVexaNotify::fnLayers:
    case TVexaNotify::fnSchemes:
    case TVexaNotify::fnCreated:
    case TVexaNotify::fnDestroyed:
      modified_ = true;
      break;
    default:
      break;
  }
  if (control) {
    // insert(...).second is false for a control already recorded, so each control enters
    // loadedOrder_ once, in creation order.
    if (notify == TVexaNotify::fnCreated && loading_ > 0 && loadedControls_.insert(control).second) {
      loadedOrder_.push_back(control);
    }
    const bool selected = IsSelected(control);
    // A geometry or edit-point change moves the frames only for a selected control; a selection
    // change always refreshes them.
    if (selected && (notify == TVexaNotify::fnRect || notify == TVexaNotify::fnEditPoints)) UpdateSelectionFrames();
    if (notify == TVexaNotify::fnSelect) UpdateSelectionFrames();
    if (notify == TVexaNotify::fnDestroyed) {
      // Every pointer the panel keeps to the destroyed control is cleared here, so later hover,
      // hint, point-edit or link code never reaches freed memory.
      loadedControls_.erase(control);
      if (hovered_ == control) hovered_ = nullptr;
      if (hintControl_ == control) hintControl_ = nullptr;
      if (pointEdited_ == control) pointEdited_ = nullptr;
      if (pointsUpdated_ == control) pointsUpdated_ = nullptr;
      if (linkControl_ == control) HighlightLinkPoint(nullptr, -1, {});
      // A host may free the layers or schemes themselves (a viewer clearing its document
      // before a conversion): the panel must not go on pointing at them.
      if (activeLayer_ == control) activeLayer_ = nullptr;
      if (activeScheme_ == control) activeScheme_ = nullptr;
    }
  }
  if (!OnNotify) return;
  // A control outside the document reaches the host only with fnDestroyed; a null control always
  // does.
  if (notify == TVexaNotify::fnDestroyed || !control || ControlInDocument(*control)) OnNotify(*this, control, notify);
}

void TVexaPanel::DoPropBeforeChanged(TVexaControl& control, TCustomProp& prop) {
  if (OnPropBeforeChanged) OnPropBeforeChanged(*this, control, prop);
}

void TVexaPanel::DoPropChanged(TVexaControl& control, TCustomProp& prop) {
  // A property change is a document change too: paint indexes go stale and the document counts as
  // modified before the host hears of it.
  ++docGeneration_;
  modified_ = true;
  if (OnPropChanged) OnPropChanged(*this, control, prop);
}

}  // namespace pv::graphics
