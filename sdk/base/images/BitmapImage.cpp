/*
 * Holds an uncompressed image as one unpadded pixel buffer with its size, depth and resolutions,
 * converts it in place between 8 and 24 bits per pixel, and writes it as a BMP file through
 * EncodeBmp. Two factories build it: one reads a whole stream and decodes it with DecodeBmp, the
 * other copies the rows of any Image and drops the padding of that image's stride. The size checks
 * that can refuse a conversion run before the pixel buffer is replaced, so a refused conversion
 * leaves the image as it was.
 */
#include "images/BitmapImage.h"

#include <cstring>

#include "images/BmpCodec.h"
#include "images/RowBytes.h"
#include "streams/SaveToStream.h"

namespace vela::render {

using vela::base::smart_ptr;
using vela::base::exceptions::invalid_argument;

BitmapImage::BitmapImage(int32_t width, int32_t height, int32_t bitsPerPixel,
                         std::vector<uint8_t> pixels, int32_t xResolution, int32_t yResolution)
    : width(width),
      height(height),
      bitsPerPixel(bitsPerPixel),
      pixels(std::move(pixels)),
      yResolution(yResolution),
      xResolution(xResolution) {}

BitmapImage::~BitmapImage() = default;

// Rows carry no padding: a 10-pixel row is 10 * 3 = 30 bytes at 24 bits per pixel and 10 bytes at
// 8.
int32_t BitmapImage::GetRowBytes() const { return width * (bitsPerPixel / 8); }

void BitmapImage::ConvertTo24Bpp() {
  if (bitsPerPixel == 24) return;
  if (bitsPerPixel != 8) throw invalid_argument("The image is not 8 bpp. Can't convert to 24bpp");
  // Refused, leaving the image as it was, when GetRowBytes() could not tell the colour row.
  vela::base::UnpaddedRowBytes(width, height, 3);
  std::vector<uint8_t> wide(pixels.size() * 3);
  // Each grey byte becomes three equal bytes, so a grey 64 turns into 64, 64, 64 and the buffer
  // triples in size.
  for (size_t i = 0; i < pixels.size(); ++i) std::memset(&wide[3 * i], pixels[i], 3);
  pixels = std::move(wide);
  bitsPerPixel = 24;
}

void BitmapImage::ConvertTo8Bpp() {
  if (bitsPerPixel == 8) return;
  if (bitsPerPixel != 24) throw invalid_argument("The image is not 24 bpp. Can't convert to 8bpp");
  // Integer division drops any bytes past the last whole triple.
  std::vector<uint8_t> grey(pixels.size() / 3);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* rgb = &pixels[3 * i];
    // Single-precision weights; the first byte of a pixel counts as red.
    const float value = 0.30f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2];
    // The clamp keeps float rounding on a white pixel from passing 255 before the cast. For 200,
    // 100, 50 the sum is 60 + 59 + 5.5 = 124.5, which truncates to 124.
    grey[i] = static_cast<uint8_t>(value >= 255.0f ? 255.0f : value);
  }
  pixels = std::move(grey);
  bitsPerPixel = 8;
}

void BitmapImage::Save(smart_ptr<vela::base::OutputStream> stream) {
  if (!stream) throw invalid_argument();
  vela::base::SaveToStream(*stream, [&](vela::base::OutputStream& out) {
    // The whole file is encoded in memory before the first Write, so an encoder exception leaves
    // out with no bytes written.
    const std::vector<uint8_t> file = EncodeBmp(*this);
    out.Write(file.data(), static_cast<int32_t>(file.size()));
  });
}

BMP_Image::~BMP_Image() = default;

namespace {

// Copies an image's pixel rows into one unpadded buffer, reading each row at
// the source's own stride.
std::vector<uint8_t> CopyRows(const vela::base::Image& image, int32_t rowBytes) {
  const int32_t height = image.GetHeight();
  const int32_t stride = image.GetRowBytes();
  const uint8_t* source = image.GetData();
  // A stride shorter than the unpadded row would read past each source row, so it is refused. A
  // longer stride is padding the copy skips: width 3 at 24 bits with stride 12 keeps 9 bytes of
  // each row.
  if (!source || stride < rowBytes) throw invalid_argument();
  std::vector<uint8_t> rows(size_t(rowBytes) * size_t(height));
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(rows.data() + size_t(r) * size_t(rowBytes), source + size_t(r) * size_t(stride),
                size_t(rowBytes));
  return rows;
}

}  // namespace

smart_ptr<BMP_Image> Create_BMP_Image(smart_ptr<vela::base::InputStream> stream) {
  if (!stream) throw invalid_argument();
  // A stream that cannot tell its size must not turn -1 into a read length.
  const int32_t size = stream->Size();
  if (size <= 0) throw invalid_argument();
  // The whole stream is read into memory, and DecodeBmp works on that buffer.
  std::vector<uint8_t> file(static_cast<size_t>(size));
  stream->Read(file.data(), size);
  DecodedBmp bmp = DecodeBmp(file);
  return smart_ptr<BMP_Image>(new BitmapImage(bmp.width, bmp.height, 8, std::move(bmp.pixels),
                                              bmp.xResolution, bmp.yResolution));
}

smart_ptr<BMP_Image> Create_BMP_Image(smart_ptr<vela::base::Image> image) {
  if (!image) throw invalid_argument();
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  const int32_t bitsPerPixel = image->GetBitsPerPixel();
  // Only whole-byte depths pass, because rows are sized in bytes; 12 bits per pixel is refused.
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel % 8 != 0)
    throw invalid_argument();
  // Throws before anything is copied when one row, or all rows together, would not fit in 32 bits.
  const int32_t rowBytes = vela::base::UnpaddedRowBytes(width, height, bitsPerPixel / 8);
  std::vector<uint8_t> pixels = CopyRows(*image, rowBytes);
  return smart_ptr<BMP_Image>(new BitmapImage(width, height, bitsPerPixel, std::move(pixels),
                                              image->GetXResolution(),
                                              image->GetYResolution()));
}

}  // namespace vela::render
