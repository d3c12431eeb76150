// A dump whose run has not ended well never counts, and only a run nobody runs any more is
// removed: whoever may still write it keeps it.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "DumpFiles.h"
#include "TestSupport.h"
#include "UnfinishedDumps.h"
#include "process/Process.h"

using namespace safestow;
using namespace safestow::test;

// Set, fsync fails on folders with this errno, as it does on file systems that cannot sync a
// folder (a virtual machine's shared folder, older SMB mounts) or on a failing disk. Files
// sync as ever. Defined here, it stands in for the C library's in this test program.
std::atomic<int> gFolderSyncErrno{0};

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (const int code = gFolderSyncErrno.load(); code != 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = code;
    return -1;
  }
  return next(fd);
}

namespace {

enum class Export { None, Running, Ended };
enum class Marker { AsWritten, OtherHost, OtherBoot, Unreadable };

struct Case {
  const char* what;
  bool copyRuns;
  Export exporter;
  Marker marker;
  bool removed;
};

// Rewrites one line of a marker as another host or boot would have written it.
void Rewrite(const fs::path& marker, const std::string& key, const std::string& value) {
  std::string text = ReadText(marker);
  const std::size_t at = text.find(key + " ");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, text.find('\n', at) - at, key + " " + value);
  WriteText(marker, text);
}

}  // namespace

TEST(UnfinishedDumps, NeverCountedAndRemovedOnlyOnceNobodyWritesThem) {
  const Case cases[] = {
      {"its copy runs", true, Export::None, Marker::AsWritten, false},
      {"its export runs on", false, Export::Running, Marker::AsWritten, false},
      {"copy and export gone", false, Export::Ended, Marker::AsWritten, true},
      {"copy gone before an export started", false, Export::None, Marker::AsWritten, true},
      {"written on another host", false, Export::Ended, Marker::OtherHost, false},
      {"written before the system restarted", true, Export::Running, Marker::OtherBoot, true},
      {"a marker that does not read", false, Export::Ended, Marker::Unreadable, false},
  };
  const std::string stamp = "10-12-2026-02-05-09";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path folder = dir.path();
    MakeDump(folder, "good.DMP", 10, 100);
    OtherCopy copy(folder, stamp, c.copyRuns);
    const fs::path marker = folder / UnfinishedMarkerName(stamp + ".DMP");
    pid_t exporter = -1;
    if (c.exporter != Export::None) {
      exporter = pv::process::Spawn(c.exporter == Export::Running ? "sleep" : "true",
                                    c.exporter == Export::Running ? std::vector<std::string>{"600"}
                                                                  : std::vector<std::string>{});
      ASSERT_GT(exporter, 0);
      ASSERT_TRUE(AddExportToMarker(folder, stamp, exporter));
      if (c.exporter == Export::Ended) pv::process::WaitBlocking(exporter);
    }
    if (c.marker == Marker::OtherHost) Rewrite(marker, "host", "elsewhere");
    if (c.marker == Marker::OtherBoot) Rewrite(marker, "boot", "an-earlier-boot");
    if (c.marker == Marker::Unreadable) WriteText(marker, "");

    // Not a dump, whatever happens to it.
    ASSERT_EQ(ListDumpFiles(folder).size(), 1u);
    EXPECT_EQ(ListDumpFiles(folder)[0].name, "good.DMP");
    EXPECT_EQ(AddDirectorySize(folder), 10u);

    const AbandonedDumps abandoned = RemoveAbandoned(folder);
    EXPECT_TRUE(abandoned.failed.empty());
    EXPECT_EQ(abandoned.removed,
              c.removed ? std::vector<fs::path>{folder / (stamp + ".DMP")} : std::vector<fs::path>{});
    EXPECT_EQ(fs::exists(folder / (stamp + ".DMP")), !c.removed);
    EXPECT_EQ(fs::exists(marker), !c.removed);
    EXPECT_EQ(ListDumpFiles(folder).size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "good.DMP"));
    if (c.exporter == Export::Running) pv::process::Terminate(exporter, 1000);
  }
}

TEST(UnfinishedDumps, AFinishedDumpCountsAndOneFromBeforeMarkersCountsAsEver) {
  TempDir dir;
  const fs::path folder = dir.path();
  MakeDump(folder, "older.DMP", 7, 100);  // made before runs marked their dumps
  const std::string stamp = "10-12-2026-02-05-09";
  ASSERT_TRUE(MarkUnfinished(folder, stamp, nullptr));
  WriteText(folder / (stamp + ".DMP"), "dump");
  EXPECT_EQ(ListDumpFiles(folder).size(), 1u);
  std::string why;
  ASSERT_TRUE(MarkFinished(folder, stamp, folder / (stamp + ".DMP"), &why)) << why;
  ASSERT_EQ(ListDumpFiles(folder).size(), 2u);
  EXPECT_EQ(AddDirectorySize(folder), 11u);
  EXPECT_TRUE(RemoveAbandoned(folder).removed.empty());
  EXPECT_EQ(ListDumpFiles(folder).size(), 2u);
}

TEST(UnfinishedDumps, AFolderThatCannotBeSyncedStillTakesDumpsAndAFailingDiskNone) {
  const struct {
    const char* what;
    int folderSyncErrno;
    bool runs;
  } cases[] = {
      {"the file system has no sync for folders", EINVAL, true},
      {"the file system does not support it", EOPNOTSUPP, true},
      {"the disk fails", EIO, false},
  };
  const std::string stamp = "10-12-2026-02-05-09";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path folder = dir.path();
    const fs::path marker = folder / UnfinishedMarkerName(stamp + ".DMP");
    const fs::path dump = folder / (stamp + ".DMP");
    gFolderSyncErrno = c.folderSyncErrno;
    std::string why;
    const bool marked = MarkUnfinished(folder, stamp, &why);
    EXPECT_EQ(marked, c.runs) << why;
    EXPECT_EQ(fs::exists(marker), c.runs);
    if (marked) {
      WriteText(dump, "dump");
      EXPECT_TRUE(ListDumpFiles(folder).empty());
      EXPECT_TRUE(MarkFinished(folder, stamp, dump, &why)) << why;
      EXPECT_FALSE(fs::exists(marker));
      EXPECT_EQ(ListDumpFiles(folder).size(), 1u);
    } else {
      EXPECT_NE(why.find(std::strerror(c.folderSyncErrno)), std::string::npos) << why;
    }
    gFolderSyncErrno = 0;
  }
}

