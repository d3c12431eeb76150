/*
 * Implements a picture property whose graphic is set directly, loaded from a linked file, or held
 * only as saved bytes while buffered. The graphic, mask, link and fast-buffer setters wrap their
 * change in DoBeforeChanged and DoChanged. Changes to the graphic go through PictureChanged, which
 * copies class, emptiness, size, transparency and mask colour into fields that stay valid while
 * the picture is buffered. A grid of columns and rows cuts a bitmap or the fast alpha buffer into
 * frames that Draw paints one at a time. Seven published sub-properties map onto the setters by
 * PictureSub index, and PublishedStored decides which of them are written.
 */
#include "props/PictureProp.h"

#include <filesystem>

#include "paint/BitmapRegion.h"
#include "paint/ClipHelpers.h"
#include "picture/Graphics.h"
#include "props/LinkedFile.h"
#include "props/PropList.h"

namespace pv::graphics {

namespace {

// In the order they are written. The grid comes last, after everything that decides whether
// the picture takes one (a bitmap, read or linked, or the fast buffer): a reader that applies
// the lines in turn then takes it. Older files wrote it second; see SetGrid.
enum PictureSub { kGraphic, kMasked, kMaskColor, kLinkName, kFastBuffer, kColumns, kRows };

// Indexed by PictureSub, so the rows must stay in the enum's order.
constexpr TPublishedInfo kPictureInfos[] = {
    {"Graphic", TPropKind::Binary},   {"Masked", TPropKind::Plain},     {"MaskColor", TPropKind::Plain},
    {"LinkName", TPropKind::Plain},   {"FastBuffer", TPropKind::Plain}, {"Columns", TPropKind::Plain},
    {"Rows", TPropKind::Plain}};

constexpr const char* kBufferedText = "Can't change buffered picture";

// Null for a null graphic or for any graphic that is not a BitmapGraphic.
const Bitmap* BitmapOf(const picture::Graphic* graphic) {
  const auto* bitmap = dynamic_cast<const picture::BitmapGraphic*>(graphic);
  return bitmap ? &bitmap->GetBitmap() : nullptr;
}

}  // namespace

// False while buffered, since the graphic is then dropped from picture_.
bool TPictureProp::IsBitmap() const { return BitmapOf(picture_.GetGraphic()) != nullptr; }

// Setting the graphic or the link throws in the buffered state, even before the read-only check.
void TPictureProp::RequireUnbuffered() const {
  if (buffered_) throw EPictureProp(kBufferedText);
}

void TPictureProp::SetGraphic(const picture::Graphic* graphic) {
  RequireUnbuffered();
  // A read-only property ignores the change without an error.
  if (IsReadOnly()) return;
  DoBeforeChanged();
  picture_.SetGraphic(graphic);
  PictureChanged();
}

void TPictureProp::PictureChanged() {
  const picture::Graphic* graphic = picture_.GetGraphic();
  // Only bitmaps keep their grid here; any other graphic, or none, resets it to a single frame.
  if (!IsBitmap()) columns_ = rows_ = 1;
  if (graphic) {
    graphicClass_ = graphic->ClassName();
    empty_ = graphic->Empty();
    width_ = graphic->Width();
    height_ = graphic->Height();
    masked_ = graphic->Transparent();
    // Only bitmaps update the mask colour; for other graphics it keeps its last value.
    if (const Bitmap* bitmap = BitmapOf(graphic)) {
      // An automatic transparent colour is the bottom-left pixel's.
      maskColor_ = bitmap->transparentColor == clDefault ? static_cast<TColor>(bitmap->TransparentRGB())
                                                         : bitmap->transparentColor;
    }
  } else {
    // With no graphic, masked_ and maskColor_ keep their values.
    graphicClass_.clear();
    empty_ = true;
    width_ = height_ = 0;
  }
  // The fast buffer is redrawn before DoChanged reports the change.
  if (fastBufferOn_) DrawToBuffer();
  DoChanged();
}

void TPictureProp::SetGrid(int32_t& field, int32_t value) {
  // Values below 1 are ignored, so this setter never puts a zero divisor into GetFrameSize or
  // GetFrameRect.
  if (value < 1) return;
  // A grid read from a text was one the picture held when it was written, though older
  // files hold it before the FastBuffer line that lets a picture without a bitmap take it.
  const bool reading = OwnerList() && OwnerList()->Reading();
  // Outside reading, only a bitmap or a fast-buffered picture takes a grid.
  if (!IsBitmap() && !fastBufferOn_ && !reading) return;
  ChangeValue(field, value);
}

void TPictureProp::SetColumns(int32_t columns) { SetGrid(columns_, columns); }
void TPictureProp::SetRows(int32_t rows) { SetGrid(rows_, rows); }

void TPictureProp::SetMasked(bool masked) {
  if (masked == masked_ || IsReadOnly()) return;
  DoBeforeChanged();
  picture::Graphic* graphic = picture_.GetGraphic();
  // For a buffered, empty or absent graphic only the flag is stored. SetBuffered and Draw apply it
  // to a graphic later.
  if (buffered_ || empty_ || !graphic) {
    masked_ = masked;
    DoChanged();
    return;
  }
  // PictureChanged then reads masked_ back from the graphic.
  graphic->SetTransparent(masked);
  PictureChanged();
}

void TPictureProp::SetMaskColor(TColor color) {
  if (color == maskColor_ || IsReadOnly()) return;
  DoBeforeChanged();
  auto* bitmap = dynamic_cast<picture::BitmapGraphic*>(picture_.GetGraphic());
  // As with the mask flag, only the field is stored when there is no bitmap to carry the colour.
  if (buffered_ || empty_ || !bitmap) {
    maskColor_ = color;
    DoChanged();
    return;
  }
  bitmap->GetBitmap().transparentColor = color;
  PictureChanged();
}

void TPictureProp::SetLinkName(const std::string& name) {
  RequireUnbuffered();
  if (name == linkName_ || IsReadOnly()) return;
  DoBeforeChanged();
  linkName_ = name;
  // The old graphic goes before the file is tried, so a failed load leaves the picture empty
  // rather than unchanged.
  picture_.SetGraphic(nullptr);
  if (!name.empty()) {
    // A missing or unreadable file leaves the picture empty.
    const std::string path = ExpandLinkName(name);
    std::error_code error;
    // The error_code overload reports a failure instead of throwing.
    if (std::filesystem::is_regular_file(path, error)) {
      try {
        // A PictureError from decoding is caught and dropped.
        picture_.LoadFromFile(path);
      } catch (const picture::PictureError&) {
      }
    }
  }
  PictureChanged();
}

void TPictureProp::SetFastBuffer(bool on) {
  // A buffered picture cannot turn the fast buffer on.
  if (on == fastBufferOn_ || IsReadOnly() || (on && buffered_)) return;
  DoBeforeChanged();
  // Turning the buffer off frees it; turning it on makes a new buffer and draws the current
  // graphic into it.
  fastBuffer_.reset();
  fastBufferOn_ = on;
  if (on) {
    fastBuffer_ = std::make_unique<TAlphaBuffer>();
    DrawToBuffer();
  }
  DoChanged();
}

// This method does not call DoBeforeChanged or DoChanged. The fields PictureChanged filled keep
// describing the graphic while it is held as bytes.
void TPictureProp::SetBuffered(bool on) {
  if (on == buffered_) return;
  if (on) {
    SetFastBuffer(false);
    // The graphic's bytes are kept and the graphic is dropped; masked_ and maskColor_ can then
    // change without touching it.
    buffer_ = picture_.SaveToStream();
    picture_.SetGraphic(nullptr);
    buffered_ = true;
    return;
  }
  // On reload, the mask flag and colour stored in the fields are applied to the new graphic, so
  // nothing set while buffered is lost.
  picture_.LoadFromStream(buffer_);
  if (picture::Graphic* graphic = picture_.GetGraphic()) {
    graphic->SetTransparent(masked_);
    if (auto* bitmap = dynamic_cast<picture::BitmapGraphic*>(graphic)) bitmap->GetBitmap().transparentColor = maskColor_;
  }
  buffer_.clear();
  // This asks the vector to release its memory, not just its contents.
  buffer_.shrink_to_fit();
  buffered_ = false;
}

TSize TPictureProp::GetFrameSize() const {
  if (empty_) return {};
  // Frames divide the size with truncation: a picture 100 wide in 3 columns gives frames 33 wide.
  if (IsBitmap() || fastBufferOn_) return {width_ / columns_, height_ / rows_};
  return {width_, height_};
}

TRect TPictureProp::GetFrameRect(int32_t index) const {
  const TRect whole{0, 0, width_, height_};
  // Negative indices, and indices whose row lies past the grid, give the whole picture.
  if (!(IsBitmap() || fastBufferOn_) || index < 0 || index / columns_ >= rows_) return whole;
  const TSize cell = GetFrameSize();
  // Frames run row by row. With width 90, height 40, 3 columns and 2 rows, frame 4 is column 1,
  // row 1, giving {30, 20, 60, 40}.
  const int32_t left = (index % columns_) * cell.cx;
  const int32_t top = (index / columns_) * cell.cy;
  return {left, top, left + cell.cx, top + cell.cy};
}

std::unique_ptr<Bitmap> TPictureProp::CreateFrameBitmap(const Bitmap& bitmap, int32_t index) const {
  // The frame is clipped to the bitmap, whose size may differ from the cached width and height. An
  // empty result returns null.
  const TRect cell = IntersectRect(GetFrameRect(index), {0, 0, bitmap.Width(), bitmap.Height()});
  if (cell.IsEmpty()) return nullptr;
  auto frame = std::make_unique<Bitmap>(cell.Width(), cell.Height());
  for (int32_t y = 0; y < cell.Height(); ++y) {
    std::copy_n(bitmap.Row(cell.top + y) + cell.left, cell.Width(), frame->Row(y));
  }
  // The transparency settings travel with the frame, so masking still applies to it.
  frame->transparent = bitmap.transparent;
  frame->transparentColor = bitmap.transparentColor;
  return frame;
}

void TPictureProp::Draw(canvas::Canvas& canvas, const TRect& rect, TAlphaBuffer* target, bool masked,
                        int32_t frameIndex) {
  if (fastBufferOn_ && fastBuffer_ && target) {
    // With no grid, or with a negative frame index, the whole buffer is painted.
    const bool whole = (columns_ <= 1 && rows_ < 2) || frameIndex < 0;
    const TRect source = whole ? TRect{0, 0, fastBuffer_->Pixels().Width(), fastBuffer_->Pixels().Height()}
                               : GetFrameRect(frameIndex);
    fastBuffer_->PaintTo(*target, rect, source);
    return;
  }
  picture::Picture readBack;
  const picture::Graphic* graphic = picture_.GetGraphic();
  if (buffered_) {
    // A buffered picture is decoded afresh on every draw, with the mask settings taken from the
    // fields.
    readBack.LoadFromStream(buffer_);
    if (picture::Graphic* g = readBack.GetGraphic()) {
      g->SetTransparent(masked_);
      if (auto* bitmap = dynamic_cast<picture::BitmapGraphic*>(g)) bitmap->GetBitmap().transparentColor = maskColor_;
    }
    graphic = readBack.GetGraphic();
  }
  if (!graphic || graphic->Empty()) return;
  std::unique_ptr<picture::BitmapGraphic> frame;
  const Bitmap* bitmap = BitmapOf(graphic);
  // Only a bitmap with a grid and a frame index is cut. If the frame comes out empty, the whole
  // bitmap is drawn instead.
  if (bitmap && (columns_ > 1 || rows_ > 1) && frameIndex >= 0) {
    if (auto cell = CreateFrameBitmap(*bitmap, frameIndex)) {
      frame = std::make_unique<picture::BitmapGraphic>(std::move(*cell));
      graphic = frame.get();
      bitmap = &frame->GetBitmap();
    }
  }
  Region clip = Region::FromRect(rect);
  // When masking is asked for and the bitmap is transparent, its mask region is added to the clip.
  if (masked && bitmap && bitmap->transparent) AddBitmapMaskRegion(*bitmap, rect, clip);
  const auto saved = IntersectClipRgn(canvas, clip);
  graphic->Draw(canvas, rect);
  // The canvas's previous clip is put back after drawing.
  RestoreClip(canvas, saved);
}

void TPictureProp::DrawToBuffer() {
  if (!fastBuffer_) return;
  const picture::Graphic* graphic = picture_.GetGraphic();
  if (!graphic) {
    // No graphic leaves the buffer empty.
    fastBuffer_->CreateFromGraphic(nullptr);
    return;
  }
  TAlphaBuffer& buffer = *fastBuffer_;
  fastBuffer_->CreateFromGraphic(graphic, [this, &buffer](canvas::Canvas& canvas, const picture::Graphic& g) {
    bool canPaint = true;
    // An OnPaint handler may clear canPaint to stop the default drawing of the whole graphic.
    if (OnPaint) OnPaint(*this, buffer, canPaint, g, canvas);
    if (canPaint) g.Draw(canvas, {0, 0, g.Width(), g.Height()});
  });
}

// Buffered bytes are returned as they are kept; otherwise the graphic is encoded.
std::vector<uint8_t> TPictureProp::StreamBytes() const { return buffered_ ? buffer_ : picture_.SaveToStream(); }

TPublishedInfo TPictureProp::PublishedInfo(int index) const { return kPictureInfos[index]; }

PropValue TPictureProp::GetPublished(int index) const {
  switch (index) {
    // Empty or linked pictures publish no bytes.
    case kGraphic: return empty_ || !linkName_.empty() ? PropValue() : PropValue::Bytes(StreamBytes());
    case kColumns: return PropValue::Integer(columns_);
    case kRows: return PropValue::Integer(rows_);
    case kMasked: return PropValue::Boolean(masked_);
    case kMaskColor: return PropValue::Integer(maskColor_);
    case kLinkName: return PropValue::String(linkName_);
    case kFastBuffer: return PropValue::Boolean(fastBufferOn_);
  }
  return {};
}

void TPictureProp::SetPublished(int index, const PropValue& value) {
  switch (index) {
    case kGraphic: {
      const bool bytes = value.GetKind() == PropValue::Kind::Bytes && !value.AsBytes().empty();
      // A graphic is written only for a picture without a link: undo and redo that bring one
      // back bring back the picture from before the link, which the link line after it
      // (empty) then leaves alone.
      const TPropList* list = OwnerList();
      const bool replaying = list && list->HistoryState() >= THistoryState::Undoing;
      // With a link set, bytes are refused unless history is replaying them.
      if (!linkName_.empty() && !(bytes && replaying)) return;
      // An empty value, or one that holds no bytes, clears the graphic.
      if (!bytes) {
        SetGraphic(nullptr);
        return;
      }
      picture::Picture read;
      read.LoadFromStream(value.AsBytes());  // a bad stream throws before anything changes
      // The link is cleared directly, so no file is loaded.
      linkName_.clear();
      const bool wasBuffered = buffered_;
      // SetGraphic throws while buffered, so the property is unbuffered around the call and then
      // buffered again with the new graphic.
      if (wasBuffered) SetBuffered(false);
      SetGraphic(read.GetGraphic());
      if (wasBuffered) SetBuffered(true);
      break;
    }
    case kColumns: SetColumns(value.ToInteger()); break;
    case kRows: SetRows(value.ToInteger()); break;
    case kMasked: SetMasked(value.ToBoolean()); break;
    case kMaskColor: SetMaskColor(value.ToInteger()); break;
    case kLinkName: SetLinkName(value.ToString()); break;
    case kFastBuffer: SetFastBuffer(value.ToBoolean()); break;
  }
}

bool TPictureProp::PublishedStored(int index) const {
  switch (index) {
    // Grid lines are written only for values above one, and the graphic only when it is present
    // and not linked.
    case kGraphic: return !empty_ && linkName_.empty();
    case kColumns: return columns_ > 1;
    case kRows: return rows_ > 1;
    case kMasked: return masked_;
    case kMaskColor: return MaskColorWritten();
    case kLinkName: return !linkName_.empty();
    case kFastBuffer: return fastBufferOn_;
  }
  return false;
}

// A bitmap read back without a mask colour takes its bottom-left pixel's: a mask colour 0 is
// written where that pixel is not black.
bool TPictureProp::MaskColorWritten() const {
  // A nonzero mask colour is always written.
  if (maskColor_ != 0) return true;
  if (empty_ || !linkName_.empty()) return false;
  // A buffered graphic is not decoded to find out.
  if (buffered_) return graphicClass_ == "TBitmap";
  const Bitmap* bitmap = BitmapOf(picture_.GetGraphic());
  // For a bitmap, a mask colour of 0 is written only when its bottom-left pixel is not 0.
  return bitmap && !bitmap->Empty() && bitmap->GetPixel(0, bitmap->Height() - 1) != 0;
}

}  // namespace pv::graphics
