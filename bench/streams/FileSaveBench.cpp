// What a save to a file costs a caller: one image or record made once, then
// saved again and again over the same file, stream made and dropped each time,
// beside the plain durable replacement of a file by the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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

// The least a durable replacement costs: the same bytes written to a new
// file, synced, renamed over the old one and the folder synced. False when
// any step fails.
bool PlainReplace(const std::vector<char>& bytes, const std::string& path) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) return false;
  const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = folder >= 0 && ::fsync(folder) == 0;
  if (folder >= 0) ::close(folder);
  return synced;
}

// A save and the plain replacement of the same bytes, taken in turns so that
// both see the same load on the disk; `ratio` is what the save costs against it.
template <class Saved>
void SaveAgainstPlainReplace(benchmark::State& state, const Saved& saved, const char* name) {
  smart_ptr<vela::base::MemoryStream> memory = Create_MemoryStream(nullptr, 0);
  saved->Save(smart_ptr<vela::base::OutputStream>(memory));
  std::vector<char> bytes(size_t(memory->Size()));
  memory->SetPosition(0);
  memory->Read(bytes.data(), int32_t(bytes.size()));
  const std::string path = OutputPath(name), plain = OutputPath((std::string("plain_") + name).c_str());
  using Clock = std::chrono::steady_clock;
  Clock::duration saving{}, replacing{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    saved->Save(Create_OFileStream(path.c_str()));
    const Clock::time_point between = Clock::now();
    if (!PlainReplace(bytes, plain)) {
      state.SkipWithError("the plain replacement failed");
      break;
    }
    saving += between - start;
    replacing += Clock::now() - between;
  }
  std::filesystem::remove(path);
  std::filesystem::remove(plain);
  if (state.error_occurred()) return;
  const double runs = double(state.iterations());
  state.counters["save_us"] = std::chrono::duration<double, std::micro>(saving).count() / runs;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(replacing).count() / runs;
  state.counters["ratio"] = double(saving.count()) / double(replacing.count());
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

void SaveBmpAgainstPlainReplace(benchmark::State& state) {
  const smart_ptr<vela::render::BMP_Image> image = Fingerprint();
  if (!image) {
    state.SkipWithError("no fingerprint images in the shared data folder");
    return;
  }
  SaveAgainstPlainReplace(state, image, "image.bmp");
}
BENCHMARK(SaveBmpAgainstPlainReplace)->Unit(benchmark::kMicrosecond);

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
smart_ptr<vela::iso::FingerMinutiaeRecord> SmallRecord() {
  std::vector<uint8_t> bytes = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 0, 0, 0, 0x10, 0x2A, 0x01, 0x00,
                                0x01, 0x68, 0x00, 0xC5, 0x00, 0xC5, 0, 0, 3, 0, 60, 83};
  for (uint8_t m = 0; m < 83; ++m) bytes.insert(bytes.end(), {0x40, m, 0x00, uint8_t(2 * m), uint8_t(3 * m)});
  bytes[10] = uint8_t(bytes.size() >> 8);
  bytes[11] = uint8_t(bytes.size());
  return vela::iso::Create_FingerMinutiaeRecord(Create_MemoryStream(bytes.data(), int32_t(bytes.size())));
}

void SaveSmallRecordToFile(benchmark::State& state) { SaveOverAndOver(state, SmallRecord(), "record.fmr"); }
BENCHMARK(SaveSmallRecordToFile)->Unit(benchmark::kMicrosecond);

void SaveSmallRecordAgainstPlainReplace(benchmark::State& state) {
  SaveAgainstPlainReplace(state, SmallRecord(), "record.fmr");
}
BENCHMARK(SaveSmallRecordAgainstPlainReplace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
