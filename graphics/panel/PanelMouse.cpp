// The tool modes of the panel and what the mouse does in each: selecting by click and by
// band, moving the selection as one undo step, zooming by click and by band, panning, the
// start and end of resizing by a handle, the cursor of each mode, the hover state and its
// hint, and creating a control by program.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actions/CreateDestroyGroups.h"
#include "actions/PanelGroups.h"
#include "document/Grid.h"
#include "document/Schemes.h"
#include "document/ServiceControls.h"
#include "forms/CursorIds.h"
#include "panel/PanelHistory.h"
#include "panel/PanelPaint.h"
#include "panel/VexaPanel.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

using panelwindow::ButtonFlag;
using panelwindow::TScrollBarKind;
using panelwindow::ssCtrl;
using panelwindow::ssLeft;
using panelwindow::ssShift;
using winmath::ClampToInt32;
using winmath::MulDiv;

namespace {

// Each switch below hands modes 9 to 12 to the point-editing handlers in its default branch.
bool IsPointEditMode(int mode) { return mode >= 9 && mode <= 12; }

// Moving, resizing, dragging points and segments.
bool ChangesDocument(int mode) { return mode == 5 || mode == 7 || mode == 8 || mode == 11 || mode == 12; }

// Swaps corners where needed so that left ≤ right and top ≤ bottom; a band dragged up and left
// becomes the same rectangle as one dragged down and right.
TRect NormalizedRect(const TRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Subtracts in 64 bits and passes the result through ClampToInt32, so coordinates near the int32
// limits don't overflow.
TPoint Minus(TPoint a, TPoint b) {
  return {ClampToInt32(static_cast<int64_t>(a.x) - b.x), ClampToInt32(static_cast<int64_t>(a.y) - b.y)};
}

// The corner of a selection handle's cursor.
int HandleCursor(int handle) {
  // Follows HandleAtPoint's numbering: 1 and 8 are the top-left and bottom-right corners, 3 and 6
  // the other two, 2 and 7 the top and bottom middles, 4 and 5 the left and right middles; 0 or
  // anything else gives the default cursor.
  switch (handle) {
    case 1: case 8: return forms::crSizeNWSE;
    case 2: case 7: return forms::crSizeNS;
    case 3: case 6: return forms::crSizeNESW;
    case 4: case 5: return forms::crSizeWE;
    default: return forms::crDefault;
  }
}

// CreateControl uses this to snap only a new control's left-top corner.
constexpr uint8_t kSnapLeftTop = static_cast<uint8_t>(TVexaSnap::snLeft) | static_cast<uint8_t>(TVexaSnap::snTop);

}  // namespace

// ---- Modes

void TVexaPanel::SetToolMode(int mode) {
  // The old mode is finished before the field changes and the new one started after, so each
  // handler sees its own mode; setting the current mode again does nothing.
  if (mode == toolMode_) return;
  FinishToolMode(toolMode_);
  toolMode_ = mode;
  StartToolMode(mode);
  UpdateCursor(mousePos_.x, mousePos_.y);
  if (OnToolMode) OnToolMode(*this);
}

// Cancelling ends a band selection or a zoom band without its effect. A band also ends without
// toggling when the base mode is 9 and a point was edited.
void TVexaPanel::FinishToolMode(int mode) {
  switch (mode) {
    case 1:
      if (!cancelling_ && !(baseToolMode_ == 9 && pointEdited_)) ToggleBandSelection();
      SetRubberBand({});
      break;
    case 3:
      if (!cancelling_) ZoomToBand();
      SetRubberBand({});
      break;
    case 5:
      history_->EndPanelGroup(&TPanelSizeMoveHistoryGroup::ClassInfo);
      break;
    case 7:
    case 8:
      // The loop runs over a copy, so changes to selection_ during EndTransformation don't disturb
      // it. EndPanelGroup closes only an open size/move group, so a resize that joined a creation
      // group leaves that group open.
      for (TVexaControl* c : std::vector<TVexaControl*>(selection_)) c->EndTransformation();
      history_->EndPanelGroup(&TPanelSizeMoveHistoryGroup::ClassInfo);
      break;
    default:
      if (IsPointEditMode(mode)) FinishPointEditMode(mode);
      break;
  }
}

// Every gesture mode records where it began; modes 5, 7 and 8 also note the history's count and
// open a size/move group, except for 7 and 8 while a creation group is open.
void TVexaPanel::StartToolMode(int mode) {
  switch (mode) {
    case 0:
    case 2:
      SetRubberBand({});
      if (mode == 0) baseToolMode_ = 0;
      break;
    case 1:
      startPoint_ = MouseDocPoint();
      break;
    case 3:
      startPoint_ = MouseDocPoint();
      startMousePos_ = mousePos_;
      SetRubberBand({startPoint_.x, startPoint_.y, startPoint_.x, startPoint_.y});
      break;
    case 5:
      startPoint_ = lastMovedPoint_ = MouseDocPoint();
      gestureHistoryCount_ = history_->Count();
      history_->BeginPanelGroup(TPanelSizeMoveHistoryGroup::ClassInfo);
      break;
    case 7:
    case 8: {
      transformRect_ = SelectionDocRect();
      for (TVexaControl* c : std::vector<TVexaControl*>(selection_)) {
        c->BeginTransformation({transformRect_.left, transformRect_.top});
      }
      // Mode 8 drags the bottom-right corner wherever the mouse took hold.
      startPoint_ = mode == 8 ? TPoint{transformRect_.right, transformRect_.bottom} : MouseDocPoint();
      gestureHistoryCount_ = history_->Count();
      const THistoryGroup* open = history_->OpenGroup();
      // While a control is being created, its sizing joins the open creation group instead of
      // starting a step of its own, so one undo removes the control with its size.
      const bool creating = open && (&open->ClassType() == &TPanelCreateControlsHistoryGroup::ClassInfo ||
                                     &open->ClassType() == &TControlCreateHistoryGroup::ClassInfo);
      if (!creating) history_->BeginPanelGroup(TPanelSizeMoveHistoryGroup::ClassInfo);
      break;
    }
    case 15:
      // Panning is measured against the scroll positions and mouse position of the press.
      startScrollPos_ = {window_.ScrollPos(TScrollBarKind::Horizontal), window_.ScrollPos(TScrollBarKind::Vertical)};
      startMousePos_ = mousePos_;
      break;
    default:
      // Mode 9, like mode 0 above, becomes the base mode that MouseUp returns to after a gesture.
      if (mode == 9) baseToolMode_ = 9;
      if (IsPointEditMode(mode)) StartPointEditMode(mode);
      break;
  }
}

// Modes 1, 3, 5, 7, 8, 10 to 12 and 15 count as gestures; 0, 2, 4, 6, 9 and 14 do not.
bool TVexaPanel::IsGestureMode(int mode) {
  switch (mode) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 11: case 12: case 15: return true;
    default: return false;
  }
}

