/*
 * Tests the file replacer from the outside, by looking at the files it leaves. Each test gets its
 * own folder under the system's temporary folder and builds targets there: read-only files, links,
 * link loops, a tiny tmpfs, a file size limit. It then saves through ReplaceFileContent or
 * ReplacingFile and compares the folder's names, the target's bytes and its mode. A sorted list of
 * names that is the same before and after is how a test shows that no temporary was left. Mounting
 * a tmpfs and giving a file to another owner need root; without it, the full-disk case is skipped
 * and the owner check is not made.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file/ReplacingFile.h"

namespace fs = std::filesystem;
using pv::file::ReplaceFileContent;
using pv::file::ReplacingFile;

namespace {

// A missing or unreadable file reads as the empty string, because the stream fails and the
// iterator range is empty.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates any existing file; used both to make targets and to plant look-alike temporaries.
void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Keeps the permission bits together with setuid, setgid and sticky (07777) and follows links, so
// a link reports the mode of its file; 0 when stat fails, as for a link loop.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sorted so that comparisons do not depend on the order the directory yields; dot-files are listed
// too, which is what makes leftover ".~" temporaries visible.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // folders; whatever a crashed earlier run left is removed first.
    dir_ = fs::temp_directory_path() / ("pv_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Unmount first, or remove_all could not empty the mount point.
    for (const fs::path& mount : mounts_) ::umount(mount.c_str());
    // Cases make folders 0555; only folders need owner rights restored, because deleting a file
    // depends on its folder's permissions, not its own.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_);
  }

  // A small file system of its own, so that a save can run out of room; needs root.
  bool MountSmallDisk(const fs::path& at) {
    fs::create_directories(at);
    // 64k is far below the 200k content of the full-disk case, so the write runs out of room.
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounts_.push_back(at);
    return true;
  }

  fs::path dir_;
  std::vector<fs::path> mounts_;
};

// Every refused or failed save leaves the target byte for byte and mode for mode as it was,
// reports why, and leaves no temporary behind.
TEST_F(ReplacingFileTest, AFailedSaveLeavesTheTargetAsItWasAndNoTemporary) {
  const std::string old = "[PARAMETERS]\r\nUserID=VALMERIS/QUENTARO\r\n";
  const std::string large(200 * 1024, 'x');
  struct Case {
    const char* name;
    // Returning an empty path makes the loop print a skip line and go to the next case.
    std::function<fs::path(const fs::path& folder)> prepare;  // empty path: not available here
    std::string content;
    const char* error;
    rlim_t fileSizeLimit = RLIM_INFINITY;
  };
  const Case cases[] = {
      {"read-only file",
       [&](const fs::path& folder) {
         WriteBytes(folder / "a.ini", old);
         fs::permissions(folder / "a.ini", fs::perms(0444));
         return folder / "a.ini";
       },
       "new", "Permission denied"},
      {"file without any permission",
       [&](const fs::path& folder) {
         WriteBytes(folder / "a.ini", old);
         fs::permissions(folder / "a.ini", fs::perms::none);
         return folder / "a.ini";
       },
       "new", "Permission denied"},
      {"link to a read-only file",
       [&](const fs::path& folder) {
         WriteBytes(folder / "real.ini", old);
         fs::permissions(folder / "real.ini", fs::perms(0444));
         fs::create_symlink("real.ini", folder / "a.ini");
         return folder / "a.ini";
       },
       "new", "Permission denied"},
      {"folder that takes no new file",
       [&](const fs::path& folder) {
         WriteBytes(folder / "a.ini", old);
         fs::permissions(folder, fs::perms(0555));
         return folder / "a.ini";
       },
       "new", "no new file can be made in"},
      {"a folder in the file's place",
       [&](const fs::path& folder) {
         fs::create_directories(folder / "a.ini" / "inside");
         return folder / "a.ini";
       },
       "new", "Is a directory"},
      {"links in a loop",
       [&](const fs::path& folder) {
         fs::create_symlink("b.ini", folder / "a.ini");
         fs::create_symlink("a.ini", folder / "b.ini");
         return folder / "a.ini";
       },
       "new", "Too many levels of symbolic links"},
      {"full disk",
       [&](const fs::path& folder) {
         // The tmpfs is mounted over the case's folder, so the target and its temporary both land
         // on the small disk.
         if (!MountSmallDisk(folder)) return fs::path();
         WriteBytes(folder / "a.ini", old);
         return folder / "a.ini";
       },
       large, "No space left on device"},
      {"file size limit",
       [&](const fs::path& folder) {
         WriteBytes(folder / "a.ini", old);
         return folder / "a.ini";
       },
       large, "File too large", 64 * 1024},
  };
  // Each case runs in its own folder named after it, so the names checked belong to that case
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    fs::create_directories(folder);
    const fs::path target = c.prepare(folder);
    if (target.empty()) {
      std::printf("[  SKIPPED ] %s: no tmpfs can be mounted here (needs root)\n", c.name);
      continue;
    }
    const std::vector<std::string> namesBefore = Names(folder);
    std::error_code noFile;
    // For the folder and link-loop cases there is no regular file, so only names and mode are
    // compared; a loop's mode is 0 both before and after because stat fails.
    const bool wasFile = fs::is_regular_file(target, noFile);
    const std::string bytesBefore = wasFile ? ReadBytes(target) : "";
    const mode_t modeBefore = ModeOf(target);

    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG ("File too large") instead
    // of killing the test process; both the limit and the handler are restored right after the
    // save.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = c.fileSizeLimit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::string error;
    const bool replaced = ReplaceFileContent(target, c.content, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(replaced);
    // Matched as a substring, because the reported error may hold more than the system's text; "no
    // new file can be made in" is the writer's own wording.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Unchanged names prove that the temporary was removed, or never made.
    EXPECT_EQ(Names(folder), namesBefore);
    if (wasFile) {
      EXPECT_EQ(ReadBytes(target), bytesBefore);
    }
    EXPECT_EQ(ModeOf(target), modeBefore);
  }
}

// A link is followed: the file it names gets the new content and keeps its mode; the link
// stays a link. Whatever mode the old file had, the new one has it too.
TEST_F(ReplacingFileTest, TheNewFileKeepsTheModeAndTheLinkStaysALink) {
  struct Case {
    const char* name;
    mode_t mode;
    bool throughLink;
    bool otherOwner = false;  // owned by "nobody"; only root may give the new file to him
  };
  const Case cases[] = {
      {"plain 0644", 0644, false},
      {"private 0600", 0600, false},
      {"group 0660", 0660, false},
      {"program 0755", 0755, false},
      {"owner-only write 0200", 0200, false},
      {"link to 0640", 0640, true},
      {"another user's 0664", 0664, false, true},
  };
  constexpr uid_t kNobody = 65534;
  fs::create_directories(dir_ / "real");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path real = dir_ / "real" / (std::string(c.name) + ".dxf");
    WriteBytes(real, "old");
    fs::permissions(real, fs::perms(c.mode));
    // Only root can give a file away; when the chown is not done, chowned stays false and the
    // owner check below is skipped.
    const bool chowned = c.otherOwner && ::geteuid() == 0 && ::chown(real.c_str(), kNobody, kNobody) == 0;
    fs::path target = real;
    if (c.throughLink) {
      target = dir_ / "link.dxf";
      // A relative link, so the writer has to resolve "real/<name>" against the link's folder, not
      // the working directory.
      fs::create_symlink(fs::path("real") / real.filename(), target);
    }
    std::string error;
    ASSERT_TRUE(ReplaceFileContent(target, "new content", &error)) << error;
    EXPECT_EQ(ModeOf(real), c.mode);
    if (chowned) {
      struct stat st {};
      ASSERT_EQ(::stat(real.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kNobody);
      EXPECT_EQ(st.st_gid, kNobody);
    }
    // The 0200 case leaves the file unreadable to a non-root owner; read is added only for the
    // comparison, after the mode has been checked.
    fs::permissions(real, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadBytes(real), "new content");
    if (c.throughLink) {
      EXPECT_TRUE(fs::is_symlink(target));
      EXPECT_EQ(fs::read_symlink(target), fs::path("real") / real.filename());
    }
  }
  // Only the one link and the folder remain, so no save left a temporary beside the link.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"link.dxf", "real"}));
  // One file per case and nothing more: no temporaries were left next to the real files either.
  EXPECT_EQ(Names(dir_ / "real").size(), std::size(cases));
}

// A link to a file that is not there yet makes that file, where the link points.
TEST_F(ReplacingFileTest, ALinkToNoFileMakesTheFileItNames) {
  fs::create_directories(dir_ / "settings");
  // An absolute link to a file that does not exist yet.
  fs::create_symlink(dir_ / "settings" / "Safestow.ini", dir_ / "Safestow.ini");
  std::string error;
  ASSERT_TRUE(ReplaceFileContent(dir_ / "Safestow.ini", "x=1\r\n", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "Safestow.ini"));
  EXPECT_EQ(ReadBytes(dir_ / "settings" / "Safestow.ini"), "x=1\r\n");
}

// Two saves of one file at once each write their own temporary; the one that commits last
// wins, and nothing is left beside the file.
TEST_F(ReplacingFileTest, TwoSavesAtOnceDoNotCollide) {
  const fs::path target = dir_ / "Alarms.ini";
  WriteBytes(target, "old");
  ReplacingFile first(target);
  ReplacingFile second(target);
  ASSERT_TRUE(first.IsOpen()) << first.Error();
  ASSERT_TRUE(second.IsOpen()) << second.Error();
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  ASSERT_TRUE(first.Write("first"));
  ASSERT_TRUE(second.Write("second"));
  // Neither save has committed, so the target still holds its old bytes.
  EXPECT_EQ(ReadBytes(target), "old");
  ASSERT_TRUE(second.Commit()) << second.Error();
  EXPECT_EQ(ReadBytes(target), "second");
  // Committing after the second save makes this one the last rename, so its content is the one
  // that stays.
  ASSERT_TRUE(first.Commit()) << first.Error();
  EXPECT_EQ(ReadBytes(target), "first");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"Alarms.ini"});
}

// A save that crashes leaves its temporary; the next save of the same file clears it, but
// not the temporary of a save still running, nor files that only look alike.
TEST_F(ReplacingFileTest, TheNextSaveClearsWhatACrashedSaveLeft) {
  const fs::path target = dir_ / "plan.dxf";
  WriteBytes(target, "old");
  // A save in another process that dies before it commits.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* crashed = new ReplacingFile(target);
    crashed->Write("half of it");
    ::_exit(crashed->IsOpen() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Two names: plan.dxf and the temporary the crashed save left.
  ASSERT_EQ(Names(dir_).size(), 2u) << "the crashed save left its temporary";

  // Each of these escapes clearing: a suffix that is not <process>-<number>, a number part that is
  // not a number, another target's name, and a name without the ".~" prefix.
  const std::vector<std::string> kept = {".~plan.dxf.notes.tmp", ".~plan.dxf.12-x.tmp", ".~other.dxf.1-1.tmp",
                                         "plan.dxf.1-1.tmp"};
  for (const std::string& name : kept) WriteBytes(dir_ / name, "the user's");
  // Matches the temporary pattern and nobody holds it locked, so the next save must remove it.
  WriteBytes(dir_ / ".~plan.dxf.999999-7.tmp", "left by an older crash");
  // A save that is still open keeps its temporary locked, so clearing must leave it alone.
  ReplacingFile running(target);
  ASSERT_TRUE(running.IsOpen()) << running.Error();

  std::string error;
  ASSERT_TRUE(ReplaceFileContent(target, "new", &error)) << error;
  std::vector<std::string> expected = kept;
  expected.push_back(running.TemporaryPath().filename().string());
  expected.push_back("plan.dxf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir_), expected);
  EXPECT_EQ(ReadBytes(target), "new");
  // The running save still commits after the other save cleared the old temporaries around it.
  ASSERT_TRUE(running.Write("newer") && running.Commit()) << running.Error();
  EXPECT_EQ(ReadBytes(target), "newer");
}

// A rename that fails (a folder took the file's place meanwhile) reports the failure and
// removes the temporary.
TEST_F(ReplacingFileTest, AFailedRenameRemovesTheTemporary) {
  const fs::path target = dir_ / "plan.dxf";
  // The target does not exist yet when the temporary is made.
  ReplacingFile file(target);
  ASSERT_TRUE(file.IsOpen()) << file.Error();
  ASSERT_TRUE(file.Write("new"));
  // A non-empty folder now stands at the target's name, so renaming a file over it fails.
  fs::create_directories(target / "inside");
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Error().empty());
  EXPECT_TRUE(fs::exists(target / "inside"));
  // Only the folder remains: the failed commit removed its temporary.
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"plan.dxf"});
}

}  // namespace
