// Saving to a file: a save that cannot put every byte on disk raises the
// stream's out_of_range, and the file it was to replace stays as it was, on a
// disk that fills up, in a process killed half way, or after an exception.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SmallDisk.h"
#include "TestImages.h"
#include "WsqTestFiles.h"
#include "vela/iso.h"
#include "vela/render.h"
#include "vela/streams.h"

namespace {
// Runs once right after the next folder a save makes, before the save's next call:
// where another user who may rename entries of the folder strikes.
std::function<void(int at, const char* name)> afterNextMkdirat;
}  // namespace

// Stands in for the C library's mkdirat, which the library's objects linked
// into this test call.
extern "C" int mkdirat(int at, const char* name, mode_t mode) noexcept {
  const int made = int(::syscall(SYS_mkdirat, at, name, mode));
  if (made == 0 && afterNextMkdirat) std::exchange(afterNextMkdirat, nullptr)(at, name);
  return made;
}

namespace {

using vela::base::Image;
using vela::base::MemoryStream;
using vela::base::OutputStream;
using vela::base::smart_ptr;
using vela::test::FileBytes;
using vela::test::SmallDisk;
using vela::test::WriteFileBytes;
namespace ex = vela::base::exceptions;

smart_ptr<Image> Ridges(int32_t width, int32_t height) {
  const std::vector<uint8_t> grey = vela::test::RidgePicture(width, height);
  smart_ptr<vela::test::StridedImage> image(new vela::test::StridedImage(width, height, 8, width, 500, 500));
  std::memcpy(image->GetData(), grey.data(), grey.size());
  return smart_ptr<Image>(image);
}

std::vector<uint8_t> MinutiaeRecordBytes() {
  std::vector<uint8_t> r = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 0, 0, 0, 0x10, 0x2A, 0x01, 0x00,
                            0x01, 0x68, 0x00, 0xC5, 0x00, 0xC5, 0, 0, 3, 0, 60, 12};
  for (uint8_t m = 0; m < 12; ++m) r.insert(r.end(), {0x40, m, 0x00, uint8_t(2 * m), uint8_t(3 * m)});
  r[11] = static_cast<uint8_t>(r.size());
  return r;
}

// Every saved form of the foundation, each through its own Save.
struct Writer {
  const char* name;
  std::function<void(smart_ptr<OutputStream>)> save;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"BMP image", [](smart_ptr<OutputStream> out) { vela::render::Create_BMP_Image(Ridges(120, 90))->Save(out); }},
      {"WSQ image",
       [](smart_ptr<OutputStream> out) {
         smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(Ridges(160, 160));
         image->SetBitrate(2.25);
         image->Save(out);
       }},
      {"finger image record",
       [](smart_ptr<OutputStream> out) {
         auto record = vela::iso::Create_FingerImageData(1, 500, 500, 500, 500, 8, vela::iso::COMPRESSION_NONE);
         record->AddFinger(2)->AddImage(Ridges(100, 90), 60, 0);
         record->Save(out);
       }},
      {"finger minutiae record",
       [](smart_ptr<OutputStream> out) {
         const std::vector<uint8_t> bytes = MinutiaeRecordBytes();
         vela::iso::Create_FingerMinutiaeRecord(Create_MemoryStream(bytes.data(), int32_t(bytes.size())))->Save(out);
       }},
  };
  return writers;
}