// ---- Mouse

void TVexaPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  mousePos_ = {x, y};
  mouseShift_ = shift;
  // The second press of a double click starts nothing of its own.
  if (!(shift & panelwindow::ssDouble)) {
    // Kept so that MouseMove can tell when the release was lost and WindowMouseUp can tell a
    // click.
    gestureButton_ = button;
    const bool left = button == TMouseButton::mbLeft;
    switch (toolMode_) {
      case 0:
        // In mode 0 a panel that isn't editing selects nothing on a press.
        if (editing_) SelectOnMouseDown(shift);
        break;
      case 2:
        if (left) SetToolMode(3);
        break;
      case 4:
        if (left && !selection_.empty()) SetToolMode(5);
        break;
      case 6:
        if (left && !selection_.empty()) SetToolMode(7);
        break;
      case 14:
        if (left) SetToolMode(15);
        break;
      default:
        if (IsPointEditMode(toolMode_)) PointEditMouseDown(button, shift, x, y);
        break;
    }
  }
  // Hover is refreshed on every press, double clicks included, before the host's event runs.
  UpdateHover();
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

// With Ctrl the control under the mouse is ignored. Shift toggles the control hit, or starts a
// band without clearing when none is hit. Otherwise a press on empty space, or with Ctrl, clears
// the selection and starts a band, while a press on an unselected control makes it the only
// selection in one selection update; a press on any control then starts moving.
void TVexaPanel::SelectOnMouseDown(TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0;
  TVexaControl* hit = ctrl ? nullptr : ControlAtPixel(mousePos_.x, mousePos_.y);
  if (shift & ssShift) {
    if (!hit) {
      SetToolMode(1);
    } else if (IsSelected(hit)) {
      Unselect(hit);
    } else {
      SelectOne(hit);
    }
    return;
  }
  if (ctrl || !hit) {
    UnselectAll();
    SetToolMode(1);
    return;
  }
  if (!IsSelected(hit)) {
    BeginSelectionUpdate(false);
    UnselectAll();
    SelectOne(hit);
    EndSelectionUpdate(false);
  }
  if (!selection_.empty()) SetToolMode(5);
}

