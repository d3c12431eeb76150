/*
 * Builds, reads and writes finger image records made of a 32-byte general header followed by each
 * finger's views, where each view is a 14-byte header plus raw 8-bit pixels or a WSQ file.
 * ImageData owns the general header and its Fingers, each Finger owns its ImageViews, and an
 * ImageView always keeps uncompressed pixels next to its own header. Reading goes from ReadHeader
 * to a RecordReader that reads and checks every view, and only then decodes them into Fingers
 * through NewFinger and Append. Saving goes through WriteRecord, which encodes every view and
 * fixes all lengths before it writes the header and then the views in finger order.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "images/WsqImage.h"
#include "streams/BytesLeft.h"
#include "streams/SaveToStream.h"
#include "vela/iso.h"
#include "wsq/WsqCodec.h"

namespace vela::iso {
namespace {

using vela::base::smart_ptr;
namespace exceptions = vela::base::exceptions;

// Fixed sizes of the general header and of each view header; a view's length field counts those 14
// header bytes as well.
constexpr size_t kHeaderSize = 32;
constexpr size_t kViewHeaderSize = 14;
constexpr uint16_t kAcquisitionLevel = 30;
// Scale-unit codes. ReadHeader rewrites per-centimetre records as per-inch, so the rest of the
// code deals only in pixels per inch.
constexpr uint8_t kPixelsPerInch = 1;
constexpr uint8_t kPixelsPerCm = 2;
constexpr uint8_t kSupportedDepth = 8;
constexpr uint16_t kLowestResolution = 125;
constexpr uint16_t kHighestResolution = 1000;
constexpr uint8_t kMaxPosition = 10;
// The finger count and the view count and number are single header bytes, which is why both lists
// stop at 255.
constexpr size_t kMostFingers = 255;
constexpr size_t kMostViews = 255;
constexpr uint8_t kMaxQuality = 100;
// Bit rate used for every view this file WSQ-encodes.
constexpr double kNewViewBitRate = 0.5;
// What one record may decode in all its WSQ views: as many pixels as the
// largest single WSQ image, room for a ten-print at 1000 ppi (ten rolled
// fingers and four slaps, some 48 million pixels).
constexpr uint64_t kMostDecodedPixels = uint64_t(wsq::kMaxDecodedPixels);
constexpr const char* kTooManyPixels = "Invalid argument: the record's images are too large!";

// Offsets in the general record header.
namespace field {
// The record length takes 6 bytes: its high 16 bits at offset 8 and its low 32 bits at offset 10.
constexpr size_t kLength = 8;  // 6 bytes
constexpr size_t kDevice = 14;
constexpr size_t kAcquisition = 16;
constexpr size_t kFingers = 18;
constexpr size_t kScaleUnits = 19;
constexpr size_t kScanX = 20;
constexpr size_t kScanY = 22;
constexpr size_t kImageX = 24;
constexpr size_t kImageY = 26;
constexpr size_t kDepth = 28;
constexpr size_t kCompression = 29;
}  // namespace field

// Offsets in a view header.
namespace view_field {
constexpr size_t kLength = 0;
constexpr size_t kPosition = 4;
constexpr size_t kViewCount = 5;
constexpr size_t kViewNumber = 6;
constexpr size_t kQuality = 7;
constexpr size_t kImpression = 8;
constexpr size_t kWidth = 9;
constexpr size_t kHeight = 11;
}  // namespace view_field

using Header = std::array<uint8_t, kHeaderSize>;
using ViewHeader = std::array<uint8_t, kViewHeaderSize>;

// Accepts impression codes 0 to 3 and 7 to 9; for example, 5 is refused.
bool KnownImpressionType(uint8_t type) { return type <= 3 || (type >= 7 && type <= 9); }

// What the fingers of a record need of its header when they take images.
struct RecordFormat {
  // A Finger copies this when it is created, so it checks its images against the resolutions and
  // depth the header had at that moment.
  uint16_t imageX;
  uint16_t imageY;
  uint8_t depth;
};

// The view header is the single source of width and height, so WriteRecord can rewrite its length
// and Append its numbering without touching the pixels.
class ImageView final : public virtual vela::base::Image, public virtual FingerImageViewInfo {
 public:
  ImageView(const ViewHeader& header, std::vector<uint8_t> pixels, int32_t xResolution, int32_t yResolution,
            int32_t bitsPerPixel, std::string comment = {})
      : header(header),
        pixels(std::move(pixels)),
        xResolution(xResolution),
        yResolution(yResolution),
        bitsPerPixel(bitsPerPixel),
        comment(std::move(comment)) {}

  int32_t GetWidth() const override { return ReadBe<uint16_t>(header.data() + view_field::kWidth); }
  int32_t GetHeight() const override { return ReadBe<uint16_t>(header.data() + view_field::kHeight); }
  int32_t GetBitsPerPixel() const override { return bitsPerPixel; }
  int32_t GetXResolution() const override { return xResolution; }
  int32_t GetYResolution() const override { return yResolution; }
  // No padding: a 500-pixel row at 8 bits per pixel is 500 bytes, which matches how AddImage and
  // the reader lay out pixels.
  int32_t GetRowBytes() const override { return GetWidth() * bitsPerPixel / 8; }
  const uint8_t* GetData() const override { return pixels.data(); }
  uint8_t* GetData() override { return pixels.data(); }
  void ConvertTo24Bpp() override { throw exceptions::not_implemented(); }
  void ConvertTo8Bpp() override { throw exceptions::not_implemented(); }

  uint8_t GetQuality() const override { return header[view_field::kQuality]; }
  uint8_t GetImpressionType() const override { return header[view_field::kImpression]; }

  ViewHeader& Header() { return header; }
  const std::vector<uint8_t>& Pixels() const { return pixels; }

  // The view as a WSQ file, at the view's own bit rate and with its comment.
  std::vector<uint8_t> WsqFile() const {
    // The mean of both resolutions is taken in 64 bits so the sum cannot overflow; 500 and 501
    // give 500.
    const int32_t ppi = static_cast<int32_t>((int64_t{xResolution} + yResolution) / 2);
    return vela::render::EncodeWsqFile(pixels.data(), GetWidth(), GetHeight(), ppi,
                                       comment.empty() ? nullptr : comment.c_str(), bitRate);
  }

 protected:
  ~ImageView() override = default;

 private:
  ViewHeader header;
  std::vector<uint8_t> pixels;
  int32_t xResolution;
  int32_t yResolution;
  int32_t bitsPerPixel;
  double bitRate = kNewViewBitRate;
  std::string comment;
};

class Finger final : public virtual FingerImageFinger {
 public:
  Finger(RecordFormat format, uint8_t position) : format(format), position(position) {}

  void Remove() override { throw exceptions::not_supported(); }
  int32_t GetViewCount() const override { return static_cast<int32_t>(views.size()); }
  smart_ptr<vela::base::Image> GetView(int32_t index) const override { return At(index); }
  smart_ptr<FingerImageViewInfo> GetViewInfo(int32_t index) const override { return At(index); }
  uint8_t GetPosition() const override { return position; }

  void AddImage(smart_ptr<vela::base::Image> image, uint8_t quality, uint8_t impressionType) override {
    // A view's resolution must equal the record's image resolution exactly, because the view
    // header has no field of its own to hold it.
    if (image->GetXResolution() != format.imageX || image->GetYResolution() != format.imageY)
      throw exceptions::invalid_argument("Invalid argument: invalid image DPI!");
    if (views.size() >= kMostViews) throw exceptions::out_of_range();
    if (quality == 0 || quality > kMaxQuality) throw exceptions::invalid_argument("Invalid argument: invalid quality!");
    if (!KnownImpressionType(impressionType))
      throw exceptions::invalid_argument("Invalid argument: unknown ImpressionType!");
    // A view's depth is the record's: the header says it once for all views.
    if (image->GetBitsPerPixel() != format.depth) throw exceptions::invalid_argument("Invalid argument: pixelDepth");
    const int32_t width = image->GetWidth(), height = image->GetHeight();
    // Width and height go into 16-bit header fields, so 65535 is the largest accepted value.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) throw exceptions::invalid_argument();

    // Each row is copied at the source's stride into an unpadded buffer; width 3 at 8 bits with
    // stride 4 keeps 3 of every 4 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * format.depth / 8;
    const size_t stride = static_cast<size_t>(image->GetRowBytes());
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
    // The cast to a const reference selects the const GetData overload.
    const uint8_t* row = static_cast<const vela::base::Image&>(*image).GetData();
    for (int32_t r = 0; r < height; ++r, row += stride) std::memcpy(pixels.data() + r * rowBytes, row, rowBytes);

    ViewHeader header{};
    // This length assumes uncompressed data; WriteRecord writes the real length on every save.
    WriteBe<uint32_t>(header.data() + view_field::kLength, static_cast<uint32_t>(kViewHeaderSize + pixels.size()));
    header[view_field::kPosition] = position;
    header[view_field::kQuality] = quality;
    header[view_field::kImpression] = impressionType;
    WriteBe<uint16_t>(header.data() + view_field::kWidth, static_cast<uint16_t>(width));
    WriteBe<uint16_t>(header.data() + view_field::kHeight, static_cast<uint16_t>(height));
    // The view number and view count stay zero here until Append sets them.
    Append(smart_ptr<ImageView>(new ImageView(header, std::move(pixels), format.imageX, format.imageY, format.depth)));
  }

  // Numbers the view and raises the view count of every view of the finger.
  void Append(smart_ptr<ImageView> view) {
    views.push_back(std::move(view));
    const uint8_t count = static_cast<uint8_t>(views.size());
    views.back()->Header()[view_field::kViewNumber] = count;
    for (auto& v : views) v->Header()[view_field::kViewCount] = count;
  }

  const std::vector<smart_ptr<ImageView>>& Views() const { return views; }

 protected:
  ~Finger() override = default;

 private:
  // Shared by GetView and GetViewInfo, so both accept the same index range and return the same
  // object.
  smart_ptr<ImageView> At(int32_t index) const {
    if (index < 0 || index >= GetViewCount()) throw exceptions::out_of_range();
    return views[static_cast<size_t>(index)];
  }

  RecordFormat format;
  uint8_t position;
  std::vector<smart_ptr<ImageView>> views;
};

class ImageData final : public virtual FingerImageData {
 public:
  explicit ImageData(const Header& header) : header(header) {}

  void Save(smart_ptr<vela::base::OutputStream> stream) override;
  bool HasExtendedData() const override { return false; }
  uint16_t GetCaptureDeviceID() const override { return U16(field::kDevice); }
  uint16_t GetImageAcquisitionLevel() const override { return U16(field::kAcquisition); }
  uint8_t GetFingerCount() const override { return header[field::kFingers]; }
  uint16_t GetScanXResolution() const override { return U16(field::kScanX); }
  uint16_t GetScanYResolution() const override { return U16(field::kScanY); }
  uint16_t GetImageXResolution() const override { return U16(field::kImageX); }
  uint16_t GetImageYResolution() const override { return U16(field::kImageY); }
  uint8_t GetPixelDepth() const override { return header[field::kDepth]; }
  CompressionAlgorithm GetCompression() const override {
    return static_cast<CompressionAlgorithm>(header[field::kCompression]);
  }
  smart_ptr<FingerImageFinger> GetFinger(int32_t index) const override {
    if (index < 0 || index >= static_cast<int32_t>(fingers.size())) throw exceptions::out_of_range();
    return fingers[static_cast<size_t>(index)];
  }
  smart_ptr<FingerImageFinger> AddFinger(uint8_t position) override { return NewFinger(position); }

  smart_ptr<Finger> NewFinger(uint8_t position) {
    // Positions 0 to 10 are accepted, matching the check applied when a record is read.
    if (position > kMaxPosition) throw exceptions::invalid_argument("Invalid argument: invalid finger position!");
    if (fingers.size() >= kMostFingers) throw exceptions::out_of_range();
    fingers.push_back(smart_ptr<Finger>(new Finger(Format(), position)));
    // The header's finger count follows the list; WriteRecord writes a copy that leaves out
    // fingers with no views.
    header[field::kFingers] = static_cast<uint8_t>(fingers.size());
    return fingers.back();
  }

 protected:
  ~ImageData() override = default;

 private:
  uint16_t U16(size_t at) const { return ReadBe<uint16_t>(header.data() + at); }
  RecordFormat Format() const { return RecordFormat{U16(field::kImageX), U16(field::kImageY), header[field::kDepth]}; }
  void WriteRecord(vela::base::OutputStream& out);

  Header header;
  std::vector<smart_ptr<Finger>> fingers;
};

void ImageData::Save(smart_ptr<vela::base::OutputStream> stream) {
  vela::base::SaveToStream(*stream, [&](vela::base::OutputStream& out) { WriteRecord(out); });
}

void ImageData::WriteRecord(vela::base::OutputStream& out) {
  // A record with no views at all would have no image data, so it is refused before anything is
  // encoded.
  const bool anyView = std::any_of(fingers.begin(), fingers.end(), [](const auto& f) { return f->GetViewCount() > 0; });
  if (!anyView) throw exceptions::invalid_argument("Can't save empty FingerImageData!");
  const uint8_t compression = header[field::kCompression];
  if (compression != COMPRESSION_NONE && compression != COMPRESSION_WSQ) throw exceptions::not_implemented();

  // Every view is prepared before a byte is written, so a view the encoder
  // refuses leaves the stream untouched.
  std::vector<std::vector<uint8_t>> encoded;
  // The length is summed in 64 bits because the header's length field is 48 bits wide.
  uint64_t length = kHeaderSize;
  for (const auto& finger : fingers)
    for (const auto& view : finger->Views()) {
      size_t dataLength = view->Pixels().size();
      if (compression == COMPRESSION_WSQ) {
        // Encoding can throw, and because this happens before any Write, a refused view leaves the
        // stream as it was.
        encoded.push_back(view->WsqFile());
        dataLength = encoded.back().size();
      }
      // The stored view header is updated so that the length written below matches the data that
      // follows it: the pixel count when uncompressed, the WSQ file size otherwise.
      WriteBe<uint32_t>(view->Header().data() + view_field::kLength, static_cast<uint32_t>(kViewHeaderSize + dataLength));
      length += kViewHeaderSize + dataLength;
    }
  // The 64-bit length is split across the two parts of the field: 32 + 14 + 250000 = 250046 gives
  // 0 in the high part and 250046 in the low part.
  WriteBe<uint16_t>(header.data() + field::kLength, static_cast<uint16_t>(length >> 32));
  WriteBe<uint32_t>(header.data() + field::kLength + 2, static_cast<uint32_t>(length));
  // A finger is written as its views, so one without views leaves no bytes: the header
  // counts the fingers that are written, and a reader finds each of them.
  Header written = header;
  // The count goes into a copy, so the record's own finger list and header stay unchanged; with
  // three fingers of which one has no views, 2 is written.
  written[field::kFingers] = static_cast<uint8_t>(
      std::count_if(fingers.begin(), fingers.end(), [](const auto& f) { return f->GetViewCount() > 0; }));
  out.Write(written.data(), static_cast<int32_t>(written.size()));
  size_t next = 0;
  for (const auto& finger : fingers)
    for (const auto& view : finger->Views()) {
      out.Write(view->Header().data(), static_cast<int32_t>(kViewHeaderSize));
      // next indexes encoded in the same finger and view order the first loop used to fill it.
      const std::vector<uint8_t>& data = compression == COMPRESSION_WSQ ? encoded[next++] : view->Pixels();
      if (!data.empty()) out.Write(data.data(), static_cast<int32_t>(data.size()));
    }
}

// Converts pixels per centimetre to pixels per inch, truncating the result and capping it at the
// 16-bit maximum: 197 becomes 500 (from 500.38), and 30000 becomes 65535 instead of 76200.
uint16_t SaturatedPerInch(uint16_t perCm) {
  return static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(perCm * 2.54), 0xFFFF));
}

// A view as the record holds it: its header and its data, not yet decoded.
struct StoredView {
  ViewHeader header;
  std::vector<uint8_t> data;
};

// Reads views within the record's own length and the stream's bytes. Every
// view is read and checked before any is decoded: a WSQ view's frame must
// have the size its header gives, and all of them together at most
// kMostDecodedPixels, so that a small hostile record cannot make the reader
// decode for minutes or hold gigabytes.
class RecordReader {
 public:
  // viewBytes is the record length minus the general header; Take draws every view byte from this
  // budget.
  RecordReader(smart_ptr<vela::base::InputStream> stream, const Header& header, uint64_t viewBytes)
      : stream(std::move(stream)), header(header), left(viewBytes) {}

  StoredView ReadView() {
    StoredView view{};
    ViewHeader& h = view.header;
    Take(h.data(), kViewHeaderSize);
    const uint32_t length = ReadBe<uint32_t>(h.data() + view_field::kLength);
    // The length field includes the 14 header bytes, so anything smaller is malformed, and the
    // data must fit within the record bytes still unread.
    if (length < kViewHeaderSize || length - kViewHeaderSize > left) throw exceptions::invalid_argument();
    const size_t dataLength = length - kViewHeaderSize;
    // A negative result means the stream cannot say how much is left, and then only the record's
    // own length bounds the read.
    const int32_t available = vela::base::BytesLeft(*stream);
    if (available >= 0 && dataLength > static_cast<size_t>(available)) throw exceptions::out_of_range();
    view.data.resize(dataLength);
    Take(view.data.data(), dataLength);

    const int32_t width = ReadBe<uint16_t>(h.data() + view_field::kWidth);
    const int32_t height = ReadBe<uint16_t>(h.data() + view_field::kHeight);
    switch (header[field::kCompression]) {
      case COMPRESSION_NONE:
        // Uncompressed data must hold exactly width * height * depth / 8 bytes: 400 by 500 at 8
        // bits is 200000 bytes.
        if (view.data.size() != static_cast<size_t>(width) * height * header[field::kDepth] / 8)
          throw exceptions::invalid_argument();
        break;
      case COMPRESSION_WSQ: {
        wsq::WsqInfo info;
        // Only the WSQ header is parsed here; its size must match the view header, so the pixel
        // total below counts what decoding will really produce.
        if (wsq::ReadWsqInfo(view.data, info) != wsq::kOk || info.width != width || info.height != height)
          throw exceptions::invalid_argument();
        // The total covers every WSQ view of the record, not each view on its own.
        pixelsToDecode += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        if (pixelsToDecode > kMostDecodedPixels) throw exceptions::invalid_argument(kTooManyPixels);
        break;
      }
      default:
        throw exceptions::not_implemented();
    }
    return view;
  }

  // The view with its pixels: a WSQ view decoded.
  smart_ptr<ImageView> Image(StoredView view) const {
    // Views take the record's image resolution, which ReadHeader has already converted to pixels
    // per inch.
    const int32_t xRes = ReadBe<uint16_t>(header.data() + field::kImageX);
    const int32_t yRes = ReadBe<uint16_t>(header.data() + field::kImageY);
    const int32_t depth = header[field::kDepth];
    if (header[field::kCompression] == COMPRESSION_NONE)
      return smart_ptr<ImageView>(new ImageView(view.header, std::move(view.data), xRes, yRes, depth));
    std::vector<uint8_t> pixels;
    wsq::WsqInfo info;
    // A decode failure is reported as an invalid argument, the same as any other malformed view.
    if (wsq::DecodeWsq(view.data, pixels, info) != wsq::kOk) throw exceptions::invalid_argument();
    return smart_ptr<ImageView>(
        new ImageView(view.header, std::move(pixels), xRes, yRes, depth, vela::render::WsqImageComment(view.data)));
  }

 private:
  // The budget check comes before the read, so a view claiming more than the record holds is
  // refused without being read.
  void Take(uint8_t* to, size_t count) {
    if (count > left) throw exceptions::invalid_argument();
    if (count > 0) stream->Read(to, static_cast<int32_t>(count));
    left -= count;
  }

  smart_ptr<vela::base::InputStream> stream;
  // A reference: the header passed in must outlive the reader, as the local header in
  // Create_FingerImageData does.
  const Header& header;
  uint64_t left;
  uint64_t pixelsToDecode = 0;
};

Header ReadHeader(vela::base::InputStream& stream) {
  Header h{};
  stream.Read(h.data(), static_cast<int32_t>(h.size()));
  // Both comparisons cover four bytes, so the terminating zero of each string literal must appear
  // in the header too.
  if (std::memcmp(h.data(), "FIR", 4) != 0) throw exceptions::invalid_argument();
  if (std::memcmp(h.data() + 4, "010", 4) != 0) throw exceptions::not_supported();
  const uint8_t units = h[field::kScaleUnits];
  if (units != kPixelsPerInch && units != kPixelsPerCm)
    throw exceptions::invalid_argument("Invalid argument: Invalid Scale units!");
  if (units == kPixelsPerCm) {
    for (size_t at : {field::kScanX, field::kScanY, field::kImageX, field::kImageY})
      WriteBe<uint16_t>(h.data() + at, SaturatedPerInch(ReadBe<uint16_t>(h.data() + at)));
    h[field::kScaleUnits] = kPixelsPerInch;
  }
  // A nonzero high part would mean a length of 4 GiB or more, which is refused before any view is
  // read.
  if (ReadBe<uint16_t>(h.data() + field::kLength) != 0) throw exceptions::not_implemented();
  if (h[field::kDepth] != kSupportedDepth) throw exceptions::invalid_argument("Invalid argument: pixelDepth");
  return h;
}

}  // namespace

FingerImageViewInfo::~FingerImageViewInfo() = default;
FingerImageFinger::~FingerImageFinger() = default;
FingerImageData::~FingerImageData() = default;

smart_ptr<FingerImageData> Create_FingerImageData(uint16_t captureDeviceID, uint16_t scanResolutionX,
                                                  uint16_t scanResolutionY, uint16_t imageResolutionX,
                                                  uint16_t imageResolutionY, uint8_t pixelDepth,
                                                  CompressionAlgorithm compression) {
  const auto outside = [](uint16_t v) { return v < kLowestResolution || v > kHighestResolution; };
  // The image resolution may not exceed the scan resolution on either axis; this check runs before
  // the range checks.
  if (scanResolutionX < imageResolutionX || scanResolutionY < imageResolutionY)
    throw exceptions::invalid_argument("Invalid argument: invalid scan or image resolution!");
  if (outside(scanResolutionX) || outside(scanResolutionY))
    throw exceptions::invalid_argument("Invalid argument: scanResolution");
  if (outside(imageResolutionX) || outside(imageResolutionY))
    throw exceptions::invalid_argument("Invalid argument: imageResolution");
  if (pixelDepth != kSupportedDepth) throw exceptions::invalid_argument("Invalid argument: pixelDepth");
  // Values beyond the last known algorithm are invalid, and known algorithms other than none and
  // WSQ are refused as unsupported.
  if (compression > COMPRESSION_PNG) throw exceptions::invalid_argument("Invalid argument: compression");
  if (compression != COMPRESSION_NONE && compression != COMPRESSION_WSQ)
    throw exceptions::invalid_argument("Invalid argument: unsupported compression");

  // Every field not set below stays zero, including the finger count and the record length, which
  // NewFinger and WriteRecord fill in.
  Header h{};
  std::memcpy(h.data(), "FIR", 4);
  std::memcpy(h.data() + 4, "010", 4);
  WriteBe<uint16_t>(h.data() + field::kDevice, captureDeviceID);
  WriteBe<uint16_t>(h.data() + field::kAcquisition, kAcquisitionLevel);
  h[field::kScaleUnits] = kPixelsPerInch;
  WriteBe<uint16_t>(h.data() + field::kScanX, scanResolutionX);
  WriteBe<uint16_t>(h.data() + field::kScanY, scanResolutionY);
  WriteBe<uint16_t>(h.data() + field::kImageX, imageResolutionX);
  WriteBe<uint16_t>(h.data() + field::kImageY, imageResolutionY);
  h[field::kDepth] = pixelDepth;
  h[field::kCompression] = compression;
  return smart_ptr<FingerImageData>(new ImageData(h));
}

smart_ptr<FingerImageData> Create_FingerImageData(smart_ptr<vela::base::InputStream> stream) {
  const Header header = ReadHeader(*stream);
  const uint64_t length = uint64_t{ReadBe<uint16_t>(header.data() + field::kLength)} << 32 |
                          ReadBe<uint32_t>(header.data() + field::kLength + 2);
  // A length shorter than the header itself would make the view budget below wrap around.
  if (length < kHeaderSize) throw exceptions::invalid_argument();
  const uint8_t fingerCount = header[field::kFingers];
  // The record starts with zero fingers, because NewFinger raises the count once for each finger
  // it adds.
  Header empty = header;
  empty[field::kFingers] = 0;
  smart_ptr<ImageData> record(new ImageData(empty));
  RecordReader reader(stream, header, length - kHeaderSize);
  struct StoredFinger {
    uint8_t position;
    std::vector<StoredView> views;
  };
  std::vector<StoredFinger> stored;
  // The header gives the number of fingers, and the first view of each finger gives its position
  // and how many views follow.
  for (int f = 0; f < fingerCount; ++f) {
    StoredView first = reader.ReadView();
    const uint8_t position = first.header[view_field::kPosition];
    if (position > kMaxPosition) throw exceptions::invalid_argument("Invalid argument: unknown finger position!");
    const uint8_t views = first.header[view_field::kViewCount];
    // A finger whose first view claims no views at all is malformed.
    if (views == 0) throw exceptions::invalid_argument();
    StoredFinger& finger = stored.emplace_back(StoredFinger{position, {}});
    finger.views.push_back(std::move(first));
    for (int v = 1; v < views; ++v) finger.views.push_back(reader.ReadView());
  }
  // Decoding starts only after every view has been read and the pixel total has been checked.
  for (StoredFinger& read : stored) {
    smart_ptr<Finger> finger = record->NewFinger(read.position);
    // Append renumbers the views and resets their count, replacing whatever values the file
    // stored.
    for (StoredView& view : read.views) finger->Append(reader.Image(std::move(view)));
  }
  return record;
}

}  // namespace vela::iso
