#include <gtest/gtest.h>

#include <algorithm>

#include "DumpFiles.h"
#include "Retention.h"
#include "TestSupport.h"

using namespace safestow;
using namespace safestow::test;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const DumpFile& f : ListDumpFiles(folder)) names.push_back(f.name);
  return names;
}

constexpr std::size_t kMb = 1048576;

}  // namespace

TEST(DumpFiles, ListedOldestFirstByModificationTimeNotByName) {
  TempDir dir;
  // By name these sort the wrong way round: the stamp starts with the day.
  MakeDump(dir.path(), "31-12-2026-02-00-00.DMP", 10, 300);
  MakeDump(dir.path(), "01-01-2027-02-00-00.DMP", 20, 200);
  MakeDump(dir.path(), "02-01-2027-02-00-00.dmp", 30, 100);  // the mask ignores case
  MakeDump(dir.path(), "notes.txt", 5, 400);
  MakeDump(dir.path(), ".hidden.DMP", 5, 500);
  fs::create_directories(dir.path() / "old.DMP");
  const auto files = ListDumpFiles(dir.path());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "31-12-2026-02-00-00.DMP");
  EXPECT_EQ(files[1].name, "01-01-2027-02-00-00.DMP");
  EXPECT_EQ(files[2].size, 30u);
  EXPECT_TRUE(ListDumpFiles(dir.path() / "missing").empty());
}