void TVexaPanel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  mousePos_ = {x, y};
  mouseShift_ = shift;
  // A popup opened on the press took the release: the gesture ends here as if released.
  if (gestureButton_ && !(shift & ButtonFlag(*gestureButton_))) FinishLostGesture();
  // A gesture that changes the document each step keeps the hover of its press: finding the
  // control under the mouse anew would index the changed document at every step.
  if (!ChangesDocument(toolMode_)) UpdateHover();
  HandleMouseMove(shift);
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

// Refreshes the hint, advances the current mode by the mouse's new place, which may switch the
// mode, and sets the cursor for whatever mode results.
void TVexaPanel::HandleMouseMove(TShiftState shift) {
  const int32_t x = mousePos_.x;
  const int32_t y = mousePos_.y;
  UpdateHint();
  switch (toolMode_) {
    case 0:
      if (!editing_) break;
      // With no handle under the mouse, entering mode 4 also needs that no point was being edited.
      handle_ = HandleAtPoint(x, y);
      if (handle_ != 0) {
        SetToolMode(6);
      } else if (!pointEdited_ && PointerOverEditRegion(x, y)) {
        SetToolMode(4);
      }
      break;
    case 1:
    case 3: {
      // The larger side takes one unit more, so that the band holds the current point.
      const TPoint p = MouseDocPoint();
      // Example: a start at (10, 20) and the mouse at (5, 30) give (5, 20, 10, 30), then the band
      // (5, 20, 11, 31).
      const TRect band = NormalizedRect({startPoint_.x, startPoint_.y, p.x, p.y});
      SetRubberBand({band.left, band.top, ClampToInt32(static_cast<int64_t>(band.right) + 1),
                     ClampToInt32(static_cast<int64_t>(band.bottom) + 1)});
      break;
    }
    case 4:
      if (!PointerOverEditRegion(x, y)) SetToolMode(0);
      break;
    case 5:
      MoveWithMouse(shift);
      break;
    case 6:
      handle_ = HandleAtPoint(x, y);
      // Leaving all handles returns to the base mode, 0 or 9.
      if (handle_ == 0) SetToolMode(baseToolMode_);
      break;
    case 7:
    case 8: {
      // Resizing follows the mouse only while the left button is held.
      if (!(shift & ssLeft)) break;
      const TPoint d = Minus(MouseDocPoint(), startPoint_);
      // One pixel at 100 %: the dragged edge lands past the pixel under the mouse.
      const int32_t dx = d.x > 0 ? ClampToInt32(static_cast<int64_t>(d.x) + 1000) : d.x;
      // Example: a travel of 2500 becomes 3500, while 0 or -2500 stay as they are.
      const int32_t dy = d.y > 0 ? ClampToInt32(static_cast<int64_t>(d.y) + 1000) : d.y;
      // Mode 8 always drags handle 8, the bottom-right corner, matching the start point
      // StartToolMode set; mode 7 drags the handle that was hovered.
      ResizeSelection(dx, dy, true, toolMode_ == 8 ? 8 : handle_, true, (shift & ssCtrl) != 0);
      break;
    }
    case 15:
      PanWithMouse(shift);
      break;
    default:
      if (IsPointEditMode(toolMode_)) PointEditMouseMove(shift, x, y);
      break;
  }
  UpdateCursor(x, y);
}