// What a save writes, taken from the same save into memory.
std::vector<uint8_t> SavedBytes(const Writer& writer) {
  smart_ptr<MemoryStream> memory = Create_MemoryStream(nullptr, 0);
  writer.save(smart_ptr<OutputStream>(memory));
  std::vector<uint8_t> bytes(size_t(memory->Size()));
  memory->SetPosition(0);
  if (!bytes.empty()) memory->Read(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

size_t PagesOf(size_t bytes) { return (bytes + SmallDisk::kPage - 1) / SmallDisk::kPage; }

const std::vector<uint8_t> kOlder = {'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};

// Runs `body` in a child process as an unprivileged user; its exit code.
int AsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileSave, ADiskTooFullRaisesAndKeepsTheEarlierFile) {
  constexpr size_t kAllPages = SIZE_MAX;
  struct Situation {
    const char* name;
    bool older;         // a file of that name is there before the save
    size_t pagesShort;  // how many of the pages the save needs are missing
  };
  const Situation situations[] = {
      {"a full disk over an earlier file", true, kAllPages},
      {"room for all but the last page", true, 1},
      {"a full disk and a new name", false, kAllPages},
      {"room for the whole file", true, 0},
  };
  for (const Writer& writer : Writers()) {
    const std::vector<uint8_t> expected = SavedBytes(writer);
    for (const Situation& situation : situations) {
      SCOPED_TRACE(std::string(writer.name) + ", " + situation.name);
      SmallDisk disk(256 * 1024);
      if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
      const std::string path = disk.Path("saved.bin");
      if (situation.older) WriteFileBytes(path, kOlder);
      const size_t pages = PagesOf(expected.size());
      disk.LeaveFree(situation.pagesShort >= pages ? 0 : (pages - situation.pagesShort) * SmallDisk::kPage);

      if (situation.pagesShort == 0) {
        EXPECT_NO_THROW(writer.save(Create_OFileStream(path.c_str())));
        EXPECT_EQ(FileBytes(path), expected);
        EXPECT_EQ(disk.Names(), std::vector<std::string>{"saved.bin"});
        continue;
      }
      EXPECT_THROW(writer.save(Create_OFileStream(path.c_str())), ex::out_of_range);
      if (situation.older) {
        EXPECT_EQ(FileBytes(path), kOlder);
        EXPECT_EQ(disk.Names(), std::vector<std::string>{"saved.bin"});
      } else {
        EXPECT_EQ(disk.Names(), std::vector<std::string>{});
      }
    }
  }
}

// A process that dies part way through a save, at each stage of it.
TEST(FileSave, AProcessKilledHalfWayLeavesTheEarlierFileAndTheNextSaveClearsUp) {
  const Writer& writer = Writers()[0];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  struct Stage {
    const char* name;
    size_t bytes;  // written and flushed before the process is killed
  };
  const Stage stages[] = {
      {"right after opening", 0},
      {"half written", expected.size() / 2},
      {"all written but not finished", expected.size()},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    SmallDisk folder(256 * 1024);  // used as a plain folder when it cannot mount
    const std::string path = folder.Path("saved.bmp");
    WriteFileBytes(path, kOlder);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
      if (stage.bytes) out->Write(expected.data(), int32_t(stage.bytes));
      out->Flush();
      ::kill(::getpid(), SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(FileBytes(path), kOlder);
    EXPECT_LE(folder.Names().size(), 2u) << "more than one leftover beside the file";
    writer.save(Create_OFileStream(path.c_str()));
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bmp"});
  }
}

// However a save goes wrong before it is finished, the earlier file stays.
TEST(FileSave, AStreamGoneWithAnExceptionLeavesTheEarlierFile) {
  struct Failure {
    const char* name;
    std::function<void(const std::string&)> save;  // throws
  };
  const Failure failures[] = {
      {"the caller gives up after writing part",
       [](const std::string& path) {
         smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
         out->Write("half of it", 10);
         throw std::runtime_error("the caller gives up");
       }},
      {"a BMP save refuses the image's depth",
       [](const std::string& path) {
         smart_ptr<Image> deep(new vela::test::StridedImage(4, 4, 16, 8));
         vela::render::Create_BMP_Image(deep)->Save(Create_OFileStream(path.c_str()));
       }},
      {"a WSQ save cannot encode its comment",
       [](const std::string& path) {
         smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(Ridges(64, 64));
         image->SetComment(std::string(70000, 'c').c_str());
         image->Save(Create_OFileStream(path.c_str()));
       }},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    SmallDisk folder(256 * 1024);
    const std::string path = folder.Path("saved.bin");
    WriteFileBytes(path, kOlder);
    bool thrown = false;
    try {
      failure.save(path);
    } catch (...) {
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(FileBytes(path), kOlder);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bin"});
  }
}

// A stream that one save has finished takes the next save on the file that
// save made; a next save that fails leaves that file as the first save made it.
TEST(FileSave, ASaveThatFailsAfterAnotherCompletedIntoTheStreamLeavesTheFirstSaveWhole) {
  const Writer& first = Writers()[3];
  const std::vector<uint8_t> firstBytes = SavedBytes(first);
  for (const Writer& writer : Writers()) {
    // A save that fits in the room left in the first file's last page does not fail.
    if (firstBytes.size() + SavedBytes(writer).size() <= SmallDisk::kPage) continue;
    SCOPED_TRACE(writer.name);
    SmallDisk disk(256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
    const std::string path = disk.Path("saved.bin");
    WriteFileBytes(path, kOlder);
    {
      smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
      first.save(out);
      ASSERT_EQ(FileBytes(path), firstBytes);
      disk.LeaveFree(0);
      EXPECT_THROW(writer.save(out), ex::out_of_range);
      EXPECT_EQ(FileBytes(path), firstBytes);
    }
    EXPECT_EQ(FileBytes(path), firstBytes);
    EXPECT_EQ(disk.Names(), std::vector<std::string>{"saved.bin"});
  }
}

// A disk out of room for one more file while a second save of a name starts:
// the save is refused at once and leaves nothing behind once the first ends,
// also in a folder its owner may write but not list (root may list any
// folder, so the saves there run as another user).
TEST(FileSave, ASaveRefusedForWantOfRoomBesideAnotherLeavesNothingBehind) {
  struct Room {
    const char* name;
    size_t files;  // the disk's top folder, the file and the first save's temporary
  };
  const Room rooms[] = {
      {"no room for the folder of concurrent saves", 3},
      {"no room for a numbered temporary in it", 4},
  };
  const std::string first = "first version";
  for (const Room& room : rooms) {
    for (bool unlisted : {false, true}) {
      SCOPED_TRACE(std::string(room.name) + (unlisted ? ", in a folder its owner may not list" : ""));
      SmallDisk disk(256 * 1024, room.files);
      if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
      const std::string path = disk.Path("saved.bin");
      WriteFileBytes(path, kOlder);
      // 0 when the second save is refused at once and the file is untouched.
      const auto saveBesideAnother = [&] {
        smart_ptr<OutputStream> a = Create_OFileStream(path.c_str());
        a->Write(first.data(), int32_t(first.size()));
        try {
          Create_OFileStream(path.c_str());
          return 1;
        } catch (const ex::invalid_argument&) {
        } catch (...) {
          return 2;
        }
        return FileBytes(path) == kOlder ? 0 : 3;
      };
      if (unlisted) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(disk.Path("").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(disk.Path("").c_str(), 0300), 0);
      }
      EXPECT_EQ(unlisted ? AsNobody(saveBesideAnother) : saveBesideAnother(), 0);
      EXPECT_EQ(FileBytes(path), std::vector<uint8_t>(first.begin(), first.end()));
      EXPECT_EQ(disk.Names(), std::vector<std::string>{"saved.bin"});
    }
  }
}

// Two streams on one name at once: each finished stream replaces the file
// whole, the last one to finish wins, and nothing is left beside it.
TEST(FileSave, TwoSavesOfOneNameAtOnceLeaveTheLastWhole) {
  const std::string first = "first version", second = "second";
  for (bool firstFinishesLast : {false, true}) {
    SCOPED_TRACE(firstFinishesLast ? "first finishes last" : "second finishes last");
    SmallDisk folder(256 * 1024);
    const std::string path = folder.Path("saved.bin");
    smart_ptr<OutputStream> a = Create_OFileStream(path.c_str());
    smart_ptr<OutputStream> b = Create_OFileStream(path.c_str());
    a->Write(first.data(), int32_t(first.size()));
    b->Write(second.data(), int32_t(second.size()));
    if (firstFinishesLast) std::swap(a, b);
    a = nullptr;
    b = nullptr;
    const std::vector<uint8_t> bytes = FileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), firstFinishesLast ? first : second);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bin"});
  }
}

// A caller that catches a save's exception still drops the stream in the
// normal way afterwards: that must not put the unfinished file in place.
TEST(FileSave, ASaveThatRaisesIntoAStreamTheCallerKeepsLeavesTheEarlierFile) {
  struct Failure {
    const char* name;
    std::function<void(smart_ptr<OutputStream>)> save;  // throws
  };
  const Failure failures[] = {
      {"a WSQ save at bit rate 0",
       [](smart_ptr<OutputStream> out) {
         smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(Ridges(64, 64));
         image->SetBitrate(0);
         image->Save(out);
       }},
      {"a WSQ save that cannot encode its comment",
       [](smart_ptr<OutputStream> out) {
         smart_ptr<vela::render::WSQ_Image> image = vela::render::Create_WSQ_Image(Ridges(64, 64));
         image->SetComment(std::string(70000, 'c').c_str());
         image->Save(out);
       }},
      {"a finger image record without a view",
       [](smart_ptr<OutputStream> out) {
         auto record = vela::iso::Create_FingerImageData(1, 500, 500, 500, 500, 8, vela::iso::COMPRESSION_NONE);
         record->AddFinger(2);
         record->Save(out);
       }},
      {"a BMP save that refuses the image's depth",
       [](smart_ptr<OutputStream> out) {
         smart_ptr<Image> deep(new vela::test::StridedImage(4, 4, 16, 8));
         vela::render::Create_BMP_Image(deep)->Save(out);
       }},
  };
  const Writer& good = Writers()[3];
  const std::vector<uint8_t> goodBytes = SavedBytes(good);
  for (const Failure& failure : failures) {
    for (bool thenSaveAgain : {false, true}) {
      SCOPED_TRACE(std::string(failure.name) + (thenSaveAgain ? ", then a save that completes" : ""));
      SmallDisk folder(256 * 1024);
      const std::string path = folder.Path("saved.bin");
      WriteFileBytes(path, kOlder);
      {
        smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
        bool thrown = false;
        try {
          failure.save(out);
        } catch (...) {
          thrown = true;
        }
        EXPECT_TRUE(thrown);
        // The stream still takes a save that completes.
        if (thenSaveAgain) good.save(out);
      }
      EXPECT_EQ(FileBytes(path), thenSaveAgain ? goodBytes : kOlder);
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bin"});
    }
  }
}

// Many streams on one name open at once, as many threads saving it would
// hold them: none touches the earlier file before it is finished, each one
// finished replaces it whole, and the last one to finish wins.
struct Crowd {
  const char* name;
  size_t nameLength;
  int saves;
};

void SaveAllAtOnce(const Crowd& crowd) {
  SmallDisk folder(1024 * 1024);
  const std::string name(crowd.nameLength, 'n');
  const std::string path = folder.Path(name);
  WriteFileBytes(path, kOlder);
  std::vector<smart_ptr<OutputStream>> streams;
  for (int k = 0; k < crowd.saves; ++k) {
    ASSERT_NO_THROW(streams.push_back(Create_OFileStream(path.c_str()))) << "save " << k;
    const std::string content = "version " + std::to_string(k);
    streams.back()->Write(content.data(), int32_t(content.size()));
  }
  EXPECT_EQ(FileBytes(path), kOlder) << "a save in progress already touched the file";
  for (int k = 0; k < crowd.saves; ++k) {
    streams[size_t(k)] = nullptr;
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()), "version " + std::to_string(k));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
}

TEST(FileSave, ManySavesOfOneNameAtOnceEachReplaceTheFileWhole) {
  const Crowd crowds[] = {
      {"a short name saved 40 times at once", 9, 40},
      {"the longest name whose temporary fits, saved twice", 244, 2},
      {"a name one shorter, saved 11 times at once", 243, 11},
  };
  for (const Crowd& crowd : crowds) {
    SCOPED_TRACE(crowd.name);
    SaveAllAtOnce(crowd);
  }
}

// A crash while several saves of one name run leaves one leftover for each;
// the next save of that name clears all of them, but none that a save still
// running holds, nor a file of another name.
TEST(FileSave, TheNextSaveClearsEveryLeftoverOfItsName) {
  const Writer& writer = Writers()[3];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  struct Crash {
    const char* name;
    int opened;            // streams open on the name when the process dies
    int finishedBeforeIt;  // of these, the one released before the kill, or -1
  };
  const Crash crashes[] = {
      {"two saves killed together", 2, -1},
      {"three saves, the middle one finished before the kill", 3, 1},
      {"five saves, the first finished before the kill", 5, 0},
  };
  const std::vector<uint8_t> unrelated = {'k', 'e', 'e', 'p'};
  for (const Crash& crash : crashes) {
    SCOPED_TRACE(crash.name);
    SmallDisk folder(1024 * 1024);
    const std::string path = folder.Path("saved.fmr");
    WriteFileBytes(path, kOlder);
    WriteFileBytes(folder.Path(".other.fmr.vela-save"), unrelated);
    WriteFileBytes(folder.Path(".saved.fmr.vela-save.bak"), unrelated);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::vector<smart_ptr<OutputStream>> streams;
      for (int k = 0; k < crash.opened; ++k) {
        streams.push_back(Create_OFileStream(path.c_str()));
        streams.back()->Write(expected.data(), int32_t(expected.size() / 2));
        streams.back()->Flush();
      }
      if (crash.finishedBeforeIt >= 0) streams[size_t(crash.finishedBeforeIt)] = nullptr;
      ::kill(::getpid(), SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(folder.Names().size(), 3u) << "the crash left nothing to clear";

    const std::vector<std::string> cleared = {".other.fmr.vela-save", ".saved.fmr.vela-save.bak", "saved.fmr"};
    writer.save(Create_OFileStream(path.c_str()));
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_EQ(folder.Names(), cleared);
    EXPECT_EQ(FileBytes(folder.Path(".other.fmr.vela-save")), unrelated);

    // A save still running when the next one starts keeps its temporary.
    smart_ptr<OutputStream> running = Create_OFileStream(path.c_str());
    running->Write("running", 7);
    writer.save(Create_OFileStream(path.c_str()));
    EXPECT_EQ(folder.Names().size(), cleared.size() + 1);
    running = nullptr;
    const std::vector<uint8_t> last = FileBytes(path);
    EXPECT_EQ(std::string(last.begin(), last.end()), "running");
    EXPECT_EQ(folder.Names(), cleared);
  }
}

// Earlier versions numbered the temporaries of saves running at once beside the first;
// what a crash of such a version left goes with the next save, unless a save holds it.
TEST(FileSave, TheNextSaveClearsTheNumberedLeftoversOfEarlierVersions) {
  const Writer& writer = Writers()[3];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  const std::vector<uint8_t> half(expected.begin(), expected.begin() + expected.size() / 2);
  SmallDisk folder(1024 * 1024);
  const std::string path = folder.Path("saved.fmr");
  WriteFileBytes(path, kOlder);
  for (const char* leftover : {".saved.fmr.vela-save", ".saved.fmr.vela-save1", ".saved.fmr.vela-save2",
                               ".saved.fmr.vela-save15", ".saved.fmr.vela-save7"})
    WriteFileBytes(folder.Path(leftover), half);
  WriteFileBytes(folder.Path(".saved.fmr.vela-save16"), half);  // never a name of ours
  const int held = ::open(folder.Path(".saved.fmr.vela-save7").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  writer.save(Create_OFileStream(path.c_str()));
  EXPECT_EQ(FileBytes(path), expected);
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{".saved.fmr.vela-save16", ".saved.fmr.vela-save7", "saved.fmr"}));
  ::close(held);
  writer.save(Create_OFileStream(path.c_str()));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".saved.fmr.vela-save16", "saved.fmr"}));
}

