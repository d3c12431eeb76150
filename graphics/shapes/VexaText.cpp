/*
 * Draws a text inside a box and, with AutoSize, keeps the box sized to the text. CreateProperties
 * and ControlCreate set up the properties and their defaults, and PropStored writes out only the
 * values that differ from those defaults. PropChanged sends a switch of AutoSize to ApplyAutoSize
 * and any other change to FollowText; both measure the text through TextSize and TextRect, then
 * set the height, and the width unless it is kept, under the sizing_ flag. They mark the sized
 * edges read-only. GetRefreshRect keeps a measured extent per panel Scale, and Paint insets the
 * box by its frame before laying the text out.
 */
#include "shapes/VexaText.h"

#include <algorithm>
#include <cmath>

#include "base/Units.h"
#include "canvas/BitmapCanvas.h"
#include "controls/VexaPanel.h"
#include "document/FlagScope.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

// Registered under TVexaBox, so the class chain and the stored form begin with the box's.
const TVexaControlClass TVexaText::ClassInfo{{"TVexaText", &TVexaBox::ClassInfo.ref},
                                             &TVexaControl::Creator<TVexaText>};

namespace {

// The name's position is the enum index; GetAlignment's index is compared against TTextAlignment
// values cast to int, so this order must follow that enum.
const std::vector<std::string> kAlignmentNames{"LeftJustify", "RightJustify", "Center"};
// Same rule for TTextLayout: Top 0, Center 1, Bottom 2.
const std::vector<std::string> kLayoutNames{"Top", "Center", "Bottom"};

// Sizes below are summed in 64 bits and pass through this before they become int32_t coordinates.
int32_t Clamp32(int64_t v) { return winmath::ClampToInt32(v); }

}  // namespace

// --- properties and creation

void TVexaText::CreateProperties() {
  // The box's Create calls run first, which puts Brush, Pen and Roundness ahead of the text's own
  // properties in creation order.
  TVexaBox::CreateProperties();
  TPropList& p = Props();
  autoSize_ = p.Create<TBoolProp>("AutoSize");
  text_ = p.Create<TStrListProp>("Text");
  font_ = p.Create<TFontProp>("Font");
  wordWrap_ = p.Create<TBoolProp>("WordWrap");
  grayed_ = p.Create<TBoolProp>("Grayed");
  angle_ = p.Create<TIntProp>("Angle");
  alignment_ = p.Create<TEnumProp>("Alignment", &kAlignmentNames);
  layout_ = p.Create<TEnumProp>("Layout", &kLayoutNames);
  precise_ = p.Create<TBoolProp>("Precise");
  // Created last: PropChanged treats a null preciseJustify_ as the sign that creation is still
  // under way.
  preciseJustify_ = p.Create<TBoolProp>("PreciseJustify");
}

void TVexaText::ControlCreate() {
  TVexaBox::ControlCreate();
  // A new text shows its control's name.
  text_->SetText(GetName());
  Brush().SetColor(canvas::clNone);
  // A clear pen is a text's default, which is why PropStored writes Pen.Style only when it is not
  // clear.
  Pen().SetStyle(canvas::PenStyle::Clear);
  // The whole box hits, not only its outline, though its brush is clear.
  SetHitAsFilled(true);
}

void TVexaText::ControlDestroy() {
  // The formator is released before the box tears down.
  formator_.reset();
  TVexaBox::ControlDestroy();
}

void TVexaText::PropStored(TCustomProp& prop, std::string_view subName, bool& stored) {
  TVexaBox::PropStored(prop, subName, stored);
  // Checked before the subName test because Style is a sub-property of the pen.
  if (&prop == &Pen() && subName == "Style") stored = Pen().GetStyle() != canvas::PenStyle::Clear;
  if (!subName.empty()) return;
  // Each property is stored only when it differs from the default that ControlCreate and property
  // creation leave, so a load starts from those defaults.
  if (&prop == autoSize_) stored = GetAutoSize();
  if (&prop == text_) stored = text_->GetCount() > 0;
  if (&prop == wordWrap_) stored = GetWordWrap();
  if (&prop == grayed_) stored = GetGrayed();
  if (&prop == angle_) stored = GetAngle() != 0;
  if (&prop == alignment_) stored = GetAlignment() != 0;
  if (&prop == layout_) stored = GetLayout() != 0;
  if (&prop == precise_) stored = GetPrecise();
  if (&prop == preciseJustify_) stored = GetPreciseJustify();
}

void TVexaText::Rotate(const TRotateRec& rec) {
  // In 64 bits: a loaded angle may be anything.
  int64_t angle = (int64_t{GetAngle()} + rec.angle) % 360;
  if (angle < 0) angle += 360;
  SetAngle(static_cast<int32_t>(angle));
  // A turned text stops following its text's size.
  if (angle != 0) SetAutoSize(false);
  TVexaBox::Rotate(rec);
}

// --- AutoSize