// The step is measured from the last point applied, not from the start, so a part that snapping
// held back is made up on a later move. Ctrl example: start (0, 0), last applied (40, 10), mouse
// (50, 12): x has moved more, so delta.y becomes -10 and the selection returns to its starting row
// while x follows the mouse.
void TVexaPanel::MoveWithMouse(TShiftState shift) {
  const TPoint p = MouseDocPoint();
  TPoint delta = Minus(p, lastMovedPoint_);
  // DoSnap adjusts the delta in place against the selection's document rectangle and the grid's
  // sizes and style.
  if (grid_->Snap()) DoSnap(grid_->HorizSize(), grid_->VertSize(), 0, grid_->SnapStyle(), delta, SelectionDocRect());
  if (shift & ssCtrl) {
    // The axis moved less since the start goes back to where the selection began.
    const TPoint moved = Minus(p, startPoint_);
    if (std::abs(static_cast<int64_t>(moved.x)) < std::abs(static_cast<int64_t>(moved.y))) {
      delta.x = Minus(startPoint_, lastMovedPoint_).x;
    } else {
      delta.y = Minus(startPoint_, lastMovedPoint_).y;
    }
  }
  if (delta.x != 0 || delta.y != 0) {
    MoveSelection(delta.x, delta.y);
    lastMovedPoint_ = {ClampToInt32(static_cast<int64_t>(lastMovedPoint_.x) + delta.x),
                       ClampToInt32(static_cast<int64_t>(lastMovedPoint_.y) + delta.y)};
  }
  // Only while moving in mode 5 does the mouse leaving the client area start automatic dragging.
  if (AutoDragEnabled && toolMode_ == 5) {
    const TRect client = window_.ClientRect();
    const bool outside = mousePos_.x < client.left || mousePos_.y < client.top || mousePos_.x >= client.right ||
                         mousePos_.y >= client.bottom;
    if (outside) StartAutoDrag();
  }
}

// With neither scroll bar shown there is nothing to pan. The scroll position is the press's
// position minus the mouse's travel: a drag 30 pixels right sets the horizontal position 30 lower.
// Ctrl keeps only the axis with more travel, and the panel repaints only if the origin changed.
void TVexaPanel::PanWithMouse(TShiftState shift) {
  if (!window_.ScrollBarVisible(TScrollBarKind::Horizontal) && !window_.ScrollBarVisible(TScrollBarKind::Vertical)) {
    return;
  }
  TPoint d = Minus(mousePos_, startMousePos_);
  if (shift & ssCtrl) {
    if (std::abs(static_cast<int64_t>(d.x)) < std::abs(static_cast<int64_t>(d.y))) {
      d.x = 0;
    } else {
      d.y = 0;
    }
  }
  window_.SetScrollPos(TScrollBarKind::Horizontal, Minus(startScrollPos_, d).x);
  window_.SetScrollPos(TScrollBarKind::Vertical, Minus(startScrollPos_, d).y);
  const TPoint before = origin_;
  UpdateOrigin();
  if (origin_ != before) Repaint();
}

void TVexaPanel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  mousePos_ = {x, y};
  mouseShift_ = shift;
  // Cleared first, so a release that FinishLostGesture synthesizes is not detected as lost again.
  gestureButton_.reset();
  if (toolMode_ == 8 && selection_.size() == 1) {
    // A control dragged out to a couple of pixels was a slip of the hand.
    const TRect r = selection_.front()->GetDocRect();
    // Two pixels in document units at the current scale: 2 at a scale of 100000, 1 at 200000. Only
    // a single control dragged out in mode 8 is checked.
    const int32_t least = MulDiv(2, 100000, scale_);
    if (RectWidth(NormalizedRect(r)) <= least || RectHeight(NormalizedRect(r)) <= least) DeleteSelected();
  }
  // Zoom returns to mode 2, panning to mode 14, and the other gestures to the base mode.
  switch (toolMode_) {
    case 3:
      SetToolMode(2);
      break;
    case 15:
      SetToolMode(14);
      break;
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
      SetToolMode(baseToolMode_);
      break;
    default:
      if (IsPointEditMode(toolMode_)) {
        PointEditMouseUp(button, shift, x, y);
        SetToolMode(baseToolMode_);
      }
      break;
  }
  UpdateHover();
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TVexaPanel::FinishLostGesture() {
  if (!gestureButton_) return;
  const TMouseButton button = *gestureButton_;
  // The release is replayed with its button's flag removed from the last shift state, as a real
  // release would report it.
  MouseUp(button, mouseShift_ & ~ButtonFlag(button), mousePos_.x, mousePos_.y);
}

// ---- What the selection tools do at their end