// Runs `body` with the working folder set to `folder`, then puts it back.
void InFolder(const std::string& folder, const std::function<void()>& body) {
  std::vector<char> earlier(PATH_MAX);
  ASSERT_NE(::getcwd(earlier.data(), earlier.size()), nullptr);
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  body();
  ASSERT_EQ(::chdir(earlier.data()), 0);
}

// Another thread may change the working folder while a save runs: the save
// lands where its relative name pointed when its stream was made.
TEST(FileSave, ARelativeNameKeepsTheFolderItHadWhenTheStreamWasMade) {
  const Writer& writer = Writers()[3];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  const std::vector<uint8_t> otherFile = {'o', 't', 'h', 'e', 'r'}, leftover = {'l', 'e', 'f', 't'};
  struct Elsewhere {
    const char* name;
    bool hasTheName;      // the folder changed to holds a file of the same name
    bool hasALeftover;    // and a crash's leftover of it
  };
  const Elsewhere cases[] = {
      {"a folder without that name", false, false},
      {"a folder with a file of that name", true, false},
      {"a folder with a file of that name and a crash's leftover of it", true, true},
  };
  for (const Elsewhere& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk meant(256 * 1024), other(256 * 1024);
    WriteFileBytes(meant.Path("saved.fmr"), kOlder);
    if (c.hasTheName) WriteFileBytes(other.Path("saved.fmr"), otherFile);
    if (c.hasALeftover) WriteFileBytes(other.Path(".saved.fmr.vela-save"), leftover);
    const std::vector<std::string> otherNames = other.Names();

    smart_ptr<OutputStream> out;
    InFolder(meant.Path(""), [&] { out = Create_OFileStream("saved.fmr"); });
    InFolder(other.Path(""), [&] { EXPECT_NO_THROW(writer.save(out)); });
    out = nullptr;
    EXPECT_EQ(FileBytes(meant.Path("saved.fmr")), expected);
    EXPECT_EQ(meant.Names(), std::vector<std::string>{"saved.fmr"});
    EXPECT_EQ(other.Names(), otherNames);
    if (c.hasTheName) {
      EXPECT_EQ(FileBytes(other.Path("saved.fmr")), otherFile);
    }
  }
}

