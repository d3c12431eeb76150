// Templates saved to a file on a disk that fills up, through libvela50.so as
// a client saves them: a save that cannot put every byte on disk raises the
// stream's out_of_range, and the file it was to replace stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SmallDisk.h"
#include "vela/incits378.h"
#include "vela/math.h"
#include "vela/render.h"

namespace {

using vela::base::MemoryStream;
using vela::base::OutputStream;
using vela::base::smart_ptr;
using vela::test::FileBytes;
using vela::test::SmallDisk;
using vela::test::WriteFileBytes;
namespace ex = vela::base::exceptions;
namespace math = vela::math;

std::string ImagePath(const char* name) {
  return std::string(PV_SHARED_DATA_DIR) + "/fingerprints/" + name + ".bmp";
}

struct Writer {
  const char* name;
  std::function<void(smart_ptr<OutputStream>)> save;
};

// Every kind of template a client can save, each made once from one real impression.
std::vector<Writer> Writers() {
  const smart_ptr<vela::base::Image> image =
      vela::render::Create_BMP_Image(Create_IFileStream(ImagePath("f03_2").c_str()));
  const smart_ptr<math::Template> plain =
      math::Create_ImageProcessor(math::IMG_PROC_COMPACT)->CreateTemplate(image, math::LEFT_INDEX);
  const smart_ptr<math::XTemplate> extended =
      math::Create_ImageProcessor(math::IMG_PROC_FINGER_SET)->CreateXTemplate(math::LEFT_INDEX, image);
  const smart_ptr<vela::incits378::Template> incits =
      vela::incits378::Create_ImageProcessor()->CreateTemplate(math::LEFT_INDEX, image);
  return {
      {"template", [plain](smart_ptr<OutputStream> out) { plain->Save(out); }},
      {"extended template", [extended](smart_ptr<OutputStream> out) { extended->Save(out); }},
      {"extended template's data", [extended](smart_ptr<OutputStream> out) { extended->SaveData(out); }},
      {"INCITS 378 template", [incits](smart_ptr<OutputStream> out) { incits->Save(out); }},
  };
}

std::vector<uint8_t> SavedBytes(const Writer& writer) {
  smart_ptr<MemoryStream> memory = Create_MemoryStream(nullptr, 0);
  writer.save(smart_ptr<OutputStream>(memory));
  std::vector<uint8_t> bytes(size_t(memory->Size()));
  memory->SetPosition(0);
  if (!bytes.empty()) memory->Read(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

TEST(TemplateSave, ADiskTooFullRaisesAndKeepsTheEarlierFile) {
  if (!std::filesystem::exists(ImagePath("f03_2")))
    GTEST_SKIP() << "no fingerprint images in " << PV_SHARED_DATA_DIR "/fingerprints";
  const std::vector<uint8_t> older(100, 'o');
  struct Situation {
    const char* name;
    bool older;  // a file of that name is there before the save
    bool room;   // the disk has room for the whole new file
  };
  const Situation situations[] = {
      {"a full disk over an earlier file", true, false},
      {"a full disk and a new name", false, false},
      {"room for the whole file", true, true},
  };
  for (const Writer& writer : Writers()) {
    const std::vector<uint8_t> expected = SavedBytes(writer);
    ASSERT_FALSE(expected.empty());
    for (const Situation& situation : situations) {
      SCOPED_TRACE(std::string(writer.name) + ", " + situation.name);
      SmallDisk disk(64 * 1024);
      if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
      const std::string path = disk.Path("finger.tpl");
      if (situation.older) WriteFileBytes(path, older);
      const size_t pages = (expected.size() + SmallDisk::kPage - 1) / SmallDisk::kPage;
      disk.LeaveFree(situation.room ? pages * SmallDisk::kPage : 0);

      if (situation.room) {
        EXPECT_NO_THROW(writer.save(Create_OFileStream(path.c_str())));
        EXPECT_EQ(FileBytes(path), expected);
      } else {
        EXPECT_THROW(writer.save(Create_OFileStream(path.c_str())), ex::out_of_range);
        if (situation.older) {
          EXPECT_EQ(FileBytes(path), older);
        }
      }
      const std::vector<std::string> left = disk.Names();
      EXPECT_EQ(left, situation.older ? std::vector<std::string>{"finger.tpl"} : std::vector<std::string>{});
    }
  }
}

// A caller that catches the exception of a save and then lets the stream go
// as usual keeps the file it had.
TEST(TemplateSave, ARefusedSaveIntoAStreamTheCallerKeepsLeavesTheEarlierFile) {
  if (!std::filesystem::exists(ImagePath("f03_2")))
    GTEST_SKIP() << "no fingerprint images in " << PV_SHARED_DATA_DIR "/fingerprints";
  const smart_ptr<vela::base::Image> image =
      vela::render::Create_BMP_Image(Create_IFileStream(ImagePath("f03_2").c_str()));
  const smart_ptr<math::XTemplate> emptied =
      math::Create_ImageProcessor(math::IMG_PROC_FINGER_SET)->CreateXTemplate(math::LEFT_INDEX, image);
  emptied->RemoveFinger(math::LEFT_INDEX);
  const std::vector<uint8_t> older(100, 'o');
  SmallDisk folder(64 * 1024);
  const std::string path = folder.Path("finger.tpl");
  WriteFileBytes(path, older);
  {
    smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
    EXPECT_THROW(emptied->Save(out), ex::invalid_argument);
  }
  EXPECT_EQ(FileBytes(path), older);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"finger.tpl"});
}

}  // namespace