void TVexaPanel::ToggleBandSelection() {
  // Only direct children of the active scheme are tested. A control counts when strictly inside
  // the band, so touching an edge is not enough, or, with SelectPartialOverlapped, when it
  // overlaps at all; counted controls flip their selection, the selected ones being unselected
  // together after the loop.
  const TRect band = NormalizedRect(rubberBand_);
  TVexaControl* scheme = activeScheme_;
  if (!scheme) return;
  BeginSelectionUpdate(false);
  std::vector<TVexaControl*> unselect;
  for (int i = 0; i < scheme->GetCount(); ++i) {
    TVexaControl* c = scheme->GetChild(i);
    const TRect r = NormalizedRect(c->GetDocRect());
    const bool inside = r.left > band.left && r.right < band.right && r.top > band.top && r.bottom < band.bottom;
    const bool overlaps = SelectPartialOverlapped && r.left < band.right && r.right > band.left &&
                          r.top < band.bottom && r.bottom > band.top;
    if (!inside && !overlaps) continue;
    if (IsSelected(c)) {
      unselect.push_back(c);
    } else {
      SelectOne(c);
    }
  }
  UnselectMany(unselect);
  EndSelectionUpdate(false);
}

void TVexaPanel::ZoomToBand() {
  const TRect band = NormalizedRect(rubberBand_);
  // Under 3 pixels of travel on both axes counts as a click.
  const bool click = std::abs(static_cast<int64_t>(mousePos_.x) - startMousePos_.x) < 3 &&
                     std::abs(static_cast<int64_t>(mousePos_.y) - startMousePos_.y) < 3;
  double scale = 0;
  // A click zooms in by 2 and zoom-out halves the scale; Ctrl reaches here only through zoomOut_,
  // which UpdateCursor sets.
  if (click || zoomOut_) {
    scale = zoomOut_ ? scale_ / 2 : static_cast<double>(scale_) * 2;
  } else {
    const TRect client = window_.ClientRect();
    // Each ratio in real numbers: a band of a few pixels gives a large scale, never a zero one.
    const double bandWidth = static_cast<double>(RectWidth(band)) * scale_ / 100000;
    const double bandHeight = static_cast<double>(RectHeight(band)) * scale_ / 100000;
    const double rx = bandWidth < 1 ? 1 : RectWidth(client) / bandWidth;
    const double ry = bandHeight < 1 ? 1 : RectHeight(client) / bandHeight;
    // Example: a band 400 by 200 pixels on screen in a client of 800 by 600 gives ratios 2 and 3;
    // the smaller, 2, keeps the whole band visible, so the scale doubles.
    scale = std::round(std::min(rx, ry) * scale_);
  }
  // Whatever the route, the scale ends within kMinScale and kMaxScale before the band is centred.
  const auto clamped = static_cast<int32_t>(std::clamp<double>(scale, kMinScale, kMaxScale));
  SetScaleAndCenter(clamped, band);
}

// ---- Handles, cursor, hover and hints

int TVexaPanel::HandleAtPoint(int32_t x, int32_t y) const {
  // The selection's pixel rectangle is widened by 6 each side and cut into thirds. Example: a
  // selection from 0 to 94 gives a box from -6 to 100 and a third of 35, so x below 29 is the left
  // column and x above 65 the right. The top row gives 1 to 3, the bottom row 6 to 8, the middle
  // row 4 on the left and 5 otherwise.
  if (!GetHandlesRegion().Contains(x, y)) return 0;
  const TRect r = DocToPixelRect(SelectionDocRect());
  const TRect box{r.left - 6, r.top - 6, r.right + 6, r.bottom + 6};
  const int32_t a = RectWidth(box) / 3;
  const int32_t b = RectHeight(box) / 3;
  const int column = x < box.left + a ? 0 : x > box.right - a ? 2 : 1;
  if (y < box.top + b) return 1 + column;
  if (y > box.bottom - b) return 6 + column;
  return column == 0 ? 4 : 5;
}