// A link in /proc to a file that has no name of its own (deleted, or made in
// memory) can only be written through the open file, in place.
TEST(FileSave, AFileOpenOnlyThroughProcIsWrittenInPlace) {
  const Writer& writer = Writers()[3];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  struct Open {
    const char* name;
    std::function<int(const std::string& folder)> open;  // an fd of the file
    bool asStandardOutput;  // saved through /dev/stdout rather than /proc/self/fd/N
  };
  const auto memoryFile = [](const std::string&) { return ::memfd_create("saved", 0); };
  const auto deletedFile = [](const std::string& folder) {
    const std::string path = folder + "/deleted.fmr";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ::unlink(path.c_str());
    return fd;
  };
  const Open opens[] = {
      {"a memory file", memoryFile, false},
      {"a deleted file", deletedFile, false},
      {"a memory file as standard output", memoryFile, true},
      {"a deleted file as standard output", deletedFile, true},
  };
  for (const Open& o : opens) {
    SCOPED_TRACE(o.name);
    SmallDisk folder(256 * 1024);
    const int fd = o.open(folder.Path(""));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kOlder.data(), kOlder.size()), ssize_t(kOlder.size()));
    if (o.asStandardOutput) {
      // Standard output is the test's own: the save runs in a child that has it on the file.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (::dup2(fd, STDOUT_FILENO) < 0) ::_exit(2);
        try {
          writer.save(Create_OFileStream("/dev/stdout"));
        } catch (...) {
          ::_exit(1);
        }
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save raised";
    } else {
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      EXPECT_NO_THROW(writer.save(Create_OFileStream(link.c_str())));
    }
    std::vector<uint8_t> bytes(expected.size() + 16);
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    ASSERT_GE(got, 0);
    bytes.resize(size_t(got));
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
    ::close(fd);
  }
}

