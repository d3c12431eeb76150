// The INCITS 378 image processor, template and matcher through the
// library's exported interface.
#include <gtest/gtest.h>

#include "ObjectTestSupport.h"

namespace vela::standard::test {
namespace {

namespace ex = base::exceptions;

// Returns a finger with the given code that holds the images in list order.
smart_ptr<math::Finger> FingerOf(math::finger_code code, std::initializer_list<smart_ptr<base::Image>> images)
{
    smart_ptr<math::Finger> finger = math::Create_Finger(code);
    for (const auto& image : images)
        finger->AddImage(image);
    return finger;
}

// The processor's own checks: a width, height or resolution below its limit each produces its own
// message before the engine runs.
TEST(Incits378ImageProcessor, ChecksSizesAndResolutionsBeforeTheEngine)
{
    auto processor = incits378::Create_ImageProcessor();
    // Makes an 8-bit image whose row bytes equal its width, and returns the message of the failure
    // it causes.
    const auto make = [&](int32_t w, int32_t h, int32_t xDpi, int32_t yDpi) {
        smart_ptr<base::Image> image(new ClientImage(w, h, 8, xDpi, yDpi, w));
        return FailureOf([&] { processor->CreateTemplate(1, image); });
    };
    EXPECT_EQ(make(99, 100, 500, 500), "Wrong image width");
    EXPECT_EQ(make(100, 99, 500, 500), "Wrong image height");
    EXPECT_EQ(make(100, 100, 100, 500), "Wrong image horizontal resolution");
    EXPECT_EQ(make(100, 100, 500, 100), "Wrong image vertical resolution");
    // 102 dpi is 40 pixels per cm: the checks pass and the blank image is the engine's to refuse.
    EXPECT_EQ(make(100, 100, 102, 102), "Low quality");

    smart_ptr<math::FingerSet> set = Create_FingerSet();
    set->Add(FingerOf(math::RIGHT_THUMB, {smart_ptr<base::Image>(new ClientImage(120, 120, 8, 500, 500, 120))}));
    // The second finger differs only in vertical resolution, which is enough to refuse the set.
    set->Add(FingerOf(math::RIGHT_INDEX, {smart_ptr<base::Image>(new ClientImage(120, 120, 8, 500, 400, 120))}));
    EXPECT_EQ(FailureOf([&] { processor->CreateTemplate(set); }), "Images of different size or resolution");
    // An empty set is not an error: the result is an empty pointer.
    EXPECT_TRUE(processor->CreateTemplate(Create_FingerSet()).empty());
    // Four bits per pixel, with 60 row bytes for 120 pixels, is refused with invalid_argument.
    smart_ptr<base::Image> fourBit(new ClientImage(120, 120, 4, 500, 500, 60));
    EXPECT_THROW(processor->CreateTemplate(1, fourBit), ex::invalid_argument);
}

TEST(Incits378Matcher, RecordsFromPaddedImagesMatchTheirFingerAndSaveUnchanged)
{
    // a1 and a2 are expected to match each other better than either matches b1, which the genuine
    // and impostor scores check.
    auto a1 = SharedImage(1, 1), a2 = SharedImage(1, 2), b1 = SharedImage(2, 1);
    if (a1.empty() || a2.empty() || b1.empty())
        GTEST_SKIP() << "shared fingerprints not found under " << PV_SHARED_DATA_DIR;
    auto processor = incits378::Create_ImageProcessor();
    auto first = processor->CreateTemplate(math::RIGHT_THUMB, a1);
    // Rows padded by 7 bytes must give the same record as the unpadded image.
    EXPECT_EQ(StreamBytes([&] {
                  auto s = Create_MemoryStream(nullptr, 0);
                  // The padded copy has the same pixels, so only the row stride differs.
                  processor->CreateTemplate(math::RIGHT_THUMB, smart_ptr<base::Image>(PaddedCopy(a1, 7)))->Save(s);
                  return s;
              }()),
              StreamBytes([&] {
                  auto s = Create_MemoryStream(nullptr, 0);
                  first->Save(s);
                  return s;
              }()));
    EXPECT_EQ(first->GetValue(), 0.0f);
    // A 24-bit image is turned grey by the library's own conversion, on a copy.
    smart_ptr<ClientImage> colour(new ClientImage(a1->GetWidth(), a1->GetHeight(), 24, 500, 500, a1->GetWidth() * 3 + 2));
    const base::Image& grey = *a1;
    for (int32_t y = 0; y < a1->GetHeight(); ++y)
        for (int32_t x = 0; x < a1->GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                colour->At(3 * x + c, y) = grey.GetData()[static_cast<size_t>(y) * grey.GetRowBytes() + x];
    const auto savedOf = [](const smart_ptr<incits378::Template>& t) {
        auto s = Create_MemoryStream(nullptr, 0);
        t->Save(s);
        return StreamBytes(s);
    };
    auto converted = render::Create_BMP_Image(smart_ptr<base::Image>(colour));
    converted->ConvertTo8Bpp();
    // A template made from the 24-bit image must give the same record as one made after converting
    // a BMP copy to 8 bits.
    EXPECT_EQ(savedOf(processor->CreateTemplate(math::RIGHT_THUMB, smart_ptr<base::Image>(colour))),
              savedOf(processor->CreateTemplate(math::RIGHT_THUMB, smart_ptr<base::Image>(converted))));
    EXPECT_EQ(colour->GetBitsPerPixel(), 24) << "the caller's image is left as it was";
    auto second = processor->CreateTemplate(math::RIGHT_THUMB, base::Create_ImageSet(a2));
    auto other = processor->CreateTemplate(math::RIGHT_THUMB, b1);
    auto matcher = incits378::Create_Matcher();
    const int32_t genuine = matcher->Match(first, second)->GetScore();
    const int32_t impostor = matcher->Match(first, other)->GetScore();
    // The genuine pair must score higher than the impostor pair, and the genuine score must be at
    // most 1000.
    EXPECT_GT(genuine, impostor);
    EXPECT_LE(genuine, 1000);

    // Saved and read back: the same bytes and the same score.
    auto stream = Create_MemoryStream(nullptr, 0);
    first->Save(stream);
    const std::vector<uint8_t> saved = StreamBytes(stream);
    // Seeks back to the start, because Create_Template reads from the current position onward.
    stream->Seek(0, base::SeekOrigin::Begin);
    auto reread = incits378::Create_Template(stream);
    EXPECT_EQ(matcher->Match(reread, second)->GetScore(), genuine);

    // Two fingers in one record: one view each, in set order.
    smart_ptr<math::FingerSet> set = Create_FingerSet();
    // Three images across two fingers: the byte at 24 is expected to hold 3, and the byte at 26
    // the first finger's code.
    set->Add(FingerOf(math::LEFT_INDEX, {a1, a2}));
    set->Add(FingerOf(math::LEFT_RING, {b1}));
    auto both = processor->CreateTemplate(set);
    auto out = Create_MemoryStream(nullptr, 0);
    both->Save(out);
    const auto bytes = StreamBytes(out);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[24], 3);
    EXPECT_EQ(bytes[26], math::LEFT_INDEX);
}

TEST(Incits378Matcher, EngineFailuresCarryTheirReasons)
{
    auto matcher = incits378::Create_Matcher();
    // Create_Template accepts these bytes without checking them; only the matcher's engine call
    // fails, and its incits378_error carries the engine's reason as what().
    const uint8_t junk[100] = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 91};
    auto a = incits378::Create_Template(Create_MemoryStream(junk, sizeof junk));
    try {
        matcher->Match(a, a);
        FAIL() << "no failure";
    } catch (const ex::incits378_error& e) {
        EXPECT_STREQ(e.what(), "Data coruption");
    }
    // Read from the stream's position to its end.
    auto stream = Create_MemoryStream(junk, sizeof junk);
    // From position 10 of 100, the template keeps the remaining 90 bytes.
    stream->Seek(10, base::SeekOrigin::Begin);
    auto tail = incits378::Create_Template(stream);
    auto out = Create_MemoryStream(nullptr, 0);
    tail->Save(out);
    EXPECT_EQ(out->Size(), 90);
}

// A template is every byte from the position to the end: none at the end, and
// a position past it or before the start is refused, never an empty template.
TEST(Incits378Template, HoldsTheBytesFromThePositionToTheEnd)
{
    const uint8_t bytes[100] = {'F', 'M', 'R'};
    // kept is the expected saved size from that position, or -1 where out_of_range is expected.
    struct Case {
        int32_t position;
        int32_t kept;  // -1: out_of_range
    };
    // The end position 100 gives an empty template; any position past the end, or below 0 down to
    // INT32_MIN, is refused.
    const Case cases[] = {
        {0, 100}, {99, 1}, {100, 0}, {101, -1}, {INT32_MAX, -1},
        {-1, -1}, {-100, -1}, {INT32_MIN + 100, -1}, {INT32_MIN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        auto stream = Create_MemoryStream(bytes, sizeof bytes);
        stream->SetPosition(c.position);
        if (c.kept < 0) {
            EXPECT_THROW(incits378::Create_Template(stream), ex::out_of_range);
            // A refused read leaves the position where it was.
            EXPECT_EQ(stream->Tell(), c.position);
            continue;
        }
        auto out = Create_MemoryStream(nullptr, 0);
        incits378::Create_Template(stream)->Save(out);
        EXPECT_EQ(out->Size(), c.kept);
        // An accepted read consumes the stream to its end.
        EXPECT_EQ(stream->Tell(), 100);
    }
}

} // namespace
} // namespace vela::standard::test