void TVexaPanel::UpdateCursor(int32_t x, int32_t y) {
  int cursor = forms::crDefault;
  switch (toolMode_) {
    case 0:
    case 8:
      if (!editing_) {
        // At the mouse's own position the control found by UpdateHover is reused instead of a new
        // hit test.
        TVexaControl* hit = (TPoint{x, y} == mousePos_) ? hoveredTop_ : ControlAtPixel(x, y);
        if (hit && hit->GetReference()) cursor = forms::crHandPoint;
      }
      break;
    case 2:
    case 3:
      zoomOut_ = (mouseShift_ & ssCtrl) != 0;
      cursor = zoomOut_ ? forms::crZoomOut : forms::crZoomIn;
      break;
    case 4:
    case 5:
      cursor = forms::crSizeAll;
      break;
    case 6:
    case 7:
      cursor = HandleCursor(handle_);
      break;
    case 14:
      cursor = forms::crPan;
      break;
    case 15:
      cursor = forms::crPanning;
      break;
    default:
      if (IsPointEditMode(toolMode_)) cursor = PointEditCursor(x, y);
      break;
  }
  // The host may change the cursor; the window is told only when the result differs from the last
  // one set.
  if (OnUpdateCursor) OnUpdateCursor(*this, cursor);
  if (cursor == cursor_) return;
  cursor_ = cursor;
  window_.SetCursor(cursor);
}

TVexaControl* TVexaPanel::ControlAtPixel(int32_t x, int32_t y) {
  if (!activeScheme_) return nullptr;
  if (!activeScheme_->IsCustomScheme()) return activeScheme_->FindControlAt(x, y);
  // The paint index holds what paints near the point, in paint order: the last one there
  // that takes the point is on top. Hit tests reach a few pixels past a control's paint
  // extent at most (the tolerance of a thin line), so the query looks that far around.
  const TRect r = activeScheme_->GetDocRect();
  const TVexaPaintIndex& index = PaintIndexOf(*activeScheme_, r.left, r.top);
  const TPoint a = PixelToDocPoint({x - kHitReach, y - kHitReach});
  const TPoint b = PixelToDocPoint({x + kHitReach + 1, y + kHitReach + 1});
  // hitCandidates_ is a member buffer that each query refills.
  index.Query({a.x, a.y, b.x, b.y}, hitCandidates_);
  // Walked from the end, so the control painted last wins among those visible, selectable and
  // containing the point.
  for (auto it = hitCandidates_.rbegin(); it != hitCandidates_.rend(); ++it) {
    TVexaControl* c = *it;
    if (c->GetVisible() && c->IsSelectable() && c->IsPointInside(x, y)) return c;
  }
  return nullptr;
}

// hoveredTop_ is the control hit, hovered_ the last visible child of it that contains the point,
// or the control itself; nothing deeper is searched.
void TVexaPanel::UpdateHover() {
  hoveredTop_ = ControlAtPixel(mousePos_.x, mousePos_.y);
  hovered_ = hoveredTop_;
  if (!hoveredTop_) return;
  // One level inside: the last visible child there.
  for (int i = hoveredTop_->GetCount(); i-- > 0;) {
    TVexaControl* child = hoveredTop_->GetChild(i);
    if (child->GetVisible() && child->IsPointInside(mousePos_.x, mousePos_.y)) {
      hovered_ = child;
      break;
    }
  }
}

void TVexaPanel::UpdateHint() {
  TVexaControl* hint = nullptr;
  // Hints appear only in mode 0 with ShowHint set and the host allowing. The walk goes up from
  // hovered_ and stops at hoveredTop_; the active scheme stands in when no control there has text,
  // and a hint whose control doesn't show hints is dropped.
  if (toolMode_ == 0 && ShowHint && DoNeedHint()) {
    for (TVexaControl* c = hovered_; c; c = c->GetParent()) {
      if (!c->Hint().GetText().empty()) {
        hint = c;
        break;
      }
      if (c == hoveredTop_) break;
    }
    if (!hint && activeScheme_ && activeScheme_->IsPointInside(mousePos_.x, mousePos_.y)) hint = activeScheme_;
    if (hint && !hint->GetShowHint()) hint = nullptr;
  }
  // The tooltip is touched only when the hinted control changes; it is cleared first, and the host
  // may edit or refuse the text.
  if (hint == hintControl_) return;
  hintControl_ = hint;
  window_.SetToolTip({});
  if (!hint) return;
  std::string text = hint->Hint().GetText();
  if (DoShowHint(text) && !text.empty()) window_.SetToolTip(text);
}