// What callers rely on stays: the file's mode, links followed to their file,
// devices written as they are, and paths that cannot be written refused at once.
TEST(FileSave, ReplacingKeepsModeLinksAndDevices) {
  const Writer& writer = Writers()[3];
  const std::vector<uint8_t> expected = SavedBytes(writer);
  SmallDisk folder(256 * 1024);
  const std::string file = folder.Path("record.fmr");

  WriteFileBytes(file, kOlder);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  writer.save(Create_OFileStream(file.c_str()));
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "an existing file keeps its mode";
  EXPECT_EQ(FileBytes(file), expected);

  // A new file gets the mode that creating it directly gives.
  const std::string fresh = folder.Path("fresh.fmr"), direct = folder.Path("direct.fmr");
  writer.save(Create_OFileStream(fresh.c_str()));
  std::fclose(std::fopen(direct.c_str(), "wb"));
  struct stat freshInfo, directInfo;
  ASSERT_EQ(::stat(fresh.c_str(), &freshInfo), 0);
  ASSERT_EQ(::stat(direct.c_str(), &directInfo), 0);
  EXPECT_EQ(freshInfo.st_mode, directInfo.st_mode);

  struct LinkCase {
    const char* name;
    const char* link;
    const char* file;  // the file the chain of links ends at
    bool older;        // that file exists before the save
  };
  ASSERT_EQ(::symlink("named.fmr", folder.Path("link.fmr").c_str()), 0);
  ASSERT_EQ(::symlink("inner.fmr", folder.Path("outer.fmr").c_str()), 0);
  ASSERT_EQ(::symlink(folder.Path("deep.fmr").c_str(), folder.Path("inner.fmr").c_str()), 0);
  ASSERT_EQ(::symlink("created.fmr", folder.Path("dangling.fmr").c_str()), 0);
  const LinkCase links[] = {
      {"a link to a file", "link.fmr", "named.fmr", true},
      {"a link to an absolute link to a file", "outer.fmr", "deep.fmr", true},
      {"a link to a file not yet there", "dangling.fmr", "created.fmr", false},
  };
  for (const LinkCase& c : links) {
    SCOPED_TRACE(c.name);
    const std::string link = folder.Path(c.link), named = folder.Path(c.file);
    if (c.older) WriteFileBytes(named, kOlder);
    writer.save(Create_OFileStream(link.c_str()));
    struct stat linkInfo;
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode)) << "the link stays a link";
    EXPECT_EQ(FileBytes(named), expected);
  }

  // A name with no room left for the temporary's longer one is written in place.
  const std::string longest = folder.Path(std::string(250, 'n'));
  WriteFileBytes(longest, kOlder);
  writer.save(Create_OFileStream(longest.c_str()));
  EXPECT_EQ(FileBytes(longest), expected);

  writer.save(Create_OFileStream("/dev/null"));
  struct stat device;
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode)) << "a device is written, never replaced";

  const std::string folderPath = folder.Path("");
  EXPECT_THROW(Create_OFileStream(folderPath.c_str()), ex::invalid_argument);
  EXPECT_THROW(Create_OFileStream(folder.Path("missing/record.fmr").c_str()), ex::invalid_argument);
  EXPECT_THROW(Create_OFileStream(""), ex::invalid_argument);
}

