// The example program as a user runs it: it says it wrote its file only when
// the file is whole on disk, and otherwise exits non-zero with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SmallDisk.h"
#include "TestImages.h"
#include "vela/vela.h"

namespace {

using vela::base::smart_ptr;
using vela::test::FileBytes;
using vela::test::SmallDisk;
using vela::test::WriteFileBytes;

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

ProgramRun RunBmpInfo(const std::string& in, const std::string& out) {
  const std::string command = std::string(VELA_BMP_INFO) + " '" + in + "' '" + out + "' 2>&1";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ExampleProgram, BmpInfoFailsWithTheReasonWhenTheDiskIsFull) {
  SmallDisk source(256 * 1024);
  const std::string in = source.Path("in.bmp");
  smart_ptr<vela::base::Image> picture(new vela::test::StridedImage(120, 90, 8, 120, 500, 500));
  vela::render::Create_BMP_Image(picture)->Save(Create_OFileStream(in.c_str()));

  // The program writes the picture back as 24 bits per pixel.
  const size_t pages = (54 + 90 * 120 * 3 + SmallDisk::kPage - 1) / SmallDisk::kPage;
  struct Case {
    const char* name;
    bool older;         // a file of that name is there before
    size_t freePages;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"a disk with room", true, pages, 0, "written as 24-bit BMP"},
      {"a full disk", true, 0, 1, "vela_bmp_info: Out of range"},
      {"room for all but the last page", false, pages - 1, 1, "vela_bmp_info: Out of range"},
  };
  const std::vector<uint8_t> older(64, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk(128 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
    const std::string out = disk.Path("out.bmp");
    if (c.older) WriteFileBytes(out, older);
    disk.LeaveFree(c.freePages * SmallDisk::kPage);
    const ProgramRun run = RunBmpInfo(in, out);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (c.exitCode == 0) continue;
    EXPECT_EQ(run.output.find("written"), std::string::npos) << run.output;
    if (c.older) {
      EXPECT_EQ(FileBytes(out), older);
    } else {
      EXPECT_EQ(disk.Names(), std::vector<std::string>{});
    }
  }
}

}  // namespace