// Anyone who may write in the dump folder can leave something other than a regular file under
// a marker's name. It is never opened to read nor judged, as a marker that does not read: its
// dump neither counts nor goes, and the search for leftovers goes on past it.
TEST(UnfinishedDumps, AMarkerThatIsNoRegularFileIsNeverJudgedNorWaitedOn) {
  const Planted kinds[] = {Planted::Fifo,   Planted::LinkToFifo, Planted::Socket,
                           Planted::Folder, Planted::LinkToFile, Planted::DanglingLink};
  const std::string killedStamp = "09-12-2026-02-00-00";
  for (const Planted kind : kinds) {
    SCOPED_TRACE(NameOf(kind));
    TempDir dir;
    const fs::path folder = dir.path() / "dumps";
    const fs::path elsewhere = dir.path() / "elsewhere";
    MakeDump(folder, "good.DMP", 10, 100);
    OtherCopy killed(folder, killedStamp, false);
    // The file a link names reads as the marker of a run that has ended, as the killed one's.
    fs::create_directories(elsewhere);
    fs::copy_file(folder / UnfinishedMarkerName(killedStamp + ".DMP"), elsewhere / "file");
    WriteText(folder / "planted.DMP", "planted");
    const fs::path planted = folder / UnfinishedMarkerName("planted.DMP");
    ASSERT_NO_FATAL_FAILURE(Plant(kind, planted, elsewhere));
    const fs::file_type type = fs::symlink_status(planted).type();

    const std::optional<bool> removedTheKilledOnes = ReturnsInTime([&] {
      const AbandonedDumps abandoned = RemoveAbandoned(folder);
      return abandoned.failed.empty() && abandoned.removed == std::vector<fs::path>{folder / (killedStamp + ".DMP")};
    });
    if (!removedTheKilledOnes) {
      ADD_FAILURE() << "the search for leftovers waits on what was planted";
      continue;
    }
    EXPECT_TRUE(*removedTheKilledOnes);
    EXPECT_FALSE(fs::exists(folder / (killedStamp + ".DMP")));
    EXPECT_EQ(ReadText(folder / "planted.DMP"), "planted");
    EXPECT_EQ(fs::symlink_status(planted).type(), type);
    ASSERT_EQ(ListDumpFiles(folder).size(), 1u);
    EXPECT_EQ(ListDumpFiles(folder)[0].name, "good.DMP");
  }
}

// What a run writes or syncs by name (its marker, its dump) may have been taken by something
// planted in the folder. That is neither written through, nor synced as the dump, nor waited
// on: the step fails, the dump does not count, and what was planted stays as it was.
TEST(UnfinishedDumps, ARunsNameTakenByNoRegularFileIsNeitherWrittenNorWaitedOn) {
  const std::string stamp = "10-12-2026-02-05-09";
  const struct {
    const char* what;
    bool atMarker;  // else at the dump, after the run has made its marker
    std::function<bool(const fs::path& folder)> step;
  } steps[] = {
      {"the marker is made", true, [&](const fs::path& folder) { return MarkUnfinished(folder, stamp, nullptr); }},
      {"the export is added", true,
       [&](const fs::path& folder) { return AddExportToMarker(folder, stamp, ::getpid()); }},
      {"the dump is finished", false,
       [&](const fs::path& folder) { return MarkFinished(folder, stamp, folder / (stamp + ".DMP"), nullptr); }},
  };
  const Planted kinds[] = {Planted::Fifo,   Planted::LinkToFifo, Planted::Socket,
                           Planted::Folder, Planted::LinkToFile, Planted::DanglingLink};
  for (const auto& s : steps) {
    for (const Planted kind : kinds) {
      SCOPED_TRACE(std::string(s.what) + ", under " + NameOf(kind));
      TempDir dir;
      const fs::path folder = dir.path() / "dumps";
      const fs::path elsewhere = dir.path() / "elsewhere";
      const fs::path marker = folder / UnfinishedMarkerName(stamp + ".DMP");
      fs::create_directories(folder);
      if (!s.atMarker) {
        ASSERT_TRUE(MarkUnfinished(folder, stamp, nullptr));
      }
      const fs::path planted = s.atMarker ? marker : folder / (stamp + ".DMP");
      ASSERT_NO_FATAL_FAILURE(Plant(kind, planted, elsewhere));
      const fs::file_type type = fs::symlink_status(planted).type();

      const std::optional<bool> done = ReturnsInTime([&] { return s.step(folder); });
      if (!done) {
        ADD_FAILURE() << "the step waits on what was planted";
        continue;
      }
      EXPECT_FALSE(*done);
      EXPECT_EQ(fs::symlink_status(planted).type(), type);
      if (kind == Planted::LinkToFile) {
        EXPECT_EQ(ReadText(elsewhere / "file"), "another's file\n");
      }
      EXPECT_FALSE(fs::exists(elsewhere / "nothing"));
      if (!s.atMarker) {
        EXPECT_TRUE(fs::exists(marker));
      }
      EXPECT_TRUE(ListDumpFiles(folder).empty());
    }
  }
}
