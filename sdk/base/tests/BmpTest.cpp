/*
 * Tests reading, saving, copying and converting BMP images, and the 32-bit limits on an image's
 * row size. Files are built in memory by MakeBmp from a BmpSpec, read through a memory stream by
 * Read, and written back to bytes by Saved, so most tests round-trip a file without touching the
 * disk. Header fields are checked at their fixed byte offsets in the BMP layout (2 file size, 10
 * pixel offset, 14 info header size, 18 width, 22 height, 28 bit count, 30 compression, 46 colour
 * count). The hostile-file test damages one field of a good file at a time, and the fingerprint
 * fixture compares real files with their saved copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BmpFixtures.h"
#include "TestImages.h"
#include "images/BitmapImage.h"
#include "images/RowBytes.h"
#include "vela/render.h"

namespace {

using vela::base::Image;
using vela::base::InputStream;
using vela::base::MemoryStream;
using vela::base::smart_ptr;
using vela::render::BMP_Image;
using vela::render::Create_BMP_Image;
using vela::test::BmpSpec;
using vela::test::GetU32;
using vela::test::MakeBmp;
using vela::test::PutU16;
using vela::test::PutU32;
namespace ex = vela::base::exceptions;

// The memory stream starts at position 0. The reader depends on that, as
// StreamNotAtItsStartFailsInRead shows.
smart_ptr<BMP_Image> Read(const std::vector<uint8_t>& file) {
  return Create_BMP_Image(smart_ptr<InputStream>(
      Create_MemoryStream(file.data(), static_cast<int32_t>(file.size()))));
}

// The buffer is sized from Size() and filled from position 0, so the whole saved file comes back
// wherever Save left the stream's position.
std::vector<uint8_t> Saved(const smart_ptr<BMP_Image>& image) {
  smart_ptr<MemoryStream> out = Create_MemoryStream(nullptr, 0);
  image->Save(out);
  std::vector<uint8_t> bytes(static_cast<size_t>(out->Size()));
  out->SetPosition(0);
  out->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Row bytes equal to the width means rows are unpadded in memory. Pixel (r, c) sits at r * width +
// c, with row 0 on top whatever order the file stored. ASSERT stops at the first wrong pixel, so
// one broken row reports once.
void ExpectPixels(const BmpSpec& spec, const Image& image) {
  ASSERT_EQ(image.GetWidth(), spec.width);
  ASSERT_EQ(image.GetHeight(), spec.height);
  ASSERT_EQ(image.GetBitsPerPixel(), 8);
  ASSERT_EQ(image.GetRowBytes(), spec.width);
  for (int32_t r = 0; r < spec.height; ++r)
    for (int32_t c = 0; c < spec.width; ++c)
      ASSERT_EQ(image.GetData()[r * spec.width + c], vela::test::ExpectedGrey(spec, r, c))
          << "row " << r << " column " << c;
}

// A default spec stores pixels per metre that read back as 500 dpi on both axes.
TEST(BmpRead, OrdinaryGreyFile) {
  const BmpSpec spec;
  smart_ptr<BMP_Image> image = Read(MakeBmp(spec));
  ExpectPixels(spec, *image);
  EXPECT_EQ(image->GetXResolution(), 500);
  EXPECT_EQ(image->GetYResolution(), 500);
}

// With grey false the palette entries differ per channel. ExpectedGrey takes the spec, so the
// expected byte follows the palette's blue channel.
TEST(BmpRead, ColourPaletteReadsAsItsBlueComponent) {
  BmpSpec spec;
  spec.grey = false;
  ExpectPixels(spec, *Read(MakeBmp(spec)));
}

// The palette sits right after whatever header the file has, with as many
// entries as it declares; the pixels follow it.
TEST(BmpRead, PaletteFollowsTheHeaderSizeAndDeclaredColourCount) {
  // Header sizes 124 and 108 move the palette later in the file, and colour counts 16, 2 and 256
  // move the pixels. Width 7 also adds one byte of row padding.
  const BmpSpec cases[] = {
      {.infoSize = 124},              // a version 5 header
      {.infoSize = 108, .colors = 16},
      {.colors = 2},
      {.width = 7, .height = 2, .colors = 256},
  };
  for (const BmpSpec& spec : cases) {
    // The trace names the case, since ExpectPixels reports only the failing pixel.
    SCOPED_TRACE(testing::Message() << "header " << spec.infoSize << " colours " << spec.colors);
    ExpectPixels(spec, *Read(MakeBmp(spec)));
  }
}

// Bytes 10 to 13 hold the pixel offset, so this overwrites the first pixel with index 200. With 2
// declared colours that index has no palette entry.
TEST(BmpRead, IndexBeyondTheDeclaredColoursReadsAsBlack) {
  BmpSpec spec{.width = 4, .height = 1, .colors = 2};
  std::vector<uint8_t> file = MakeBmp(spec);
  file[GetU32(file, 10)] = 200;
  EXPECT_EQ(Read(file)->GetData()[0], 0);
}

// Widths 1, 5 and 8 pad file rows by 3, 3 and 0 bytes, so a negative height is tested with and
// without padding.
TEST(BmpRead, TopDownFileReadsTopRowFirst) {
  for (int32_t width : {1, 5, 8}) {
    BmpSpec spec{.width = width, .height = 4, .topDown = true};
    SCOPED_TRACE(width);
    ExpectPixels(spec, *Read(MakeBmp(spec)));
  }
}

// dpi is pixels per metre times 0.0254, rounded half up. For example, 19685 gives 499.999 and so
// 500, 20 gives 0.508 and so 1, and 19 gives 0.4826 and so 0.
TEST(BmpRead, ResolutionRoundsHalfUp) {
  const std::pair<int32_t, int32_t> cases[] = {
      {19685, 500}, {11811, 300}, {3937, 100}, {0, 0}, {1, 0}, {20, 1}, {19, 0}};
  for (auto [perMeter, dpi] : cases) {
    SCOPED_TRACE(perMeter);
    BmpSpec spec{.pixelsPerMeter = perMeter};
    EXPECT_EQ(Read(MakeBmp(spec))->GetXResolution(), dpi);
  }
}

// A named change to a good file's bytes, applied to a fresh copy per case.
struct Hostile {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> damage;
};

// Every one of these must be refused with invalid_argument: no crash, no
// out-of-bounds read, no huge allocation (the sanitizers watch).
TEST(BmpRead, TruncatedAndHostileFilesAreRefused) {
  // 1078 is 14 + 40 header bytes plus a 1024-byte palette of 256 entries. The "cut" cases end the
  // file inside each region, and the others set one header field to a depth, compression, size or
  // offset the reader must not accept.
  const std::vector<Hostile> cases = {
      {"empty", [](auto& f) { f.clear(); }},
      {"two bytes", [](auto& f) { f.resize(2); }},
      {"headers cut", [](auto& f) { f.resize(53); }},
      {"headers only", [](auto& f) { f.resize(54); }},
      {"palette cut", [](auto& f) { f.resize(54 + 1023); }},
      {"last pixel missing", [](auto& f) { f.pop_back(); }},
      {"half the rows", [](auto& f) { f.resize(1078 + 8); }},
      {"not BM", [](auto& f) { f[0] = 'M'; f[1] = 'B'; }},
      {"24 bits", [](auto& f) { PutU16(f, 28, 24); }},
      {"4 bits", [](auto& f) { PutU16(f, 28, 4); }},
      {"1 bit", [](auto& f) { PutU16(f, 28, 1); }},
      {"RLE8", [](auto& f) { PutU32(f, 30, 1); }},
      {"RLE4", [](auto& f) { PutU32(f, 30, 2); }},
      {"bit fields", [](auto& f) { PutU32(f, 30, 3); }},
      {"core header", [](auto& f) { PutU32(f, 14, 12); }},
      {"header past the end", [](auto& f) { PutU32(f, 14, 0xFFFFFFF0u); }},
      {"zero width", [](auto& f) { PutU32(f, 18, 0); }},
      {"negative width", [](auto& f) { PutU32(f, 18, uint32_t(-5)); }},
      {"zero height", [](auto& f) { PutU32(f, 22, 0); }},
      {"most negative height", [](auto& f) { PutU32(f, 22, 0x80000000u); }},
      {"top-down past the end", [](auto& f) { PutU32(f, 22, uint32_t(-300)); }},
      {"huge width", [](auto& f) { PutU32(f, 18, 0x7FFFFFFF); }},
      {"huge width and height",
       [](auto& f) { PutU32(f, 18, 0x7FFFFFFF); PutU32(f, 22, 0x7FFFFFFF); }},
      {"rows x stride wraps 32 bits",
       [](auto& f) { PutU32(f, 18, 0x10000); PutU32(f, 22, 0x10000); }},
      {"pixels past the end", [](auto& f) { PutU32(f, 10, 0xFFFFFFFFu); }},
      {"pixels start one byte late", [](auto& f) { PutU32(f, 10, GetU32(f, 10) + 1); }},
      {"too many colours", [](auto& f) { PutU32(f, 46, 257); }},
      {"colour count wraps", [](auto& f) { PutU32(f, 46, 0x40000001u); }},
  };
  // The undamaged file must read first, so each refusal below is due to its own damage.
  const std::vector<uint8_t> good = MakeBmp(BmpSpec{});
  ASSERT_NO_THROW(Read(good));
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = good;
    c.damage(file);
    // Only invalid_argument with the text "Invalid argument" passes. Any other exception type
    // escapes the catch and fails the test.
    try {
      Read(file);
      ADD_FAILURE() << "accepted";
    } catch (const ex::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid argument");
    }
  }
}

// An input stream that cannot tell its size, like a pipe.
class SizelessStream : public vela::base::InputStream {
 public:
  // Reports an unknown size, as a pipe would. Read records each request and then throws, so any
  // read the reader attempts shows up in reads.
  int32_t Size() override { return -1; }
  int32_t Tell() override { return 0; }
  int32_t Seek(int32_t, vela::base::SeekOrigin origin) override { return int32_t(origin); }
  int32_t Read(void*, int32_t count) override {
    reads.push_back(count);
    throw ex::out_of_range();
  }
  std::vector<int32_t> reads;
};

// The size check must come before the first Read, because reads stays empty. A null stream is
// refused the same way.
TEST(BmpRead, UnknownStreamSizeIsRefusedBeforeAnyRead) {
  auto* raw = new SizelessStream;
  smart_ptr<SizelessStream> stream(raw);
  EXPECT_THROW(Create_BMP_Image(smart_ptr<InputStream>(stream)), ex::invalid_argument);
  EXPECT_TRUE(raw->reads.empty());
  EXPECT_THROW(Create_BMP_Image(smart_ptr<InputStream>()), ex::invalid_argument);
}

// With the stream one byte in, the size check still passes. The failure surfaces as the stream's
// out_of_range from reading, not as invalid_argument.
TEST(BmpRead, StreamNotAtItsStartFailsInRead) {
  const std::vector<uint8_t> file = MakeBmp(BmpSpec{});
  smart_ptr<MemoryStream> s = Create_MemoryStream(file.data(), int32_t(file.size()));
  s->SetPosition(1);
  EXPECT_THROW(Create_BMP_Image(smart_ptr<InputStream>(s)), ex::out_of_range);
}

// Rows are padded to four bytes in the file, never in memory.
TEST(BmpSave, SaveThenReadForWidthsOneToEight) {
  // Widths 1 to 8 cover every padding amount from 0 to 3 bytes twice.
  for (int32_t width = 1; width <= 8; ++width) {
    SCOPED_TRACE(width);
    const BmpSpec spec{.width = width, .height = 3};
    smart_ptr<BMP_Image> image = Read(MakeBmp(spec));
    const std::vector<uint8_t> file = Saved(image);
    // Rounds the row up to 4 bytes. For example, width 5 gives (5 + 3) / 4 * 4 = 8, so 3 rows make
    // 24 pixel bytes after the 1078 bytes of headers and palette.
    const uint32_t fileRow = uint32_t(width + 3) / 4 * 4;
    ASSERT_EQ(file.size(), 1078 + fileRow * 3);
    EXPECT_EQ(GetU32(file, 2), file.size());
    EXPECT_EQ(GetU32(file, 10), 1078u);
    EXPECT_EQ(GetU32(file, 34), fileRow * 3);
    EXPECT_EQ(GetU32(file, 38), 19685u);
    // Every padding byte written must be 0, for each of the 3 file rows.
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t pad = uint32_t(width); pad < fileRow; ++pad)
        EXPECT_EQ(file[1078 + r * fileRow + pad], 0) << "padding of file row " << r;
    ExpectPixels(spec, *Read(file));
  }
}

// Width 5 and height 2 give 1078 + 8 * 2 = 1094 bytes. Fields not checked elsewhere are set here:
// reserved 0, header size 40, 1 plane, 8 bits, no compression and both colour counts 0.
TEST(BmpSave, HeadersAndGreyPaletteOfAWidthFiveImage) {
  const std::vector<uint8_t> file = Saved(Read(MakeBmp(BmpSpec{.width = 5, .height = 2})));
  ASSERT_EQ(file.size(), 1078u + 8 * 2);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(GetU32(file, 6), 0u);
  EXPECT_EQ(GetU32(file, 14), 40u);
  EXPECT_EQ(GetU32(file, 18), 5u);
  EXPECT_EQ(GetU32(file, 22), 2u);
  EXPECT_EQ(file[26] | file[27] << 8, 1);
  EXPECT_EQ(file[28] | file[29] << 8, 8);
  EXPECT_EQ(GetU32(file, 30), 0u);
  EXPECT_EQ(GetU32(file, 46), 0u);
  EXPECT_EQ(GetU32(file, 50), 0u);
  // i * 0x01010101 in little-endian order makes all four bytes of entry i equal to i, the fourth
  // byte included.
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(GetU32(file, 54 + 4 * i), i * 0x01010101u) << "palette entry " << i;
}

// A 24-bit save has no palette, so pixels start at 54. Each 3-pixel row takes 9 bytes, padded to
// 12.
TEST(BmpSave, TwentyFourBitImageHasNoPaletteAndIsRefusedOnRead) {
  const BmpSpec spec{.width = 3, .height = 2};
  smart_ptr<BMP_Image> image = Read(MakeBmp(spec));
  image->ConvertTo24Bpp();
  const std::vector<uint8_t> file = Saved(image);
  EXPECT_EQ(GetU32(file, 10), 54u);
  EXPECT_EQ(file[28], 24);
  ASSERT_EQ(file.size(), 54u + 12 * 2);  // 9 bytes a row, padded to 12
  // File row 0 is the image's bottom row.
  EXPECT_EQ(file[54], vela::test::ExpectedGrey(spec, 1, 0));
  // Byte 8 is the last channel of the third pixel. After ConvertTo24Bpp every channel holds the
  // grey value, so it equals that pixel's grey. Byte 9 is padding.
  EXPECT_EQ(file[54 + 8], vela::test::ExpectedGrey(spec, 1, 2));
  EXPECT_EQ(file[54 + 9], 0);
  EXPECT_EQ(file[54 + 12], vela::test::ExpectedGrey(spec, 0, 0));
  // The saved 24-bit file is refused on read, because the reader takes only 8-bit files.
  EXPECT_THROW(Read(file), ex::invalid_argument);
}

// A 32-bit copy is refused with its own message before any byte reaches the stream, so the
// stream's size stays 0.
TEST(BmpSave, OtherDepthsThrowInvalidArgumentAndWriteNothing) {
  smart_ptr<Image> source(new vela::test::StridedImage(2, 2, 32, 8));
  smart_ptr<BMP_Image> copy = Create_BMP_Image(source);
  smart_ptr<MemoryStream> out = Create_MemoryStream(nullptr, 0);
  try {
    copy->Save(out);
    FAIL();
  } catch (const ex::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "unimplemented bitmap format !");
  }
  EXPECT_EQ(out->Size(), 0);
  EXPECT_THROW(copy->Save(smart_ptr<vela::base::OutputStream>()), ex::invalid_argument);
}

// Pixels per metre is dpi / 0.0254, truncated. For example, 250 gives 9842.5 and so 9842, and 1
// gives 39.37 and so 39. The value -1 gives -39, which reads back as uint32_t(-39). The Y field
// keeps 19685 from the source's 500 dpi.
TEST(BmpSave, ResolutionBecomesPixelsPerMeterTruncated) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {500, 19685}, {250, 9842}, {300, 11811}, {1, 39}, {0, 0}, {-1, uint32_t(-39)}};
  for (auto [dpi, perMeter] : cases) {
    SCOPED_TRACE(dpi);
    smart_ptr<Image> source(new vela::test::StridedImage(1, 1, 8, 4, dpi, 500));
    const std::vector<uint8_t> file = Saved(Create_BMP_Image(source));
    EXPECT_EQ(GetU32(file, 38), perMeter);
    EXPECT_EQ(GetU32(file, 42), 19685u);
  }
}

// Copying and saving read each row at the source's own stride.
TEST(BmpCopy, HonoursTheSourceStride) {
  for (int32_t bpp : {8, 24}) {
    SCOPED_TRACE(bpp);
    // Five spare bytes per source row mean a copy that ignored the stride would read the wrong
    // bytes from row 1 onward.
    const int32_t width = 3, height = 4, rowBytes = width * bpp / 8, stride = rowBytes + 5;
    smart_ptr<Image> source(new vela::test::StridedImage(width, height, bpp, stride));
    smart_ptr<BMP_Image> copy = Create_BMP_Image(source);
    EXPECT_EQ(copy->GetRowBytes(), rowBytes);
    EXPECT_EQ(copy->GetXResolution(), 500);
    EXPECT_EQ(copy->GetYResolution(), 250);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t i = 0; i < rowBytes; ++i)
        ASSERT_EQ(copy->GetData()[r * rowBytes + i], vela::test::StridedImage::Value(r, i));
    const std::vector<uint8_t> file = Saved(copy);
    const uint32_t offBits = GetU32(file, 10);
    const uint32_t fileRow = uint32_t(rowBytes + 3) / 4 * 4;
    // File rows are stored bottom-up, so the last file row holds image row 0.
    EXPECT_EQ(file[offBits + (height - 1) * fileRow + 1], vela::test::StridedImage::Value(0, 1));
  }
}

TEST(BmpCopy, RefusesImagesItCannotCopy) {
  struct Case {
    const char* name;
    int32_t width, height, bpp, stride;
  };
  // A zero dimension, a stride shorter than a row, and 12 bits per pixel (not whole bytes) are
  // each refused. A null image is refused too.
  const Case cases[] = {
      {"no width", 0, 2, 8, 4},
      {"no height", 2, 0, 8, 4},
      {"stride shorter than a row", 4, 2, 8, 3},
      {"depth not whole bytes", 4, 2, 12, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smart_ptr<Image> source(new vela::test::StridedImage(c.width, c.height, c.bpp, c.stride));
    EXPECT_THROW(Create_BMP_Image(source), ex::invalid_argument);
  }
  EXPECT_THROW(Create_BMP_Image(smart_ptr<Image>()), ex::invalid_argument);
}

TEST(Conversions, GreyWeightsFirstByteAsRed) {
  struct Case {
    uint8_t b0, b1, b2, grey;
  };
  // The last case needs truncation, not rounding. Three equal channels of 14 give a float sum just
  // below 14, so the result is 13.
  const Case cases[] = {
      {255, 255, 255, 255}, {0, 0, 0, 0},    {255, 0, 0, 76},  {0, 255, 0, 150},
      {0, 0, 255, 28},      {100, 150, 200, 140}, {0, 2, 0, 1},  {3, 0, 0, 0},
      {14, 14, 14, 13},  // the float sum falls just short of 14 and truncates
  };
  // A single row with one pixel per case and stride equal to the row, so byte 3 * i is pixel i's
  // first channel.
  smart_ptr<Image> source(new vela::test::StridedImage(int32_t(std::size(cases)), 1, 24,
                                                       int32_t(std::size(cases)) * 3));
  smart_ptr<BMP_Image> image = Create_BMP_Image(source);
  for (size_t i = 0; i < std::size(cases); ++i) {
    image->GetData()[3 * i] = cases[i].b0;
    image->GetData()[3 * i + 1] = cases[i].b1;
    image->GetData()[3 * i + 2] = cases[i].b2;
  }
  image->ConvertTo8Bpp();
  EXPECT_EQ(image->GetBitsPerPixel(), 8);
  EXPECT_EQ(image->GetRowBytes(), int32_t(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(image->GetData()[i], cases[i].grey) << "case " << i;
}

TEST(Conversions, GreyToColourRepeatsEachByteAndSameDepthChangesNothing) {
  smart_ptr<BMP_Image> image = Read(MakeBmp(BmpSpec{.width = 2, .height = 2}));
  // Two rows of two pixels give 4 grey bytes. Converting to 8 bits first must leave them
  // unchanged.
  const std::vector<uint8_t> grey(image->GetData(), image->GetData() + 4);
  image->ConvertTo8Bpp();
  EXPECT_EQ(std::vector<uint8_t>(image->GetData(), image->GetData() + 4), grey);
  image->ConvertTo24Bpp();
  ASSERT_EQ(image->GetBitsPerPixel(), 24);
  EXPECT_EQ(image->GetRowBytes(), 6);
  EXPECT_EQ(image->GetWidth(), 2);
  EXPECT_EQ(image->GetXResolution(), 500);
  const uint8_t* data = image->GetData();
  const std::vector<uint8_t> wide(data, data + 12);
  for (size_t i = 0; i < 4; ++i)
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(wide[3 * i + k], grey[i]);
  // Converting a 24-bit image to 24 bits is a no-op.
  image->ConvertTo24Bpp();
  EXPECT_EQ(std::vector<uint8_t>(image->GetData(), image->GetData() + 12), wide);
  // Back to grey the weighted sum truncates, so a value may drop by one.
  image->ConvertTo8Bpp();
  // The round trip through colour may lose at most one level per pixel, and never gains one.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_LE(image->GetData()[i], grey[i]);
    EXPECT_GE(image->GetData()[i] + 1, grey[i]);
  }
}

// Both conversions refuse 32 bits with their own text and leave the depth as it was.
TEST(Conversions, OtherDepthsAreRefusedWithTheirTexts) {
  smart_ptr<BMP_Image> image =
      Create_BMP_Image(smart_ptr<Image>(new vela::test::StridedImage(2, 2, 32, 8)));
  try {
    image->ConvertTo8Bpp();
    FAIL();
  } catch (const ex::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The image is not 24 bpp. Can't convert to 8bpp");
  }
  try {
    image->ConvertTo24Bpp();
    FAIL();
  } catch (const ex::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The image is not 8 bpp. Can't convert to 24bpp");
  }
  EXPECT_EQ(image->GetBitsPerPixel(), 32);
}

// An image's row and all its rows together are told in 32 bits; one byte more
// is refused, whatever the depth.
TEST(ImageSize, ARowAndAllRowsTogetherFitIn32Bits) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t width, height, bytesPerPixel;
    int32_t row;  // -1: refused
  };
  // A row is width times bytes per pixel and must fit in int32. Row times height must fit too, and
  // a height of 0 is checked like 1. For example, 65536 * 32767 = 2147418112 passes but 65536 *
  // 32768 = 2^31 fails. With 3 bytes per pixel, 65535 * 32768 = 2147450880 passes, while 65538 *
  // 32768 fails. Any negative argument is refused.
  const Case cases[] = {
      {kMost, 1, 1, kMost},           {kMost, 2, 1, -1},
      {kMost, 0, 1, kMost},           {kMost, 1, 2, -1},
      {kMost / 2, 1, 2, kMost - 1},   {kMost / 2 + 1, 0, 2, -1},
      {kMost / 3, 1, 3, kMost - 1},   {kMost / 3 + 1, 1, 3, -1},
      {kMost / 3 + 1, 0, 3, -1},      {kMost / 4, 1, 4, kMost - 3},
      {kMost / 4 + 1, 1, 4, -1},      {kMost / 4 + 1, 0, 4, -1},
      {65536, 32767, 1, 65536},       {65536, 32768, 1, -1},
      {21845, 32768, 3, 65535},       {21846, 32768, 3, -1},
      {0, kMost, 4, 0},               {1, kMost, 1, 1},
      {1, kMost, 2, -1},              {-1, 1, 1, -1},
      {1, -1, 1, -1},                 {1, 1, -1, -1},
      {std::numeric_limits<int32_t>::min(), kMost, kMost, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.bytesPerPixel));
    if (c.row < 0)
      EXPECT_THROW(vela::base::UnpaddedRowBytes(c.width, c.height, c.bytesPerPixel), ex::invalid_argument);
    else
      EXPECT_EQ(vela::base::UnpaddedRowBytes(c.width, c.height, c.bytesPerPixel), c.row);
  }
}

// Three bytes a pixel must still make a row GetRowBytes() can tell; a wider
// image stays as it was, grey, and goes on working. The images have no rows,
// so the edge is reached without allocating (the check comes first either way).
TEST(Conversions, ToColourIsRefusedWhenTheWiderRowWouldNotFit) {
  // kWidest * 3 = 2147483646 fits in int32, while (kWidest + 1) * 3 = 2147483649 does not.
  constexpr int32_t kWidest = std::numeric_limits<int32_t>::max() / 3;
  for (const int32_t width : {kWidest - 1, kWidest, kWidest + 1, kWidest + 2,
                              std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(width);
    // A height of 0 means no pixel buffer, so the widest rows are reached without allocating.
    smart_ptr<BMP_Image> image(new vela::render::BitmapImage(width, 0, 8, {}, 500, 500));
    if (width <= kWidest) {
      image->ConvertTo24Bpp();
      EXPECT_EQ(image->GetBitsPerPixel(), 24);
      EXPECT_EQ(image->GetRowBytes(), width * 3);
      continue;
    }
    // A refused widening must leave depth, row bytes and width unchanged. ConvertTo8Bpp on the
    // grey image is then a no-op, and widening is refused again.
    EXPECT_THROW(image->ConvertTo24Bpp(), ex::invalid_argument);
    EXPECT_EQ(image->GetBitsPerPixel(), 8);
    EXPECT_EQ(image->GetRowBytes(), width);
    EXPECT_EQ(image->GetWidth(), width);
    image->ConvertTo8Bpp();
    EXPECT_THROW(image->ConvertTo24Bpp(), ex::invalid_argument);
    EXPECT_EQ(image->GetBitsPerPixel(), 8);
  }
}

class FingerprintFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder comes from PV_SHARED_DATA_DIR at build time. When it is absent the whole fixture
    // skips rather than fails.
    dir_ = std::filesystem::path(PV_SHARED_DATA_DIR) / "fingerprints";
    if (!std::filesystem::is_directory(dir_))
      GTEST_SKIP() << "shared test data not found at " << dir_;
  }
  std::filesystem::path dir_;
};

// Real files: 248 x 338, grey palette, 500 dpi. Saved back they are the
// same bytes, but for the colour counts that our writer leaves at 0.
TEST_F(FingerprintFiles, ReadAndSaveBackUnchanged) {
  // Counts only .bmp entries, so the check at the end also catches a missing or extra file among
  // the 48 expected.
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    if (entry.path().extension() != ".bmp") continue;
    SCOPED_TRACE(entry.path().string());
    ++seen;
    smart_ptr<BMP_Image> image = Create_BMP_Image(Create_IFileStream(entry.path().c_str()));
    EXPECT_EQ(image->GetWidth(), 248);
    EXPECT_EQ(image->GetHeight(), 338);
    EXPECT_EQ(image->GetBitsPerPixel(), 8);
    EXPECT_EQ(image->GetXResolution(), 500);
    EXPECT_EQ(image->GetYResolution(), 500);
    // A second stream on the same file supplies the raw bytes, because the first was consumed by
    // the reader.
    smart_ptr<InputStream> in = Create_IFileStream(entry.path().c_str());
    std::vector<uint8_t> original(static_cast<size_t>(in->Size()));
    in->Read(original.data(), static_cast<int32_t>(original.size()));
    std::vector<uint8_t> saved = Saved(image);
    ASSERT_EQ(saved.size(), original.size());
    // Bytes 46 to 53 are the two colour counts, which the writer always leaves at 0. They are
    // zeroed in the original before the comparison.
    std::fill(original.begin() + 46, original.begin() + 54, 0);
    EXPECT_EQ(saved, original);
  }
  EXPECT_EQ(seen, 48);
}

}  // namespace
