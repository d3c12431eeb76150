// The order of the steps that reach the disk: the temporary is synced before it is renamed
// over the target, and the folder after. This test program defines fsync and rename itself,
// so the writer's calls come here; they record what they were asked and do it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file/ReplacingFile.h"

namespace {

bool recording = false;
std::vector<std::string> steps;

std::string PathOf(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string("?") : std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (recording) steps.push_back("fsync " + PathOf(fd));
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (recording) steps.push_back("rename " + std::string(from) + " " + to);
  return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

namespace fs = std::filesystem;

TEST(ReplacingFileSync, TheTemporaryIsSyncedBeforeTheRenameAndTheFolderAfter) {
  const fs::path dir = fs::canonical(fs::temp_directory_path()) / ("pv_file_sync_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "Safestow.ini";
  std::ofstream(target) << "old";

  steps.clear();
  recording = true;
  pv::file::ReplacingFile file(target);
  const std::string temporary = file.TemporaryPath().string();
  const bool committed = file.Write("new") && file.Commit();
  recording = false;

  ASSERT_TRUE(committed) << file.Error();
  const std::vector<std::string> expected = {
      "fsync " + temporary,
      "rename " + temporary + " " + target.string(),
      "fsync " + dir.string(),
  };
  EXPECT_EQ(steps, expected);
  fs::remove_all(dir);
}

}  // namespace