TEST(DumpFiles, AStarInTheMaskStaysAWildcardWhereTheNameHoldsAStar) {
  // File names here may hold "*" and "?" themselves.
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"*", "*", true},         {"*a.DMP", "*.DMP", true}, {"**x", "*", true},
      {"a*b.DMP", "a*.DMP", true}, {"?*.DMP", "?*.DMP", true}, {"*a.DMPX", "*.DMP", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST(DumpFiles, MasksSizesAndSizeText) {
  EXPECT_TRUE(MatchesMask("a.DMP", "*.DMP"));
  EXPECT_TRUE(MatchesMask("a.dmp", "*.DMP"));
  EXPECT_TRUE(MatchesMask("a.b.DMP", "*.DMP"));
  EXPECT_FALSE(MatchesMask("a.DMPX", "*.DMP"));
  EXPECT_TRUE(MatchesMask("x1", "x?"));
  EXPECT_FALSE(MatchesMask("x", "x?"));

  TempDir dir;
  MakeDump(dir.path(), "a.DMP", 1000, 0);
  MakeDump(dir.path() / "sub" / "deeper", "b.bin", 500, 0);
  EXPECT_EQ(AddDirectorySize(dir.path()), 1500u);
  EXPECT_EQ(AddDirectorySize(dir.path() / "missing"), 0u);

  EXPECT_EQ(FormatSizeText(1.5, 2), "1,50");
  EXPECT_EQ(FormatSizeText(0, 2), "0,00");
  EXPECT_EQ(FormatSizeText(1234.56789, 2), "1234,57");
  EXPECT_EQ(ArchiveSizeText(3 * kMb / 2), "Размер архива: 1,50 Mb");
}

TEST(Retention, ByCountTable) {
  struct Case {
    int present;
    int keep;
    int left;
  };
  const Case cases[] = {{33, 31, 31}, {31, 31, 31}, {0, 31, 0}, {5, 1, 1}, {5, 0, 1}, {5, -3, 1}};
  for (const Case& c : cases) {
    TempDir dir;
    for (int i = 0; i < c.present; ++i) MakeDump(dir.path(), "d" + std::to_string(i) + ".DMP", 1, 1000 - i);
    const RetentionResult r = RetainByCount(dir.path(), c.keep);
    EXPECT_EQ(static_cast<int>(Names(dir.path()).size()), c.left) << c.present << " keep " << c.keep;
    // The oldest go first and the newest stays.
    for (std::size_t i = 0; i < r.deleted.size(); ++i) EXPECT_EQ(r.deleted[i], "d" + std::to_string(i) + ".DMP");
    if (c.present > 0) {
      EXPECT_EQ(Names(dir.path()).back(), "d" + std::to_string(c.present - 1) + ".DMP");
    }
  }
}

TEST(Retention, BySizeTable) {
  struct Case {
    const char* what;
    std::vector<std::size_t> dumpsMb;  // oldest first
    std::size_t otherMb;               // a file that is not a dump
    double limit;
    std::size_t deleted;
  };
  const Case cases[] = {
      {"exactly at the limit", {1, 1, 1}, 0, 3, 0},
      {"above: down to below", {1, 1, 1, 1}, 0, 3, 2},
      {"other files count, only dumps go", {1, 1}, 2, 3, 1},
      {"the newest dump stays", {1, 1}, 10, 3, 1},
      {"limit 0 deletes nothing", {1, 1}, 0, 0, 0},
      {"negative limit deletes nothing", {1, 1}, 0, -5, 0},
      {"empty folder", {}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (std::size_t i = 0; i < c.dumpsMb.size(); ++i) {
      MakeDump(dir.path(), "d" + std::to_string(i) + ".DMP", c.dumpsMb[i] * kMb, 1000 - static_cast<int>(i));
    }
    if (c.otherMb) MakeDump(dir.path() / "logs", "export.log", c.otherMb * kMb, 0);
    const RetentionResult r = RetainBySize(dir.path(), c.limit);
    EXPECT_EQ(r.deleted.size(), c.deleted) << c.what;
    EXPECT_EQ(Names(dir.path()).size(), c.dumpsMb.size() - c.deleted) << c.what;
    if (c.otherMb) {
      EXPECT_TRUE(fs::exists(dir.path() / "logs" / "export.log")) << c.what;
    }
  }
}

// A dump that cannot be deleted (no permission, immutable) stays and counts; the next oldest
// goes in its place, so the folder still keeps to its limit, and every dump is tried once.
TEST(Retention, AnUndeletableDumpIsSkippedAndPruningGoesOn) {
  struct Case {
    const char* what;
    bool bySize;
    double limit;                        // dumps kept, or megabytes
    std::vector<std::string> refused;    // the dumps that cannot be deleted
    std::vector<std::string> left;       // oldest first
    std::vector<std::string> failed;
  };
  const Case cases[] = {
      {"count: the oldest is stuck", false, 2, {"d0.DMP"}, {"d0.DMP", "d4.DMP"}, {"d0.DMP"}},
      {"count: one in the middle", false, 2, {"d2.DMP"}, {"d2.DMP", "d4.DMP"}, {"d2.DMP"}},
      {"count: none can go", false, 1, {"d0.DMP", "d1.DMP", "d2.DMP", "d3.DMP", "d4.DMP"},
       {"d0.DMP", "d1.DMP", "d2.DMP", "d3.DMP", "d4.DMP"}, {"d0.DMP", "d1.DMP", "d2.DMP", "d3.DMP", "d4.DMP"}},
      {"size: the oldest is stuck", true, 2.5, {"d0.DMP"}, {"d0.DMP", "d4.DMP"}, {"d0.DMP"}},
      {"size: two stuck, the newest stays", true, 1, {"d1.DMP", "d3.DMP"}, {"d1.DMP", "d3.DMP", "d4.DMP"},
       {"d1.DMP", "d3.DMP"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (int i = 0; i < 5; ++i) MakeDump(dir.path(), "d" + std::to_string(i) + ".DMP", kMb, 100 - i);
    std::vector<std::string> attempts;
    const auto remove = [&](const fs::path& p) {
      const std::string name = p.filename().string();
      attempts.push_back(name);
      const bool refused = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
      return !refused && RemoveFile(p);
    };
    const RetentionResult r = c.bySize ? RetainBySize(dir.path(), c.limit, remove)
                                       : RetainByCount(dir.path(), static_cast<int>(c.limit), remove);
    EXPECT_EQ(Names(dir.path()), c.left) << c.what;
    EXPECT_EQ(r.failed, c.failed) << c.what;
    std::vector<std::string> once = attempts;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end()) << c.what << ": a dump was tried twice";
  }
}

// An empty dump file is no backup: it is the name a run makes before its export writes (in a
// folder another copy shares, or of an export that hangs before its first byte). Retention
// neither counts it, nor deletes it, nor lets it stand for the newest dump.
TEST(Retention, AnEmptyDumpFileIsNeitherCountedNorDeleted) {
  struct Case {
    const char* what;
    bool bySize;
    double limit;                     // dumps kept, or megabytes
    std::vector<std::pair<std::string, int>> files;  // name and age in seconds; "run" files are empty
    std::vector<std::string> left;    // oldest first
  };
  const Case cases[] = {
      {"count: a running export beside the only old dump", false, 1,
       {{"old.DMP", 300}, {"run.DMP", 10}}, {"old.DMP", "run.DMP", "new.DMP"}},
      {"count: a hung export's name is the oldest", false, 1,
       {{"run.DMP", 500}, {"old1.DMP", 300}, {"old2.DMP", 200}}, {"run.DMP", "old2.DMP", "new.DMP"}},
      {"size: the only old dump is the newest", true, 0.5,
       {{"old.DMP", 300}, {"run.DMP", 10}}, {"old.DMP", "run.DMP", "new.DMP"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, age] : c.files) MakeDump(dir.path(), name, name.starts_with("run") ? 0 : kMb, age);
    MakeDump(dir.path(), "new.DMP", kMb, 0);
    std::vector<std::string> attempts;
    const auto remove = [&](const fs::path& p) {
      attempts.push_back(p.filename().string());
      return RemoveFile(p);
    };
    const RetentionResult r = c.bySize ? RetainBySize(dir.path(), c.limit, remove, "new.DMP")
                                       : RetainByCount(dir.path(), static_cast<int>(c.limit), remove, "new.DMP");
    EXPECT_EQ(Names(dir.path()), c.left) << c.what;
    EXPECT_EQ(std::count(attempts.begin(), attempts.end(), "run.DMP"), 0) << c.what;
    EXPECT_TRUE(r.failed.empty()) << c.what;
  }
}

// Anyone who may write in the dump folder can leave something other than a regular file under
// a dump's name. It is no dump: retention neither counts it, nor deletes it, nor waits on it.
TEST(Retention, WhatIsNoRegularFileUnderADumpsNameIsNeitherCountedNorDeleted) {
  const Planted kinds[] = {Planted::Fifo, Planted::LinkToFifo, Planted::Socket, Planted::Folder,
                           Planted::DanglingLink};
  for (const bool bySize : {false, true}) {
    for (const Planted kind : kinds) {
      SCOPED_TRACE(std::string(bySize ? "by size, " : "by count, ") + NameOf(kind));
      TempDir dir;
      const fs::path folder = dir.path() / "dumps";
      MakeDump(folder, "old1.DMP", kMb, 300);
      MakeDump(folder, "old2.DMP", kMb, 200);
      MakeDump(folder, "new.DMP", kMb, 0);
      const fs::path planted = folder / "planted.DMP";
      ASSERT_NO_FATAL_FAILURE(Plant(kind, planted, dir.path() / "elsewhere"));
      const fs::file_type type = fs::symlink_status(planted).type();

      const std::optional<bool> prunedTheOldest = ReturnsInTime([&] {
        const RetentionResult r =
            bySize ? RetainBySize(folder, 1.5, RemoveFile, "new.DMP") : RetainByCount(folder, 1, RemoveFile, "new.DMP");
        return r.deleted == std::vector<std::string>{"old1.DMP"} && r.failed.empty();
      });
      if (!prunedTheOldest) {
        ADD_FAILURE() << "retention waits on what was planted";
        continue;
      }
      EXPECT_TRUE(*prunedTheOldest);
      EXPECT_EQ(Names(folder), (std::vector<std::string>{"old2.DMP", "new.DMP"}));
      EXPECT_EQ(fs::symlink_status(planted).type(), type);
    }
  }
}
