// What a save to a file costs a caller: one image or record made once, then
// saved again and again over the same file, stream made and dropped each time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vela/iso.h"
#include "vela/render.h"
#include "vela/streams.h"

namespace {

using vela::base::smart_ptr;

smart_ptr<vela::render::BMP_Image> Fingerprint() {
  const auto path = std::filesystem::path(PV_SHARED_DATA_DIR) / "fingerprints" / "f01_1.bmp";
  if (!std::filesystem::exists(path)) return {};
  return vela::render::Create_BMP_Image(Create_IFileStream(path.string().c_str()));
}

std::string OutputPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("vela_bench_") + std::to_string(::getpid()) + "_" + name))
      .string();
}

template <class Saved>
void SaveOverAndOver(benchmark::State& state, const Saved& saved, const char* name) {
  const std::string path = OutputPath(name);
  for (auto _ : state) saved->Save(Create_OFileStream(path.c_str()));
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void SaveBmpToFile(benchmark::State& state) {
  const smart_ptr<vela::render::BMP_Image> image = Fingerprint();
  if (!image) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  SaveOverAndOver(state, image, "image.bmp");
}
BENCHMARK(SaveBmpToFile)->Unit(benchmark::kMicrosecond);

void SaveWsqToFile(benchmark::State& state) {
  const smart_ptr<vela::render::BMP_Image> image = Fingerprint();
  if (!image) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  const smart_ptr<vela::render::WSQ_Image> wsq = vela::render::Create_WSQ_Image(smart_ptr<vela::base::Image>(image));
  SaveOverAndOver(state, wsq, "image.wsq");
}
BENCHMARK(SaveWsqToFile)->Unit(benchmark::kMicrosecond);

// A finger minutiae record of about a template's size (445 bytes).
void SaveSmallRecordToFile(benchmark::State& state) {
  std::vector<uint8_t> bytes = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 0, 0, 0, 0x10, 0x2A, 0x01, 0x00,
                                0x01, 0x68, 0x00, 0xC5, 0x00, 0xC5, 0, 0, 3, 0, 60, 83};
  for (uint8_t m = 0; m < 83; ++m) bytes.insert(bytes.end(), {0x40, m, 0x00, uint8_t(2 * m), uint8_t(3 * m)});
  bytes[10] = uint8_t(bytes.size() >> 8);
  bytes[11] = uint8_t(bytes.size());
  const smart_ptr<vela::iso::FingerMinutiaeRecord> record =
      vela::iso::Create_FingerMinutiaeRecord(Create_MemoryStream(bytes.data(), int32_t(bytes.size())));
  SaveOverAndOver(state, record, "record.fmr");
}
BENCHMARK(SaveSmallRecordToFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