// 0 when the save went through, 1 for invalid_argument, 2 for anything else.
int SaveOutcome(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
    out->Write(bytes.data(), int32_t(bytes.size()));
    return out->Flush() == 0 ? 0 : 2;
  } catch (const ex::invalid_argument&) {
    return 1;
  } catch (...) {
    return 2;
  }
}

TEST(FileSave, PermissionsDecideBetweenRefusingReplacingAndWritingInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kRoot = 0, kNobody = 65534;
  const std::vector<uint8_t> newer = {'n', 'e', 'w', 'e', 'r'};
  struct Case {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    uid_t fileOwner;
    int outcome;
    bool replaced;  // the file holds the new bytes afterwards
  };
  const Case cases[] = {
      {"a read-only file is refused at once", 0777, 0444, kNobody, 1, false},
      {"a file in a folder the caller may not write is written in place", 0555, 0666, kNobody, 0, true},
      {"a file of another owner is written in place and keeps its owner", 0777, 0666, kRoot, 0, true},
      {"the caller's own file in a writable folder is replaced", 0777, 0640, kNobody, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk folder(256 * 1024);
    const std::string path = folder.Path("saved.bin");
    WriteFileBytes(path, kOlder);
    ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(folder.Path("").c_str(), c.folderMode), 0);
    EXPECT_EQ(AsNobody([&] { return SaveOutcome(path, newer); }), c.outcome);
    EXPECT_EQ(FileBytes(path), c.replaced ? newer : kOlder);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bin"});
    ::chmod(folder.Path("").c_str(), 0777);
  }
}


