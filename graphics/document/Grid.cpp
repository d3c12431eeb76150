/*
 * Paints the grid control: a pixel grid when zoomed in far enough, then grid lines or dots spaced
 * by a step derived from the panel's scale and the grid's sizes. Each setter stores its value and
 * repaints only when the value differs and the grid is visible. Dots go first through
 * PaintDotsAsBlock, which reads the clipped pixels once, sets the dots and writes them back.
 * One-pixel fills for each dot are the fallback.
 */
#include "document/Grid.h"

#include <algorithm>
#include <cmath>

#include "canvas/Canvas.h"
#include "controls/VexaPanel.h"

namespace pv::graphics {

const TVexaControlClass TVexaGrid::ClassInfo{{"TVexaGrid", &TVexaServiceControl::ClassInfo.ref},
                                             &TVexaControl::Creator<TVexaGrid>};

// The step in pixels is scale * size / 100000, doubled until it reaches 4 so lines never crowd
// closer. Example: scale 100000, size 1 gives 1, then 2, then 4. Zero or negative input gives 0,
// which Paint takes as nothing to draw.
double GridStep(int32_t scale, int32_t size) {
  if (scale <= 0 || size <= 0) return 0;
  double step = static_cast<double>(scale) * size / 100000.0;
  while (step < 4) step *= 2;
  return step;
}

namespace {

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Positions build up in double so a fractional step does not drift through rounding. Each column
// is one pixel wide and stops before limit.
void FillColumns(canvas::Canvas& canvas, const TRect& rect, double step, int32_t limit) {
  for (double x = rect.left; Round(x) < limit; x += step) canvas.FillRect({Round(x), rect.top, Round(x) + 1, rect.bottom});
}

void FillRows(canvas::Canvas& canvas, const TRect& rect, double step, int32_t limit) {
  for (double y = rect.top; Round(y) < limit; y += step) canvas.FillRect({rect.left, Round(y), rect.right, Round(y) + 1});
}

}  // namespace

void TVexaGrid::CreateProperties() {
  TVexaControl::CreateProperties();
  // The grid has no position or size of its own; it follows the document's size.
  HideProps({left_, top_, width_, height_, layerProp_, reference_});
  FollowDocumentSize();
}

void TVexaGrid::ControlCreate() {
  SetNoClippingTest(true);
  TVexaControl::ControlCreate();
  // Never written, as the layers root: it keeps the ID and the name it was given.
  id_->SetFlag(pfReadOnly, true);
  SetName("Grid");
  name_->SetFlag(pfReadOnly, true);
}

template <class T>
void TVexaGrid::Change(T& field, T value, bool repaint) {
  // An equal value returns early, so setting the same value causes no repaint.
  if (field == value) return;
  field = value;
  if (repaint && GetVisible()) Invalidate();
}

void TVexaGrid::SetShowPixGrid(bool on) { Change(showPixGrid_, on, true); }
void TVexaGrid::SetGridStyle(TVexaGridStyle style) { Change(style_, style, true); }
void TVexaGrid::SetGridColor(canvas::TColor color) { Change(color_, color, true); }
void TVexaGrid::SetGridPixColor(canvas::TColor color) { Change(pixColor_, color, showPixGrid_); }
void TVexaGrid::SetHorizSize(int32_t size) { Change(horizSize_, size, true); }
void TVexaGrid::SetVertSize(int32_t size) { Change(vertSize_, size, true); }

void TVexaGrid::Paint(canvas::Canvas& canvas, const TRect& rect) {
  IVexaPanel* panel = Owner();
  if (!panel) return;
  const int32_t scale = panel->Scale();
  const int32_t frame = panel->ShowsDocumentFrame() ? 1 : 0;
  // The pixel grid's step is scale / 100 pixels, so the threshold of 400 keeps it at least 4
  // pixels apart.
  if (showPixGrid_ && scale >= 400) {
    canvas.SetBrush({canvas::BrushStyle::Solid, pixColor_, nullptr});
    const double step = scale / 100.0;
    FillColumns(canvas, rect, step, rect.right - frame);
    FillRows(canvas, rect, step, rect.bottom - frame);
  }
  // Sizes below 2, or no colour, leave only the pixel grid.
  if (horizSize_ < 2 || vertSize_ < 2 || color_ == kNoColor) return;
  const double hStep = GridStep(scale, horizSize_);
  const double vStep = GridStep(scale, vertSize_);
  if (hStep <= 0 || vStep <= 0) return;
  canvas.SetBrush({canvas::BrushStyle::Solid, color_, nullptr});
  if (style_ == TVexaGridStyle::gsLines) {
    FillColumns(canvas, rect, hStep, rect.right - frame);
    FillRows(canvas, rect, vStep, rect.bottom - frame);
    return;
  }
  if (PaintDotsAsBlock(canvas, rect, hStep, vStep)) return;
  // Dots use <=, so the right and bottom edges get dots too; lines stop before the frame instead.
  for (double y = rect.top; Round(y) <= rect.bottom; y += vStep) {
    for (double x = rect.left; Round(x) <= rect.right; x += hStep) {
      canvas.FillRect({Round(x), Round(y), Round(x) + 1, Round(y) + 1});
    }
  }
}

// Thousands of dots are set in one block of pixels read from and written back to the
// canvas, instead of one fill each; false when the canvas keeps no pixels.
bool TVexaGrid::PaintDotsAsBlock(canvas::Canvas& canvas, const TRect& rect, double hStep, double vStep) const {
  if ((color_ & ~0xFFFFFF) != 0) return false;  // a system colour: the canvas resolves it
  const TRect clip = canvas.GetClipBox();
  // The block reaches one pixel past rect because dots land on rect.right and rect.bottom, and it
  // is cut to the clip box.
  const TRect block{std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right + 1, clip.right),
                    std::min(rect.bottom + 1, clip.bottom)};
  // True because nothing visible is left to paint, so the fallback is not wanted either.
  if (block.left >= block.right || block.top >= block.bottom) return true;
  canvas::Bitmap pixels;
  if (!canvas.GetPixels(block, pixels)) return false;
  // Swaps the lowest and third bytes and makes the pixel opaque: 0x00123456 becomes 0xFF563412.
  const uint32_t argb = 0xFF000000u | ((color_ & 0xFF) << 16) | (color_ & 0xFF00) | ((color_ >> 16) & 0xFF);
  for (double y = rect.top; Round(y) <= rect.bottom; y += vStep) {
    const int32_t py = Round(y) - block.top;
    if (py < 0) continue;
    // y only grows, so once a row falls past the block no later row can land in it.
    if (py >= pixels.Height()) break;
    uint32_t* row = pixels.Row(py);
    for (double x = rect.left; Round(x) <= rect.right; x += hStep) {
      const int32_t px = Round(x) - block.left;
      if (px < 0) continue;
      if (px >= pixels.Width()) break;
      row[px] = argb;
    }
  }
  canvas.SetPixels(block.left, block.top, pixels);
  return true;
}

}  // namespace pv::graphics