void TVexaText::RestoreDocRect(const TWideRect& rect) {
  // The current read-only flags are saved and lifted so the base can write the size. They are put
  // back on both the normal path and the exception path.
  const bool width = width_->HasFlag(pfReadOnly);
  const bool height = height_->HasFlag(pfReadOnly);
  SetSizeReadOnly(false, false);
  try {
    TVexaBox::RestoreDocRect(rect);
  } catch (...) {
    SetSizeReadOnly(width, height);
    throw;
  }
  SetSizeReadOnly(width, height);
}

void TVexaText::SetSizeReadOnly(bool width, bool height) {
  width_->SetFlag(pfReadOnly, width);
  height_->SetFlag(pfReadOnly, height);
}

void TVexaText::PropChanged(TCustomProp& prop) {
  TVexaBox::PropChanged(prop);
  if (!preciseJustify_) return;  // the properties are still being made
  // Switching AutoSize on or off applies it at once and skips FollowText.
  if (&prop == autoSize_) {
    ApplyAutoSize();
    return;
  }
  // Undo and redo put back the size a step recorded; measured again, an empty text would
  // take the size of its frame instead.
  if (GetAutoSize() && !sizing_ && &prop != left_ && &prop != top_ && !HistoryReplays()) FollowText();
}

void TVexaText::ApplyAutoSize() {
  // sizing_ stays set for this call, so the SetHeight and SetWidth below do not re-enter
  // FollowText through PropChanged.
  TFlagScope sizing(sizing_);
  // Invalidates the refresh cache, forcing GetRefreshRect to measure again.
  refreshScale_ = 0;
  if (!GetAutoSize()) {
    SetSizeReadOnly(false, false);
    return;
  }
  const TSize size = TextSize();
  // Nothing measurable: the size and the flags stay as they are.
  if (size.cx == 0 && size.cy == 0) return;
  // With word wrap the width is the wrapping width and is left to the user; while loading, the
  // stored width is kept.
  const bool keepWidth = GetWordWrap() || (Owner() && Owner()->IsLoading());
  if (HistoryReplays()) {
    // The size comes back from the step that recorded it.
    SetSizeReadOnly(!keepWidth, true);
    return;
  }
  // The frame counts on both sides.
  const int64_t frame = 2 * int64_t{FrameWidth()};
  SetSizeReadOnly(false, false);
  BeginUpdate();
  SetHeight(Clamp32(frame + size.cy));
  if (!keepWidth) SetWidth(Clamp32(frame + size.cx));
  EndUpdate();
  // The height is always locked; the width is locked only when this code set it.
  SetSizeReadOnly(!keepWidth, true);
}

// Another property changed while the box follows its text: the text is measured again.
void TVexaText::FollowText() {
  refreshScale_ = 0;
  const TSize size = TextSize();
  const int64_t frame = 2 * int64_t{FrameWidth()};
  int32_t w = Clamp32(int64_t{size.cx} + frame);
  int32_t h = Clamp32(int64_t{size.cy} + frame);
  // An empty text with no frame leaves the box alone; otherwise each side is at least 1, for
  // example (0, 1200) gives w = 1.
  if (w == 0 && h == 0) return;
  w = std::max(w, 1);
  h = std::max(h, 1);
  const bool keepWidth = GetWordWrap() || (Owner() && Owner()->IsLoading());
  // The size already fits, so only the flags are brought up to date.
  if (h == GetHeight() && (keepWidth || w == GetWidth())) {
    SetSizeReadOnly(!keepWidth, true);  // word wrap may have come on: the width is free again
    return;
  }
  TFlagScope sizing(sizing_);
  SetSizeReadOnly(false, false);
  BeginUpdate();
  SetHeight(h);
  if (!keepWidth) SetWidth(w);
  EndUpdate();
  SetSizeReadOnly(!keepWidth, true);
}

TSize TVexaText::TextSize() {
  // The 1x1 bitmap exists only to provide a canvas to measure on.
  canvas::Bitmap scratch(1, 1);
  std::unique_ptr<canvas::Canvas> canvas = canvas::CreateBitmapCanvas(scratch);
  if (!canvas) return {};
  // Document units divided by 1000 give pixels at 100 %, for example 50000 gives 50. The bottom
  // starts at 0 and measuring fills it in.
  TRect rect{0, 0, InnerWidth() / 1000, 0};
  TextRect(*canvas, rect, false, true);
  return {rect.right, rect.bottom};
}

int32_t TVexaText::InnerWidth() const { return Clamp32(int64_t{GetWidth()} - 2 * int64_t{FrameWidth()}); }

// --- refresh rectangle

