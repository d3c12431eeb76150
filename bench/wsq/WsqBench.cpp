/*
 * Times WSQ encoding and decoding of a fingerprint at two sizes, once through the codec directly
 * and once through the library's WSQ_Image and memory streams. Fingerprint tiles a sample BMP up
 * to the requested size, Encode compresses it at kBitrate, and ReportQuality decodes the file a
 * benchmark ended with and records its bits per pixel and PSNR. The library save benchmark first
 * checks that the library writes the same bytes as Encode, so both paths are timed on equal work.
 * Every benchmark skips with an error when no picture or file could be made.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "images/BmpCodec.h"
#include "vela/render.h"
#include "vela/streams.h"
#include "wsq/WsqCodec.h"

namespace {

using namespace vela::wsq;

// The rate asked of both the codec and the library; the bpp counter shows what each file actually
// reaches.
constexpr double kBitrate = 0.75;

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// A real 248 x 338 impression; larger sizes tile it, mirrored at each seam
// so that ridges run on without a hard edge.
Picture Fingerprint(int32_t width, int32_t height) {
  const auto path = std::filesystem::path(PV_SHARED_DATA_DIR) / "fingerprints" / "f01_1.bmp";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // An unreadable or missing sample gives an empty Picture, which every caller checks through its
  // pixels.
  if (bytes.empty()) return {};
  const vela::render::DecodedBmp bmp = vela::render::DecodeBmp(bytes);
  Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Odd tiles are read backwards, so the seam repeats its edge column: with a 248-wide sample,
      // x = 247 and x = 248 both read column 247, and x = 250 reads column 245.
      const int32_t tx = x / bmp.width % 2 ? bmp.width - 1 - x % bmp.width : x % bmp.width;
      const int32_t ty = y / bmp.height % 2 ? bmp.height - 1 - y % bmp.height : y % bmp.height;
      picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
          bmp.pixels[size_t(ty) * size_t(bmp.width) + size_t(tx)];
    }
  return picture;
}

std::vector<uint8_t> Encode(const Picture& picture) {
  // The buffer is sized by EncodedCapacity; any result other than kOk gives an empty vector, which
  // callers treat as a missing picture.
  std::vector<uint8_t> file(EncodedCapacity(picture.width, picture.height, nullptr));
  size_t length = 0;
  if (EncodeWsq(picture.pixels.data(), picture.width, picture.height, 500, nullptr, kBitrate,
                file.data(), file.size(), length) != kOk)
    return {};
  // Only the length the encoder reports is kept, so the size and bpp reflect the real file.
  file.resize(length);
  return file;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double squares = 0;
  // Sums squared differences over a's length; identical pixels give 99 instead of an infinite
  // value. A mean squared error of 1 gives 10·log10(65025), about 48.1 dB.
  for (size_t i = 0; i < a.size(); ++i) squares += double(a[i] - b[i]) * double(a[i] - b[i]);
  return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

// What the 0.75 request gives: bits per pixel of the file and PSNR of its
// decoded pixels against the original.
void ReportQuality(benchmark::State& state, const Picture& picture,
                   const std::vector<uint8_t>& file) {
  std::vector<uint8_t> decoded;
  WsqInfo info;
  DecodeWsq(file, decoded, info);
  // For 248 x 338 pixels, a 7858-byte file gives 8 · 7858 / 83824, about 0.75.
  state.counters["bpp"] = 8.0 * double(file.size()) / double(picture.pixels.size());
  state.counters["PSNR_dB"] = Psnr(decoded, picture.pixels);
}

void EncodeFingerprint(benchmark::State& state) {
  const Picture picture = Fingerprint(int32_t(state.range(0)), int32_t(state.range(1)));
  if (picture.pixels.empty()) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  std::vector<uint8_t> file;
  // The file from the last run stays in scope, so the quality report covers what was timed.
  for (auto _ : state) {
    file = Encode(picture);
    benchmark::DoNotOptimize(file.data());
  }
  ReportQuality(state, picture, file);
}
// The first size is the sample as stored; the second tiles it about 3.2 times across and 2.2 times
// down.
BENCHMARK(EncodeFingerprint)->Args({248, 338})->Args({800, 750})->Unit(benchmark::kMillisecond);

void DecodeFingerprint(benchmark::State& state) {
  const Picture picture = Fingerprint(int32_t(state.range(0)), int32_t(state.range(1)));
  // The file is encoded once, outside the timed loop, so only decoding is measured.
  const std::vector<uint8_t> file = picture.pixels.empty() ? std::vector<uint8_t>() : Encode(picture);
  if (file.empty()) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  std::vector<uint8_t> pixels;
  WsqInfo info;
  for (auto _ : state) {
    DecodeWsq(file, pixels, info);
    benchmark::DoNotOptimize(pixels.data());
  }
  ReportQuality(state, picture, file);
}
BENCHMARK(DecodeFingerprint)->Args({248, 338})->Args({800, 750})->Unit(benchmark::kMillisecond);

// As a caller of the library sees it: a WSQ image made from an image and
// saved to a memory stream, and a WSQ image read from one, each call on its
// own as an application makes them.
using vela::base::smart_ptr;

// The image is read from the encoded file, and its pixel buffer is then overwritten with the
// original pixels. A save from it therefore compresses the same input that Encode did, not decoded
// pixels.
smart_ptr<vela::render::WSQ_Image> CallerImage(const Picture& picture, const std::vector<uint8_t>& file) {
  smart_ptr<vela::render::WSQ_Image> image =
      vela::render::Create_WSQ_Image(smart_ptr<vela::base::InputStream>(Create_MemoryStream(file.data(), int32_t(file.size()))));
  std::copy(picture.pixels.begin(), picture.pixels.end(), image->GetData());
  return image;
}

// Each call makes a new WSQ_Image and a new stream, so the loop times the whole path a caller
// takes.
smart_ptr<vela::base::MemoryStream> SaveThroughTheLibrary(const smart_ptr<vela::base::Image>& source) {
  smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(source);
  image->SetBitrate(kBitrate);
  smart_ptr<vela::base::MemoryStream> out = Create_MemoryStream(nullptr, 0);
  image->Save(out);
  return out;
}

void SaveFingerprintThroughTheLibrary(benchmark::State& state) {
  const Picture picture = Fingerprint(int32_t(state.range(0)), int32_t(state.range(1)));
  const std::vector<uint8_t> file = picture.pixels.empty() ? std::vector<uint8_t>() : Encode(picture);
  if (file.empty()) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  const smart_ptr<vela::base::Image> source(CallerImage(picture, file));
  const smart_ptr<vela::base::MemoryStream> first = SaveThroughTheLibrary(source);
  std::vector<uint8_t> saved(size_t(first->Size()));
  first->SetPosition(0);
  first->Read(saved.data(), int32_t(saved.size()));
  // Timing stops here if the library's bytes differ from the codec's, since the two timings would
  // no longer compare the same work.
  if (saved != file) {
    state.SkipWithError("the library saves other bytes than the codec writes");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SaveThroughTheLibrary(source)->Size());
  ReportQuality(state, picture, file);
}
BENCHMARK(SaveFingerprintThroughTheLibrary)->Args({248, 338})->Args({800, 750})->Unit(benchmark::kMillisecond);

void ReadFingerprintThroughTheLibrary(benchmark::State& state) {
  const Picture picture = Fingerprint(int32_t(state.range(0)), int32_t(state.range(1)));
  const std::vector<uint8_t> file = picture.pixels.empty() ? std::vector<uint8_t>() : Encode(picture);
  if (file.empty()) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  for (auto _ : state) {
    // Each run makes its own stream and image, so the time covers both construction and decoding.
    smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(
        smart_ptr<vela::base::InputStream>(Create_MemoryStream(file.data(), int32_t(file.size()))));
    benchmark::DoNotOptimize(image->GetData());
  }
  ReportQuality(state, picture, file);
}
BENCHMARK(ReadFingerprintThroughTheLibrary)->Args({248, 338})->Args({800, 750})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
