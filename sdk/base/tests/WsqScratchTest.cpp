// The codec's working memory is kept by each thread from call to call and
// never cleared: what it writes and decodes must not change with what an
// earlier call left in it, and one very large image must not keep its
// memory once done.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "WsqTestFiles.h"
#include "wsq/WsqCodec.h"
#include "wsq/WsqScratch.h"

namespace {

using namespace vela::wsq;
using vela::test::ReadBytes;
using vela::test::WsqDataDir;

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A reference impression cut to any size, mirrored at each seam.
std::vector<uint8_t> Impression(const std::vector<uint8_t>& raw, int32_t width, int32_t height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t tx = x / 248 % 2 ? 247 - x % 248 : x % 248;
      const int32_t ty = y / 338 % 2 ? 337 - y % 338 : y % 338;
      pixels[size_t(y) * size_t(width) + size_t(x)] = raw[size_t(ty) * 248 + size_t(tx)];
    }
  return pixels;
}

// The files and pixels that the codec gave when each call had fresh, zeroed
// memory, in an order where each call finds what a call of another size left.
TEST(WsqScratch, OutputDoesNotDependOnWhatEarlierCallsLeft) {
  const auto raw = ReadBytes(WsqDataDir() / "f02_2.decoded.raw");
  if (raw.size() != 248 * 338) GTEST_SKIP() << "no reference WSQ files in " << WsqDataDir();
  struct Decoded {
    const char* name;
    const char* pixels;
  };
  const Decoded decoded[] = {{"f01_1", "03c1f9aa7818b771"}, {"f01_5", "56a8265ac7e2f78d"},
                             {"f02_2", "9ec36edaf0c55e4d"}, {"f03_3", "ecbee85ddfd32554"},
                             {"f04_4", "0d27cfa76f2a4ec5"}, {"f05_7", "2acc3b314c72da7d"}};
  for (const Decoded& d : decoded) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> pixels;
    WsqInfo info;
    ASSERT_EQ(DecodeWsq(ReadBytes(WsqDataDir() / (std::string(d.name) + ".wsq")), pixels, info), kOk);
    EXPECT_EQ(Hex(Fnv(pixels)), d.pixels);
  }
  struct Encoded {
    int32_t width, height;
    size_t length;
    const char* file;
    const char* pixels;
  };
  const Encoded encoded[] = {
      {248, 338, 6847, "3f394813d2628249", "922f4efb4184738a"},
      {1, 1, 653, "879bc8cead6be60e", "44bd12d473cccd1e"},
      {7, 5, 653, "816efb593bad432a", "7c95f19abeea0634"},
      {40, 30, 825, "eaf92faef41edcd1", "59b53c4960e8f058"},
      {247, 337, 6823, "b5774dd7ee942da6", "084bf31dd148b15e"},
      {800, 750, 46738, "b78c70f2ac40d9a6", "d31664dc4b001728"},
      {1000, 64, 5129, "211b5c8119c0421a", "d112eeca014450e1"},
  };
  for (const Encoded& e : encoded) {
    SCOPED_TRACE(std::to_string(e.width) + " x " + std::to_string(e.height));
    const auto file = vela::test::EncodeOrEmpty(Impression(raw, e.width, e.height), e.width, e.height);
    EXPECT_EQ(file.size(), e.length);
    EXPECT_EQ(Hex(Fnv(file)), e.file);
    std::vector<uint8_t> pixels;
    WsqInfo info;
    ASSERT_EQ(DecodeWsq(file, pixels, info), kOk);
    EXPECT_EQ(Hex(Fnv(pixels)), e.pixels);
  }
}

// Synthetic images that reach every kind of coded symbol: long zero runs
// (a flat page with a small textured patch), 8- and 16-bit coefficient
// escapes (noise at high rates), a flat image and one of a single row. Their
// files are byte for byte those that the encoder wrote before it was made
// faster.
TEST(WsqScratch, SyntheticImagesKeepTheirBytes) {
  std::mt19937 random(20240611);
  auto noise = [&](int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() >> 24);
    return pixels;
  };
  auto patch = [&](int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), 200);
    for (int32_t y = height / 2; y < height / 2 + 24; ++y)
      for (int32_t x = width / 3; x < width / 3 + 40; ++x)
        pixels[size_t(y) * size_t(width) + size_t(x)] = static_cast<uint8_t>(random() >> 24);
    return pixels;
  };
  struct Case {
    const char* name;
    int32_t width, height;
    double bitrate;
    std::vector<uint8_t> pixels;
    const char* file;
  };
  const Case cases[] = {
      {"noise at 5 bpp", 97, 61, 5.0, noise(97, 61), "0feeb49e0125da65"},
      {"noise at 2.25 bpp", 300, 211, 2.25, noise(300, 211), "98fa35b393dec563"},
      {"noise at 0.75 bpp", 129, 130, 0.75, noise(129, 130), "5e1474d9aa2d49b5"},
      {"patch on a flat page", 640, 480, 0.75, patch(640, 480), "3d029e204a2797d3"},
      {"patch at 4 bpp", 333, 257, 4.0, patch(333, 257), "da4b47b8f5c0b03a"},
      {"flat", 64, 48, 0.75, std::vector<uint8_t>(64 * 48, 77), "79e5a5549ef6ac09"},
      {"one row", 513, 1, 1.5, noise(513, 1), "e73105e2b11055b5"},
      {"one column", 1, 300, 1.5, noise(1, 300), "0014560f64f0a012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = vela::test::EncodeOrEmpty(c.pixels, c.width, c.height, c.bitrate);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Hex(Fnv(file)), c.file) << file.size() << " bytes";
  }
}

// A thread keeps the memory of an image up to kKeptScratchPixels for its next
// call and gives back that of a larger one when the call is done.
TEST(WsqScratch, KeptUpToItsLimitAndGivenBackAbove) {
  const auto file = vela::test::EncodeOrEmpty(vela::test::RidgePicture(40, 30), 40, 30);
  ASSERT_FALSE(file.empty());
  // The same coded data under a frame of another size: it decodes (to a
  // mostly flat image) at that size.
  const auto claiming = [&](uint16_t width, uint16_t height) {
    std::vector<uint8_t> forged = file;
    for (size_t at = 2; at + 10 <= forged.size();) {
      if (forged[at] == 0xFF && forged[at + 1] == 0xA2) {
        forged[at + 6] = uint8_t(height >> 8), forged[at + 7] = uint8_t(height);
        forged[at + 8] = uint8_t(width >> 8), forged[at + 9] = uint8_t(width);
        break;
      }
      at += 2 + (size_t(forged[at + 2]) << 8 | forged[at + 3]);
    }
    return forged;
  };
  struct Case {
    uint16_t width, height;
    bool kept;
  };
  const uint16_t side = 2048;  // side x side = kKeptScratchPixels
  static_assert(size_t{2048} * 2048 == kKeptScratchPixels);
  for (const Case& c : {Case{40, 30, true}, Case{side, side, true}, Case{side, side + 1, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<uint8_t> pixels;
    WsqInfo info;
    ASSERT_EQ(DecodeWsq(claiming(c.width, c.height), pixels, info), kOk);
    ASSERT_EQ(pixels.size(), size_t(c.width) * c.height);
    const ThreadScratch scratch;
    const size_t count = c.kept ? size_t(c.width) * c.height : 0;
    EXPECT_EQ(scratch->image.Capacity() >= count && scratch->image.Capacity() > 0, c.kept);
    EXPECT_EQ(scratch->transform.region.Capacity() >= count && scratch->transform.region.Capacity() > 0, c.kept);
  }
}

}  // namespace
