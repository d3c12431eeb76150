// The saved form of a template: what Save writes, what Create_Template reads
// back, and what it makes of older and hand-made streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FakeEngine.h"
#include "TemplateFixtures.h"
#include "engine/objects/BlockChecks.h"
#include "engine/objects/TemplateImpl.h"
#include "engine/objects/Views.h"

namespace vela::math {
namespace {

using base::smart_ptr;
using namespace testing;
namespace ex = base::exceptions;

// Image information with every field set and full true, so a save writes tag 2 (finger code, the
// four parameters, P1 and P2) and also tag 3 (the six q values); the negative P2 checks that the
// sign survives the round trip.
ImageInfo FullInfo() {
  ImageInfo info;
  info.parameters = {1.5f, -2.0f, 3.25f, 4.0f};
  info.p1 = 81;
  info.p2 = -7;
  info.full = true;
  info.q = {11, 22, 33, 44, 55, 66};
  return info;
}

// Short form: the same parameters and qualities but full false and no q values, so only tag 2 is
// saved and GetQ1 on the loaded template throws not_supported.
ImageInfo ShortInfo() {
  ImageInfo info = FullInfo();
  info.full = false;
  info.q = {};
  return info;
}

// Builds the implementation directly from ids, finger code, block and views, without going through
// a reader; the single feature gives one minutia, and a null info leaves the image view empty so
// Save tags only the ids.
smart_ptr<Template> MakeTemplate(TemplateIds ids, int32_t fingerCode, std::vector<uint8_t> block,
                                 const ImageInfo* info) {
  const std::vector<uint8_t> features = MakeFeatures({{10, 20, 90}});
  smart_ptr<ImageInfoView> view;
  if (info) view = new ImageInfoViewImpl(*info);
  return smart_ptr<Template>(new TemplateImpl(ids, fingerCode, std::move(block),
                                              BuildMinutiaeView(features),
                                              BuildDirectionFieldView(features), view));
}

// Returns every byte Save wrote into a new, empty memory stream.
std::vector<uint8_t> Saved(const smart_ptr<Template>& t) {
  smart_ptr<base::MemoryStream> stream = Create_MemoryStream(nullptr, 0);
  t->Save(stream);
  return StreamBytes(stream);
}

// Reads through the public reader, the path a client's saved bytes take.
smart_ptr<Template> Load(const std::vector<uint8_t>& bytes) {
  return Create_Template(InputOf(bytes));
}

// The reference dynamic_cast throws std::bad_cast if the reader returned some other Template, so a
// wrong type fails the test instead of reading stray memory.
const TemplateIds& IdsOf(const smart_ptr<Template>& t) {
  return dynamic_cast<const TemplateImpl&>(*t).Ids();
}

// Compares field by field after ReadImageInfo collects the view, so a mismatch names the field
// that differs.
void ExpectSameInfo(const ImageInfoView& view, const ImageInfo& expected) {
  const ImageInfo got = ReadImageInfo(view);
  EXPECT_EQ(got.parameters, expected.parameters);
  EXPECT_EQ(got.p1, expected.p1);
  EXPECT_EQ(got.p2, expected.p2);
  EXPECT_EQ(got.full, expected.full);
  EXPECT_EQ(got.q, expected.q);
}

// The TC part is the tail after the data part; dataPart is the length of the block or container
// written first and must not exceed the saved size.
std::vector<uint8_t> TcOf(const std::vector<uint8_t>& saved, size_t dataPart) {
  return std::vector<uint8_t>(saved.begin() + std::ptrdiff_t(dataPart), saved.end());
}

// A type-1 block is saved as a container rather than as itself: with 2 impressions the body is 2 ×
// 666 = 1332, the word at 12 holds 28 + 1332 = 1360, the word at 16 the 28-byte header length, and
// the word at 20 the body length; the word at 8 is 0 for one impression and 1 for more.
TEST(SavedForm, ContainerForTypeOneBlocks) {
  FakeEngine engine;
  for (int impressions : {1, 2, 10}) {
    SCOPED_TRACE(impressions);
    const std::vector<uint8_t> block = MakeType1Block(impressions);
    const ImageInfo info = FullInfo();
    const std::vector<uint8_t> saved = Saved(MakeTemplate({2, 14}, 3, block, &info));

    // Each impression becomes a 666-byte record: a 16-bit word 1 and 664 bytes from the block.
    const size_t body = 666u * size_t(impressions);
    ASSERT_GT(saved.size(), 28 + body);
    EXPECT_EQ(std::memcmp(saved.data(), "VELA", 4), 0);
    EXPECT_EQ(ReadLe<uint32_t>(saved.data() + 4), 0x00010002u);
    EXPECT_EQ(ReadLe<uint32_t>(saved.data() + 8), impressions == 1 ? 0u : 1u);
    EXPECT_EQ(ReadLe<uint32_t>(saved.data() + 12), 28 + body);
    EXPECT_EQ(ReadLe<uint32_t>(saved.data() + 16), 28u);
    EXPECT_EQ(ReadLe<uint32_t>(saved.data() + 20), body);
    EXPECT_EQ(std::memcmp(saved.data() + 24, "PGMI", 4), 0);
    for (int i = 0; i < impressions; ++i) {
      const uint8_t* record = saved.data() + 28 + 666 * i;
      EXPECT_EQ(ReadLe<uint16_t>(record), 1);
      // In the block, records follow an 8-byte header at 672-byte steps; the container keeps the
      // 664 bytes that start 8 bytes into each record.
      EXPECT_EQ(std::memcmp(record + 2, block.data() + 8 + 672 * i + 8, 664), 0);
    }
    // Version 2 TC: tag 1 holds dataId and scannerId as little-endian 16-bit words, tag 2 the
    // finger code byte followed by the four parameters and P1, P2 as floats, and tag 3 the six q
    // values as ints.
    const std::vector<uint8_t> expectedTc =
        TcBuilder(2)
            .Record(1, {2, 0, 14, 0})
            .Record(2, Concat(Concat({3}, FloatBytes({1.5f, -2.0f, 3.25f, 4.0f})),
                              FloatBytes({81, -7})))
            .Record(3, IntBytes({11, 22, 33, 44, 55, 66}))
            .End();
    EXPECT_EQ(TcOf(saved, 28 + body), expectedTc);

    // Reading the container back must give the original type-1 block, not the container bytes,
    // together with the ids, finger code and image information from the TC part.
    const smart_ptr<Template> back = Load(saved);
    EXPECT_EQ(IdsOf(back).dataId, 2);
    EXPECT_EQ(IdsOf(back).scannerId, 14);
    EXPECT_EQ(back->GetFingerCode(), 3);
    EXPECT_EQ(std::vector<uint8_t>(back->GetData(), back->GetData() + back->GetDataSize()), block);
    ExpectSameInfo(*back->GetImageInfo(), info);
    EXPECT_EQ(back->GetMinutiae()->Count(), 1);
  }
}

// Type-150 and type-165 blocks are saved unchanged, with the TC part appended.
TEST(SavedForm, RawBlockWithTheShortImageInformation) {
  FakeEngine engine;
  const ImageInfo info = ShortInfo();
  for (const std::vector<uint8_t>& block :
       {MakeType150Block({1, 2}), MakeType165Block({4, 5, 6})}) {
    // The block's type word at offset 4 becomes dataId, so each block is saved with its own type
    // as its id.
    const uint16_t id = uint16_t(ReadLe<int32_t>(block.data() + 4));
    const std::vector<uint8_t> saved = Saved(MakeTemplate({id, 14}, 7, block, &info));
    ASSERT_GT(saved.size(), block.size());
    // The block fills the first bytes unchanged; the 45-byte tail is a 4-byte head, tag 1 with a
    // 4-byte head and 4 bytes, tag 2 with a 4-byte head and 25 bytes (finger code byte plus six
    // floats), and a 4-byte end.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), saved.begin()));
    // Tag 2 only: the short form has no tag 3.
    EXPECT_EQ(TcOf(saved, block.size()).size(), 4u + (4 + 4) + (4 + 25) + 4);

    const smart_ptr<Template> back = Load(saved);
    EXPECT_EQ(IdsOf(back).dataId, id);
    EXPECT_EQ(back->GetFingerCode(), 7);
    EXPECT_EQ(std::vector<uint8_t>(back->GetData(), back->GetData() + back->GetDataSize()), block);
    ExpectSameInfo(*back->GetImageInfo(), info);
    // The short form keeps no q values, so the first q getter throws.
    EXPECT_THROW(back->GetImageInfo()->GetQ1(), ex::not_supported);
  }
}

// With a null image view, Save writes tag 1 alone, so the finger code 2 is not kept and
// GetImageInfo itself throws on the loaded template.
TEST(SavedForm, WithoutImageInformationOnlyTheIdsAreTagged) {
  FakeEngine engine;
  const std::vector<uint8_t> block = MakeType150Block({1});
  const std::vector<uint8_t> saved = Saved(MakeTemplate({150, 14}, 2, block, nullptr));
  EXPECT_EQ(TcOf(saved, block.size()), TcBuilder(2).Record(1, {150, 0, 14, 0}).End());
  const smart_ptr<Template> back = Load(saved);
  EXPECT_EQ(IdsOf(back).dataId, 150);
  EXPECT_EQ(back->GetFingerCode(), 0);  // the finger code travels in tag 2
  EXPECT_THROW(back->GetImageInfo(), ex::not_supported);
}

// Bytes that end at the block, or with too few bytes after it, load as version 0: ids and finger
// code are 0 and there is no image information.
TEST(SavedForm, AStreamWithoutTcPartIsVersionZero) {
  FakeEngine engine;
  const std::vector<uint8_t> block = MakeType150Block({3});
  // Three bytes after the block are not enough for a TC part either.
  for (const std::vector<uint8_t>& bytes : {block, Concat(block, {1, 2, 3})}) {
    const smart_ptr<Template> t = Load(bytes);
    EXPECT_EQ(IdsOf(t).dataId, 0);
    EXPECT_EQ(IdsOf(t).scannerId, 0);
    EXPECT_EQ(t->GetFingerCode(), 0);
    EXPECT_THROW(t->GetImageInfo(), ex::not_supported);
    EXPECT_EQ(t->GetMinutiae()->Count(), 1);
    EXPECT_EQ(t->GetDirectionField()->GetRows(), 25);
    // FakeEngine records every block it extracts features from; a single entry equal to the block
    // shows that the trailing bytes were not passed on.
    ASSERT_EQ(engine.featureBlocks.size(), 1u);
    EXPECT_EQ(engine.featureBlocks.back(), block);
    // Cleared so that the next input's single extraction is counted on its own.
    engine.featureBlocks.clear();
  }
}

// Two tag-2 records against one tag-3 record do not pair, so all image records are dropped,
// including the finger code in tag 2, while the ids in tag 1 are kept.
TEST(SavedForm, VersionTwoWithUnpairedImageRecordsKeepsOnlyTheIds) {
  FakeEngine engine;
  const std::vector<uint8_t> image = Concat(Concat({5}, FloatBytes({1, 2, 3, 4})), FloatBytes({60, 1}));
  const std::vector<uint8_t> tc = TcBuilder(2)
                                      .Record(1, {150, 0, 14, 0})
                                      .Record(2, image)
                                      .Record(2, image)
                                      .Record(3, IntBytes({1, 2, 3, 4, 5, 6}))
                                      .End();
  const smart_ptr<Template> t = Load(Concat(MakeType150Block({5}), tc));
  EXPECT_EQ(IdsOf(t).dataId, 150);
  EXPECT_EQ(IdsOf(t).scannerId, 14);
  EXPECT_EQ(t->GetFingerCode(), 0);
  EXPECT_THROW(t->GetImageInfo(), ex::not_supported);
}

// A version-1 TC holds the finger code as a fifth byte of tag 1; its tag 2 holds P1 in one byte,
// P2 as a signed 16-bit word (0xFFFD is −3) and then the four parameters.
TEST(SavedForm, VersionOneStampsTheFingerCodeIntoTheBlock) {
  FakeEngine engine;
  const std::vector<uint8_t> v1Image =
      Concat({77, 0xFD, 0xFF}, FloatBytes({1.0f, 2.0f, 3.0f, 4.0f}));  // P1 77, P2 -3
  const std::vector<uint8_t> tc = TcBuilder(1).Record(1, {150, 0, 14, 0, 4}).Record(2, v1Image).End();
  const smart_ptr<Template> t = Load(Concat(MakeType150Block({1, 2}), tc));

  EXPECT_EQ(IdsOf(t).dataId, 150);
  EXPECT_EQ(IdsOf(t).scannerId, 14);
  EXPECT_EQ(t->GetFingerCode(), 4);
  // Version 1 writes the finger code into byte 9 of each of the eight records of the type-150
  // block, at 8 + 672 × r + 9.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t->GetData()[8 + 672 * r + 9], 4) << r;
  const smart_ptr<ImageInfoView> info = t->GetImageInfo();
  EXPECT_EQ(info->GetP1(), 77.0f);
  EXPECT_EQ(info->GetP2(), -3.0f);
  EXPECT_EQ(info->GetParameters()[3], 4.0f);
  // The version-1 image record carries no q values.
  EXPECT_THROW(info->GetQ6(), ex::not_supported);
}

TEST(SavedForm, VersionOneFingerCodeMustSuitTheBlock) {
  FakeEngine engine;
  // Stamped into finger entries, code 11 would make every record invalid.
  const std::vector<uint8_t> tc = TcBuilder(1).Record(1, {150, 0, 14, 0, 11}).End();
  // Writing code 11 into a type-150 block fails the block check, so the load throws.
  EXPECT_THROW(Load(Concat(MakeType150Block({1}), tc)), ex::invalid_argument);
  // A type-1 block carries no finger code and is taken unchanged.
  const std::vector<uint8_t> block = MakeType1Block(2);
  smart_ptr<base::MemoryStream> container = Create_MemoryStream(nullptr, 0);
  MakeTemplate({1, 14}, 0, block, nullptr)->Save(container);
  std::vector<uint8_t> bytes = StreamBytes(container);
  // Cuts off the version-2 TC that Save appended, keeping the 28-byte header and two 666-byte
  // records, so that a version-1 TC can follow.
  bytes.resize(28 + 2 * 666);
  const smart_ptr<Template> t =
      Load(Concat(bytes, TcBuilder(1).Record(1, {1, 0, 14, 0, 11}).End()));
  // The code is taken even though 11 is refused for a type-150 block, and the rebuilt block
  // matches the original byte for byte.
  EXPECT_EQ(t->GetFingerCode(), 11);
  EXPECT_EQ(std::vector<uint8_t>(t->GetData(), t->GetData() + t->GetDataSize()), block);
}

// The block's first 32-bit word must equal its length; here it is one short.
TEST(SavedForm, SaveRefusesABlockWhoseSizeWordIsWrong) {
  FakeEngine engine;
  std::vector<uint8_t> block = MakeType150Block({1});
  WriteLe<int32_t>(block.data(), int32_t(block.size() - 1));
  smart_ptr<base::MemoryStream> stream = Create_MemoryStream(nullptr, 0);
  EXPECT_THROW(MakeTemplate({150, 14}, 1, block, nullptr)->Save(stream), ex::invalid_argument);
  // The check runs before anything is written, so the stream stays empty.
  EXPECT_EQ(stream->Size(), 0);
  // Even an empty stream pointer gets invalid_argument, so the block is checked before the stream
  // is touched.
  EXPECT_THROW(MakeTemplate({150, 14}, 1, block, nullptr)->Save({}), ex::invalid_argument);
}

// The image quality (P1) of a stored impression runs from 0 to 100; both
// readers refuse a template that holds any other, in every form that carries it.
TEST(SavedForm, AQualityOutsideZeroToHundredRefusesTheTemplate) {
  FakeEngine engine;
  const std::vector<uint8_t> block = MakeType150Block({5});
  // Builds a version-2 stream whose tag-2 record carries the given P1; with secondRecord a good
  // record comes first, so the bad one is the second impression, and with full each tag-2 record
  // gets a tag-3 partner so that the records pair and are read.
  const auto version2 = [&](float p1, bool full, bool secondRecord) {
    const std::vector<uint8_t> good = Concat(Concat({5}, FloatBytes({1, 2, 3, 4})), FloatBytes({60, 1}));
    const std::vector<uint8_t> image = Concat(Concat({5}, FloatBytes({1, 2, 3, 4})), FloatBytes({p1, 1}));
    TcBuilder tc(2);
    tc.Record(1, {150, 0, 14, 0});
    if (secondRecord) tc.Record(2, good);
    tc.Record(2, image);
    if (full) {
      tc.Record(3, IntBytes({1, 2, 3, 4, 5, 6}));
      if (secondRecord) tc.Record(3, IntBytes({1, 2, 3, 4, 5, 6}));
    }
    return Concat(block, tc.End());
  };
  // The version-1 P1 is a single byte, so 101 and 255 are out-of-range values it can hold; P2 is
  // 2.
  const auto version1 = [&](uint8_t p1) {
    return Concat(block, TcBuilder(1)
                             .Record(1, {150, 0, 14, 0, 5})
                             .Record(2, Concat({p1, 2, 0}, FloatBytes({1, 2, 3, 4})))
                             .End());
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float justAbove = std::nextafter(100.0f, 200.0f);  // 100.000008
  // Both bounds, 0 and 100, are accepted; the smallest float above 100, NaN, infinity and a large
  // negative are refused, in both short and full form and also for a second impression.
  const std::vector<Case> cases = {
      {"full, 0", version2(0, true, false), true},
      {"full, 100", version2(100, true, false), true},
      {"short, 57.5", version2(57.5f, false, false), true},
      {"full, NaN", version2(nan, true, false), false},
      {"full, -1.3e38", version2(-1.3e38f, true, false), false},
      {"full, 100.000008", version2(justAbove, true, false), false},
      {"short, -0.5", version2(-0.5f, false, false), false},
      {"short, infinity", version2(std::numeric_limits<float>::infinity(), false, false), false},
      {"second impression, NaN", version2(nan, true, true), false},
      {"version 1, 100", version1(100), true},
      {"version 1, 101", version1(101), false},
      {"version 1, 255", version1(255), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both readers must refuse with invalid_argument, not with some other exception and not by
    // returning a template.
    if (!c.valid) {
      EXPECT_THROW(Load(c.bytes), ex::invalid_argument);
      EXPECT_THROW(Create_XTemplate(InputOf(c.bytes)), ex::invalid_argument);
      continue;
    }
    const smart_ptr<Template> t = Load(c.bytes);
    const float p1 = t->GetImageInfo()->GetP1();
    EXPECT_TRUE(p1 >= 0 && p1 <= 100) << p1;
    const smart_ptr<XTemplate> x = Create_XTemplate(InputOf(c.bytes));
    // With one impression, the extended template's mean quality equals that impression's P1.
    EXPECT_EQ(x->GetMeanQuality(), p1);
  }
}

// Image records that do not pair with their extras are not read, but a
// damaged quality among them still tells of a damaged template.
TEST(SavedForm, ADamagedQualityInUnreadImageRecordsRefusesTheTemplate) {
  // There is no tag 1 here, and two tag-2 records against one tag-3 record means nothing pairs;
  // the NaN in these unread records still makes both readers throw.
  FakeEngine engine;
  const std::vector<uint8_t> image =
      Concat(Concat({5}, FloatBytes({1, 2, 3, 4})), FloatBytes({std::numeric_limits<float>::quiet_NaN(), 1}));
  const std::vector<uint8_t> bytes =
      Concat(MakeType150Block({5}), TcBuilder(2).Record(2, image).Record(2, image).Record(3, IntBytes({1, 2, 3, 4, 5, 6})).End());
  EXPECT_THROW(Load(bytes), ex::invalid_argument);
  EXPECT_THROW(Create_XTemplate(InputOf(bytes)), ex::invalid_argument);
}

// A type-1 block is left unchanged; a type-150 block gets the code in byte 9 of every record at 8
// + 672 × r, except a record already holding 18; a type-165 block gets the code in the first byte
// of each 364-byte entry after the 8-byte header.
TEST(CheckBiometricData, StampsTheCodeByType) {
  std::vector<uint8_t> one = MakeType1Block(2);
  const std::vector<uint8_t> oneBefore = one;
  CheckBiometricData(one, 5);
  EXPECT_EQ(one, oneBefore);

  std::vector<uint8_t> full = MakeType150Block({1, 2});
  full[8 + 672 + 9] = 18;  // a record holding 18 keeps it
  CheckBiometricData(full, 6);
  for (size_t r = 0; r < 8; ++r) EXPECT_EQ(full[8 + 672 * r + 9], r == 1 ? 18 : 6) << r;

  std::vector<uint8_t> compact = MakeType165Block({1, 2, 3});
  CheckBiometricData(compact, 9);
  for (size_t e = 0; e < 3; ++e) EXPECT_EQ(compact[8 + 364 * e], 9);

  // A block one byte short, an unknown type 101, and a size word 364 bytes beyond the buffer are
  // each refused.
  std::vector<uint8_t> tooShort = MakeType150Block({1});
  tooShort.resize(2695);
  EXPECT_THROW(CheckBiometricData(tooShort, 1), ex::invalid_argument);
  std::vector<uint8_t> otherType = MakeType1Block(1);
  WriteLe<int32_t>(otherType.data() + 4, 101);
  EXPECT_THROW(CheckBiometricData(otherType, 1), ex::invalid_argument);
  std::vector<uint8_t> sizeBeyond = MakeType165Block({1});
  WriteLe<int32_t>(sizeBeyond.data(), int32_t(sizeBeyond.size() + 364));
  EXPECT_THROW(CheckBiometricData(sizeBeyond, 1), ex::invalid_argument);
}

}  // namespace
}  // namespace vela::math