// The folder for saves of a name that run at once sits beside the file, so in
// a folder open to all (as /tmp is) another user may make it first. A save
// never writes into, nor renames from, a folder another user could change, nor
// follows a link put there in its stead.
TEST(FileSave, ASaveNeverUsesAFolderForConcurrentSavesThatAnotherUserPlanted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Each makes `crowd` as another user would; true when made.
  const auto folderWithMode = [](mode_t mode) {
    return [mode](const std::string& crowd, const std::string&) {
      return ::mkdir(crowd.c_str(), 0700) == 0 && ::chmod(crowd.c_str(), mode) == 0;
    };
  };
  struct Plant {
    const char* name;
    std::function<bool(const std::string& crowd, const std::string& elsewhere)> make;
  };
  const Plant plants[] = {
      {"a folder open to all", folderWithMode(0777)},
      {"a folder open to all but sticky", folderWithMode(01777)},
      {"a folder only its owner may change", folderWithMode(0755)},
      {"a link to a folder of its owner",
       [](const std::string& crowd, const std::string& elsewhere) {
         return ::symlink(elsewhere.c_str(), crowd.c_str()) == 0;
       }},
      {"a file",
       [](const std::string& crowd, const std::string&) {
         const int fd = ::open(crowd.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         return fd >= 0 && ::close(fd) == 0;
       }},
  };
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.name);
    SmallDisk folder(256 * 1024);
    SmallDisk elsewhere(256 * 1024);
    ASSERT_EQ(::chmod(folder.Path("").c_str(), 01777), 0);
    ASSERT_EQ(::chown(elsewhere.Path("").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(elsewhere.Path("").c_str(), 0755), 0);
    const std::string path = folder.Path("saved.bin");
    WriteFileBytes(path, kOlder);
    const std::string crowd = folder.Path(".saved.bin.vela-more");
    ASSERT_EQ(AsNobody([&] { return plant.make(crowd, elsewhere.Path("")) ? 0 : 1; }), 0);
    const std::string first = "first version", second = "second";
    {
      smart_ptr<OutputStream> a = Create_OFileStream(path.c_str());
      a->Write(first.data(), int32_t(first.size()));
      try {
        smart_ptr<OutputStream> b = Create_OFileStream(path.c_str());
        b->Write(second.data(), int32_t(second.size()));
        b->Flush();
        struct stat planted;
        if (::lstat(crowd.c_str(), &planted) == 0 && S_ISDIR(planted.st_mode)) {
          EXPECT_EQ(std::distance(std::filesystem::directory_iterator(crowd), {}), 0) << "a save wrote into it";
        }
        EXPECT_TRUE(elsewhere.Names().empty()) << "a save followed the link";
      } catch (const ex::invalid_argument&) {
        // Refusing the second save is a reason of the folder, not a lost file.
      }
    }
    EXPECT_EQ(FileBytes(path), std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_TRUE(elsewhere.Names().empty()) << "a save followed the link";
  }
}

// Waits until a file made from now on is stamped later than `stamp`.
void WaitUntilTheClockPasses(const struct statx_timestamp& stamp) {
  struct timespec now;
  do {
    ::sched_yield();
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (now.tv_sec < stamp.tv_sec || (now.tv_sec == stamp.tv_sec && now.tv_nsec <= int64_t(stamp.tv_nsec)));
}

// The save that makes the folder for concurrent saves opens it to the users
// of the file's folder. Whoever may rename entries there can put another
// entry in its place between two calls: the save never changes the owner or
// mode of anything but the folder it made, nor writes through a link.
TEST(FileSave, ASaveOpensToOthersOnlyTheFolderForConcurrentSavesThatItMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder another owner";
  // Each puts the victim, an entry of the saver's in the folder, in place of
  // the folder just made; where the victim is then.
  using Swap = std::function<std::string(int at, const std::string& made, const std::string& victim)>;
  const Swap link = [](int at, const std::string& made, const std::string& victim) {
    EXPECT_EQ(::unlinkat(at, made.c_str(), AT_REMOVEDIR), 0);
    EXPECT_EQ(::symlinkat(victim.c_str(), at, made.c_str()), 0);
    return victim;
  };
  const Swap move = [](int at, const std::string& made, const std::string& victim) {
    EXPECT_EQ(::unlinkat(at, made.c_str(), AT_REMOVEDIR), 0);
    EXPECT_EQ(::renameat(at, victim.c_str(), at, made.c_str()), 0);
    return made;
  };
  struct Case {
    const char* name;
    const char* victim;
    Swap swap;
  };
  const Case cases[] = {
      {"a link to a file", "key", link},
      {"a link to a folder", "keys", link},
      {"a folder moved into its place", "keys", move},
      {"a folder with the mode of a new one moved into its place", "vault", move},
      {"a folder like a new one but for its age moved into its place", "safe", move},
  };
  const std::vector<uint8_t> secret = {'s', 'e', 'c', 'r', 'e', 't'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk folder(256 * 1024);
    ASSERT_EQ(::chown(folder.Path("").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.Path("").c_str(), 02775), 0);
    WriteFileBytes(folder.Path("key"), secret);
    ASSERT_EQ(::chmod(folder.Path("key").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.Path("keys").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.Path("keys").c_str(), 0710), 0);
    WriteFileBytes(folder.Path("keys/key"), secret);
    ASSERT_EQ(::mkdir(folder.Path("vault").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.Path("vault/keys").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.Path("safe").c_str(), 0700), 0);
    WriteFileBytes(folder.Path("safe/key"), secret);
    // Only the time it was made tells this folder from the one the save
    // makes; on a file system that does not record it the two are alike.
    struct statx made;
    ASSERT_EQ(::statx(AT_FDCWD, folder.Path("safe").c_str(), 0, STATX_BTIME, &made), 0);
    if (std::string(c.victim) == "safe" && !(made.stx_mask & STATX_BTIME)) {
      std::cerr << "skipped " << c.name << ": the file system records no time a file was made\n";
      continue;
    }
    WaitUntilTheClockPasses(made.stx_btime);
    const std::string path = folder.Path("saved.bin");
    WriteFileBytes(path, kOlder);
    struct stat before;
    ASSERT_EQ(::lstat(folder.Path(c.victim).c_str(), &before), 0);

    std::string victim = c.victim;
    const std::string first = "first version", second = "second";
    {
      smart_ptr<OutputStream> a = Create_OFileStream(path.c_str());
      a->Write(first.data(), int32_t(first.size()));
      afterNextMkdirat = [&](int at, const char* made) { victim = c.swap(at, made, victim); };
      try {
        smart_ptr<OutputStream> b = Create_OFileStream(path.c_str());
        b->Write(second.data(), int32_t(second.size()));
      } catch (const ex::invalid_argument&) {
        // Refusing the second save is a reason of the folder, not a lost file.
      }
      EXPECT_FALSE(afterNextMkdirat) << "the save made no folder for concurrent saves";
      afterNextMkdirat = nullptr;
    }
    EXPECT_EQ(FileBytes(path), std::vector<uint8_t>(first.begin(), first.end()));
    struct stat after;
    ASSERT_EQ(::lstat(folder.Path(victim).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(FileBytes(folder.Path("key")), secret) << "a save wrote through a link";
    if (std::string(c.victim) == "keys" || std::string(c.victim) == "safe") {
      EXPECT_EQ(FileBytes(folder.Path(victim + "/key")), secret);
    }
  }
}

// A folder its owner may write but not list still takes saves of that owner
// (root may list any folder, so the saves run as another user). Saves of one
// name that run at once there replace the file whole, as everywhere else, and
// the next save clears whatever earlier ones left of the name.
TEST(FileSave, SavesOfOneNameAtOnceInAFolderItsOwnerMayNotListReplaceTheFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string first = "first version", second = "second";
  struct Earlier {
    const char* name;
    // What saves before left of the name, made as the folder's owner; 0 when
    // made, -1 when killed on the way.
    std::function<int(const std::string& path, const std::string& crowd)> leave;
  };
  const Earlier earlier[] = {
      {"nothing left", nullptr},
      {"an empty folder for concurrent saves that the folder's users may not list",
       [](const std::string&, const std::string& crowd) {
         return ::mkdir(crowd.c_str(), 0700) == 0 && ::chmod(crowd.c_str(), 0300) == 0 ? 0 : 1;
       }},
      {"three saves killed while they ran",
       [&](const std::string& path, const std::string&) {
         std::vector<smart_ptr<OutputStream>> streams;
         try {
           for (int k = 0; k < 3; ++k) {
             streams.push_back(Create_OFileStream(path.c_str()));
             streams.back()->Write(second.data(), int32_t(second.size()));
             streams.back()->Flush();
           }
         } catch (...) {
           return 1;
         }
         ::kill(::getpid(), SIGKILL);
         return 2;
       }},
  };
  for (const Earlier& e : earlier) {
    SCOPED_TRACE(e.name);
    SmallDisk folder(256 * 1024);
    const std::string path = folder.Path("saved.bin"), crowd = folder.Path(".saved.bin.vela-more");
    WriteFileBytes(path, kOlder);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(folder.Path("").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.Path("").c_str(), 0300), 0);
    if (e.leave) {
      const int left = AsNobody([&] { return e.leave(path, crowd); });
      ASSERT_TRUE(left == 0 || left == -1) << "the earlier saves could not run";
      ASSERT_GT(folder.Names().size(), 1u) << "the earlier saves left nothing to clear";
    }

    // 0 when both saves replaced the file whole, the last to finish winning.
    const int outcome = AsNobody([&] {
      try {
        smart_ptr<OutputStream> a = Create_OFileStream(path.c_str());
        a->Write(first.data(), int32_t(first.size()));
        smart_ptr<OutputStream> b = Create_OFileStream(path.c_str());
        b->Write(second.data(), int32_t(second.size()));
        b = nullptr;
        if (FileBytes(path) != std::vector<uint8_t>(second.begin(), second.end())) return 3;
      } catch (const ex::invalid_argument&) {
        return 1;
      } catch (...) {
        return 2;
      }
      return FileBytes(path) == std::vector<uint8_t>(first.begin(), first.end()) ? 0 : 4;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(FileBytes(path), std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.bin"});
  }
}

}  // namespace