TRect TVexaText::GetRefreshRect(int32_t x, int32_t y) const {
  const IVexaPanel* panel = Owner();
  // Off screen, without AutoSize or in precise mode, the box's own rectangle is used.
  if (!panel || !panel->PaintsOnScreen() || !GetAutoSize() || GetPrecise()) return TVexaBox::GetRefreshRect(x, y);
  // Re-measured only when the zoom changed. While sizing_ is set the old cache serves, and
  // ApplyAutoSize and FollowText reset refreshScale_ so that the next call measures.
  if (refreshScale_ != panel->Scale() && !sizing_) {
    refreshCache_ = MeasuredRefreshRect();
    refreshScale_ = panel->Scale();
  }
  TRect r = refreshCache_;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const int64_t measuredW = int64_t{r.right} - r.left;
  const int64_t measuredH = int64_t{r.bottom} - r.top;
  if (w < measuredW) {
    // When the box is narrower than the text, right-justified text overhangs on the left. Example:
    // left 0, right 80000, w 50000 gives left = 50000 + 0 - 80000 = -30000.
    if (GetAlignment() == static_cast<int>(TTextAlignment::RightJustify)) r.left = Clamp32(int64_t{w} + 2 * int64_t{r.left} - r.right);
    if (GetAlignment() == static_cast<int>(TTextAlignment::Center)) {
      // Centred text overhangs by half on each side: with the numbers above, half = 15000, left
      // -15000 and right 95000.
      const int64_t half = (measuredW - w) / 2;
      r.left = Clamp32(r.left - half);
      r.right = Clamp32(r.right + half);
    }
  }
  if (h < measuredH) {
    if (GetLayout() == static_cast<int>(TTextLayout::Center)) {
      const int64_t half = (measuredH - h) / 2;
      r.top = Clamp32(r.top - half);
      r.bottom = Clamp32(r.bottom + half);
    }
    // Bottom layout overhangs upward, using the same formula as right justification.
    if (GetLayout() == static_cast<int>(TTextLayout::Bottom)) r.top = Clamp32(int64_t{h} + 2 * int64_t{r.top} - r.bottom);
  }
  // The rectangle never covers less than the box itself.
  r.right = std::max(r.right, w);
  r.bottom = std::max(r.bottom, h);
  return {Clamp32(int64_t{r.left} + x), Clamp32(int64_t{r.top} + y), Clamp32(int64_t{r.right} + x),
          Clamp32(int64_t{r.bottom} + y)};
}

// The plain text measured at the panel's scale, in document units, widened by the glyphs'
// overhang beyond their cells.
TRect TVexaText::MeasuredRefreshRect() const {
  const int32_t scale = Owner()->Scale();
  canvas::Bitmap scratch(1, 1);
  std::unique_ptr<canvas::Canvas> canvas = canvas::CreateBitmapCanvas(scratch);
  // Without a canvas or a positive scale, the whole box is used.
  if (!canvas || scale <= 0) return {0, 0, GetWidth(), GetHeight()};
  const int32_t pen = FrameWidth();
  TRect measured{0, 0, ScaleValue(InnerWidth(), scale), 0};
  // Measuring changes no property of the text: only the canvas and the layout's scratch state.
  auto& self = const_cast<TVexaText&>(*this);
  self.TextRect(*canvas, measured, true, true);
  const auto toDoc = [&](int32_t v) {
    // Adds two frame widths and divides the sum by scale/100. Example: scale 200, pen 1000, v
    // 40000 gives (200000 + 4000000) / 200 = 21000.
    return Clamp32(std::llround((200.0 * pen + 100.0 * v) / scale));
  };
  TRect r{0, 0, toDoc(measured.right), toDoc(measured.bottom)};
  // Character widths are read with the font at 100 %.
  font_->Setup(*canvas, 100);
  int32_t overhangLeft = 0;
  int32_t overhangRight = 0;
  TCharWidths widths;
  if (ReadCharWidths(*canvas, widths)) {
    for (const canvas::ABC& abc : widths.abc) {
      // A negative A or C width means the glyph reaches outside its cell; the largest reach over
      // all characters is kept.
      overhangLeft = std::max(overhangLeft, -abc.a);
      overhangRight = std::max(overhangRight, -abc.c);
    }
  }
  // Pixels at 100 % times 1000 give document units.
  r.left -= overhangLeft * 1000;
  r.right += overhangRight * 1000;
  return r;
}

// --- painting

int32_t TVexaText::PaintScale() const { return Owner() ? Owner()->Scale() : 100; }

TVexaText::TLayoutArgs TVexaText::CurrentLayout(bool scaled, bool measure) const {
  // width stays 0, so the layout takes the box's own width.
  TLayoutArgs a;
  a.preciseJustify = GetPreciseJustify();
  a.precise = GetPrecise();
  a.wordWrap = GetWordWrap();
  a.layout = static_cast<TTextLayout>(GetLayout());
  a.alignment = static_cast<TTextAlignment>(GetAlignment());
  a.scaled = scaled;
  a.measure = measure;
  return a;
}

void TVexaText::TextRect(canvas::Canvas& canvas, TRect& rect, bool scaled, bool measure) {
  DrawTextEx(canvas, rect, CurrentLayout(scaled, measure), ModelText());
}

void TVexaText::Paint(canvas::Canvas& canvas, const TRect& rect) {
  TVexaBox::Paint(canvas, rect);
  TRect inner = rect;
  // The frame's width in pixels at the paint scale.
  const int32_t pen = ScaleValue(FrameWidth(), PaintScale());
  if (FrameWidth() > 0) {
    inner = {rect.left + pen, rect.top + pen, rect.right - pen, rect.bottom - pen};
  } else if (GetRoundness() == 0) {
    inner.right -= 1;
    inner.bottom -= 1;
  }
  TextRect(canvas, inner, true, false);
}

}  // namespace pv::graphics