bool TVexaPanel::DoNeedHint() {
  bool allow = true;
  if (OnNeedHint) OnNeedHint(*this, allow);
  return allow;
}

bool TVexaPanel::DoShowHint(std::string& text) {
  bool canShow = true;
  if (OnShowHint) OnShowHint(*this, hintControl_, text, canShow);
  return canShow;
}

// ---- Creation (resizing is PanelResize.cpp)

bool TVexaPanel::TakesNewControls(const TVexaControl* layer) {
  // A layer takes new controls only as a TVexaLayer that is visible, selectable, moveable and not
  // read-only.
  const auto* l = dynamic_cast<const TVexaLayer*>(layer);
  return l && l->GetVisible() && l->GetSelectable() && l->GetMoveable() && !l->GetReadOnly();
}

TVexaControl* TVexaPanel::CreateControl(const TVexaControlClass& controlClass, int32_t left, int32_t top,
                                        int32_t width, int32_t height, bool snap, TVexaControl* layer,
                                        TVexaControl* scheme) {
  // Null scheme and layer mean the active ones; the checks below throw EPanelError instead of
  // creating on an unusable layer.
  if (!scheme) scheme = activeScheme_;
  if (!layer) layer = activeLayer_;
  if (!scheme) throw EPanelError("Scheme must exist");
  if (!layer) throw EPanelError("Layer must exist");
  if (!TakesNewControls(layer)) throw EPanelError("Can't create control on invisible or disabled layer");
  if (!controlClass.create) throw EPanelError(std::string("Cannot create a control of class ") + controlClass.Name());
  TVexaControl* control = controlClass.create(this, scheme, layer);
  // A zero width or height keeps the size the new control was created with.
  if (width == 0) width = control->GetWidth();
  if (height == 0) height = control->GetHeight();
  if (snap && grid_->Snap()) {
    // The left-top corner onto the grid, by the rule every snap of the panel follows.
    TPoint delta{0, 0};
    // Snapping a zero-sized rectangle at the corner moves only that corner onto the grid.
    DoSnap(grid_->HorizSize(), grid_->VertSize(), 0, kSnapLeftTop, delta, {left, top, left, top});
    left = ClampToInt32(static_cast<int64_t>(left) + delta.x);
    top = ClampToInt32(static_cast<int64_t>(top) + delta.y);
  }
  // The rectangle joins the creation step: undo takes the control away in one step.
  THistoryGroup* creation = nullptr;
  const int last = history_->Count() - 1;
  // The last step is reopened only when no group is open, the current position is that last step,
  // and it is a control creation group; otherwise the rectangle is recorded as usual.
  if (!history_->OpenGroup() && last >= 0 && history_->ActionIndex() == last &&
      &history_->GetAction(last)->ClassType() == &TControlCreateHistoryGroup::ClassInfo) {
    creation = history_->ReopenLastGroup();
  }
  control->SetDocRect({left, top, ClampToInt32(static_cast<int64_t>(left) + width),
                       ClampToInt32(static_cast<int64_t>(top) + height)});
  if (creation) history_->EndAction();
  if (OnControlCreate) OnControlCreate(*this, *control);
  return control;
}

// ---- The window's input

void TVexaPanel::WindowMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  MouseDown(button, shift, x, y);
}

void TVexaPanel::WindowMouseMove(TShiftState shift, int32_t x, int32_t y) { MouseMove(shift, x, y); }

void TVexaPanel::WindowMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // A left press released over the window is a click.
  const TRect client = window_.ClientRect();
  // Click runs before MouseUp, while gestureButton_ still holds the press's button.
  const bool click = button == TMouseButton::mbLeft && gestureButton_ == TMouseButton::mbLeft && x >= client.left &&
                     y >= client.top && x < client.right && y < client.bottom;
  if (click) Click({x, y});
  MouseUp(button, shift, x, y);
}

void TVexaPanel::WindowDoubleClick(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // A double click goes in as a press with ssDouble, which only refreshes the hover and fires the
  // host's event.
  MouseDown(button, shift | panelwindow::ssDouble, x, y);
}

// Losing focus, like being hidden, ends a gesture in progress as if its button were released.
void TVexaPanel::WindowFocusLost() { FinishLostGesture(); }

void TVexaPanel::WindowHidden() { FinishLostGesture(); }

}  // namespace pv::graphics
