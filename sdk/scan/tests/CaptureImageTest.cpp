/*
 * Checks CaptureImage's geometry rules, its grey-to-colour conversion (row padding included), and
 * that pixel reads wait for pixelLock. Each test builds an 8-bit image through Make, and Bytes
 * compares the whole buffer, padding included.
 */
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "device/CaptureImage.h"

using vela::base::smart_ptr;
using vela::scan::CaptureImage;
using namespace std::chrono_literals;

namespace {

smart_ptr<CaptureImage> Make(int32_t width, int32_t height, int32_t rowBytes) {
  // The two resolutions differ, so a swap of x and y shows up.
  return smart_ptr<CaptureImage>(new CaptureImage(width, height, 8, 500, 490, rowBytes));
}

std::vector<uint8_t> Bytes(const CaptureImage& image) {
  const uint8_t* data = image.GetData();
  // Copies height x stride bytes, so padding bytes are compared too.
  return {data, data + size_t(image.GetHeight()) * size_t(image.GetRowBytes())};
}

}  // namespace

TEST(CaptureImage, StartsZeroFilledWithTheGivenGeometry) {
  auto image = Make(3, 2, 4);
  EXPECT_EQ(image->GetWidth(), 3);
  EXPECT_EQ(image->GetHeight(), 2);
  EXPECT_EQ(image->GetBitsPerPixel(), 8);
  EXPECT_EQ(image->GetXResolution(), 500);
  EXPECT_EQ(image->GetYResolution(), 490);
  EXPECT_EQ(image->GetRowBytes(), 4);
  // 2 rows of 4 bytes give 8 zero bytes.
  EXPECT_EQ(Bytes(*image), std::vector<uint8_t>(8, 0));
}

TEST(CaptureImage, RejectsImpossibleGeometry) {
  struct Case {
    int32_t width, height, bitsPerPixel, rowBytes;
  };
  const Case cases[] = {
      {-1, 2, 8, 4},          // negative width
      {2, -1, 8, 4},          // negative height
      {5, 2, 8, 4},           // rows shorter than the width
      {2, 2, 24, 4},          // rows shorter than three bytes a pixel
      {2, 2, 0, 4},           // no depth
      {65536, 65536, 8, 65536},  // more than the image can address
  };
  for (const Case& c : cases) {
    EXPECT_THROW(smart_ptr<CaptureImage>(
                     new CaptureImage(c.width, c.height, c.bitsPerPixel, 500, 500, c.rowBytes)),
                 vela::base::exceptions::invalid_argument)
        << c.width << " x " << c.height << " at " << c.bitsPerPixel << " bits, rows of " << c.rowBytes;
  }
}

TEST(CaptureImage, ConvertTo24BppRepeatsEachGreyByteOnce) {
  auto image = Make(2, 1, 2);
  image->GetData()[0] = 10;
  image->GetData()[1] = 20;
  image->ConvertTo24Bpp();
  EXPECT_EQ(image->GetBitsPerPixel(), 24);
  EXPECT_EQ(image->GetRowBytes(), 6);
  EXPECT_EQ(Bytes(*image), (std::vector<uint8_t>{10, 10, 10, 20, 20, 20}));
  // The image is already 24 bits, so this call must change nothing.
  image->ConvertTo24Bpp();
  EXPECT_EQ(image->GetBitsPerPixel(), 24);
  EXPECT_EQ(Bytes(*image), (std::vector<uint8_t>{10, 10, 10, 20, 20, 20}));
}

TEST(CaptureImage, ConvertTo24BppSkipsRowPadding) {
  auto image = Make(3, 2, 4);
  // The trailing 99 in each 4-byte row is padding and must not reach the 9-byte colour rows.
  const uint8_t rows[] = {1, 2, 3, 99, 4, 5, 6, 99};
  std::copy(std::begin(rows), std::end(rows), image->GetData());
  image->ConvertTo24Bpp();
  EXPECT_EQ(image->GetRowBytes(), 9);
  EXPECT_EQ(Bytes(*image),
            (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}));
}

// A capture without rows may be as wide as its grey row can tell; its colour
// row must be told too, or the conversion is refused and the image stays grey.
TEST(CaptureImage, ConvertTo24BppIsRefusedWhenTheWiderRowWouldNotFit) {
  // 715827882, and 715827882 x 3 = 2147483646 still fits; one pixel more needs 2147483649 bytes.
  constexpr int32_t kWidest = std::numeric_limits<int32_t>::max() / 3;
  for (const int32_t width : {kWidest - 1, kWidest, kWidest + 1, kWidest + 2,
                              std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(width);
    // A height of 0 passes the constructor's size check whatever the width, and a stride equal to
    // the width satisfies 8-bit rows.
    auto image = Make(width, 0, width);
    if (width <= kWidest) {
      image->ConvertTo24Bpp();
      EXPECT_EQ(image->GetBitsPerPixel(), 24);
      EXPECT_EQ(image->GetRowBytes(), width * 3);
      continue;
    }
    EXPECT_THROW(image->ConvertTo24Bpp(), vela::base::exceptions::invalid_argument);
    EXPECT_EQ(image->GetBitsPerPixel(), 8);
    EXPECT_EQ(image->GetRowBytes(), width);
    EXPECT_EQ(image->GetWidth(), width);
    // A second attempt is refused too, which shows the first left nothing half-converted.
    EXPECT_THROW(image->ConvertTo24Bpp(), vela::base::exceptions::invalid_argument);
  }
}

TEST(CaptureImage, ConvertTo8BppIsNotImplemented) {
  auto image = Make(2, 1, 2);
  EXPECT_THROW(image->ConvertTo8Bpp(), vela::base::exceptions::not_implemented);
}

TEST(CaptureImage, ReadersWaitWhileThePixelLockIsHeld) {
  auto image = Make(2, 1, 2);
  image->PixelLock().lock();
  std::future<uint8_t> read = std::async(std::launch::async, [&] { return image->GetData()[1]; });
  // The reader blocks because this thread holds the lock.
  EXPECT_EQ(read.wait_for(50ms), std::future_status::timeout);
  // The holder calling GetData again must not deadlock, so the lock lets its holder re-enter.
  image->GetData()[1] = 77;  // the holder gets in again
  image->PixelLock().unlock();
  // The reader runs only after the unlock, so it sees the byte written while the lock was held.
  EXPECT_EQ(read.get(), 77);
}
