/*
 * Unit tests for the stream layer and Base64. Base64 is checked against the RFC 4648 vectors,
 * against all 256 byte values, and on input with stray characters, mid-text padding or no padding.
 * MemoryStream is checked for seeking from each origin, writing past the end, range and overflow
 * checks, and Base64 in and out. BytesLeft is checked on positions inside and outside a stream and
 * on a stream with no size. File streams are checked on temporary files, unopenable paths and a
 * pipe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "streams/Base64.h"
#include "streams/BytesLeft.h"
#include "vela/streams.h"

namespace {

using vela::base::InputStream;
using vela::base::MemoryStream;
using vela::base::OutputStream;
using vela::base::SeekOrigin;
using vela::base::smart_ptr;
namespace ex = vela::base::exceptions;

// Collects the decoded bytes into a string, so expectations can be written as text literals.
std::string Decoded(const char* text) {
  const std::vector<uint8_t> bytes = vela::base::DecodeBase64(text);
  return std::string(bytes.begin(), bytes.end());
}

// Views the string's chars as unsigned bytes, so any byte value can be encoded.
std::string Encoded(const std::string& bytes) {
  return vela::base::EncodeBase64(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// RFC 4648, section 10.
TEST(Base64, Rfc4648VectorsBothWays) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  // Each vector is checked in both directions; SCOPED_TRACE names the plain text of a failing
  // case.
  for (const auto& [plain, text] : vectors) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(Encoded(plain), text);
    EXPECT_EQ(Decoded(text), plain);
  }
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::string all;
  // 256 bytes is 85 groups of three plus one byte, so the encoded text ends in a padded group.
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_EQ(Decoded(Encoded(all).c_str()), all);
  EXPECT_EQ(Encoded("\xfb\xff"), "+/8=");
}

// Characters outside the alphabet are skipped, and a '=' closes only its own group, so "YQ==YWJj"
// yields a then abc.
TEST(Base64, DecodingSkipsForeignCharactersAndGoesOnAfterPadding) {
  const std::pair<const char*, std::string> cases[] = {
      {"YW\r\nJj", "abc"},
      {" Y W J j ", "abc"},
      {"YW*Jj\x80", "abc"},
      {"YQ==YWJj", std::string("aabc")},  // a '=' ends a group, not the text
      {"\n\t", ""},
      {"YWJ=", "ab"},
  };
  for (const auto& [text, plain] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Decoded(text), plain);
  }
}

// An unpadded tail gives the bytes it holds, not zero bytes of padding.
TEST(Base64, UnpaddedTailDecodesToTheBytesItHolds) {
  // A lone "Y" holds only 6 bits, less than a byte, so it yields nothing; for the same reason
  // "YWJjY" yields abc and drops the trailing "Y".
  const std::pair<const char*, std::string> cases[] = {
      {"YQ", "a"}, {"YWI", "ab"}, {"Zm9vYg", "foob"}, {"Zm9vYmE", "fooba"}, {"Y", ""},
      {"YWJjY", "abc"},
  };
  for (const auto& [text, plain] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Decoded(text), plain);
  }
}

std::vector<uint8_t> ReadAll(InputStream& in) {
  // The buffer is sized from Size() and the stream is rewound, so the whole stream is read
  // whatever the current position; the position is left at the end.
  std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
  in.Seek(0, SeekOrigin::Begin);
  in.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

TEST(MemoryStream, WriteAfterSeekPastTheEndFillsTheGapWithZeros) {
  smart_ptr<MemoryStream> s = Create_MemoryStream(nullptr, 0);
  EXPECT_EQ(s->Size(), 0);
  // Seeking 5 bytes into an empty stream is allowed; the write at 5 grows the size to 8 and
  // zero-fills bytes 0 to 4.
  EXPECT_EQ(s->Seek(5, SeekOrigin::Begin), 5);
  s->Write("xyz", 3);
  EXPECT_EQ(s->Size(), 8);
  EXPECT_EQ(s->Tell(), 8);
  EXPECT_EQ(ReadAll(*s), (std::vector<uint8_t>{0, 0, 0, 0, 0, 'x', 'y', 'z'}));
}

TEST(MemoryStream, OverwritesInPlaceAndSeeksFromEachOrigin) {
  smart_ptr<MemoryStream> s = Create_MemoryStream("abcdef", 6);
  // In a 6-byte stream, End minus 2 gives 4, and then Current minus 3 gives 1, where "XY"
  // overwrites b and c without growing the stream.
  EXPECT_EQ(s->Seek(-2, SeekOrigin::End), 4);
  EXPECT_EQ(s->Seek(-3, SeekOrigin::Current), 1);
  s->Write("XY", 2);
  EXPECT_EQ(s->Size(), 6);
  EXPECT_EQ(ReadAll(*s), (std::vector<uint8_t>{'a', 'X', 'Y', 'd', 'e', 'f'}));
  // An origin outside the enum comes back as the return value. The position stays at 6, where
  // ReadAll left it.
  EXPECT_EQ(s->Seek(0, static_cast<SeekOrigin>(4)), 4);
  EXPECT_EQ(s->Tell(), 6);
}

TEST(MemoryStream, ReadAtTheEndThrowsAndKeepsThePosition) {
  smart_ptr<MemoryStream> s = Create_MemoryStream("ab", 2);
  char c[2];
  // This read takes both bytes and leaves the position at the end, so the next read has nothing
  // left.
  EXPECT_EQ(s->Read(c, 2), 2);
  try {
    s->Read(c, 1);
    FAIL();
  } catch (const ex::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Out of range");
  }
  EXPECT_EQ(s->Tell(), 2);
  // A negative position can be set, but reading or writing from it throws.
  s->SetPosition(-1);
  EXPECT_THROW(s->Read(c, 1), ex::out_of_range);
  EXPECT_THROW(s->Write(c, 1), ex::out_of_range);
}

// position + count must not wrap around in 32 bits into a "valid" range.
TEST(MemoryStream, PositionPlusCountIsComputedWithoutOverflow) {
  smart_ptr<MemoryStream> s = Create_MemoryStream("abcd", 4);
  char buffer[16];
  // Here max minus 2 plus 8 would wrap in 32 bits. The read and the write must throw, and the size
  // must stay 4.
  s->SetPosition(std::numeric_limits<int32_t>::max() - 2);
  EXPECT_THROW(s->Read(buffer, 8), ex::out_of_range);
  EXPECT_THROW(s->Write(buffer, 8), ex::out_of_range);
  EXPECT_EQ(s->Size(), 4);
  s->SetPosition(0);
  // The end (4) plus the int32 maximum would also wrap; the seek throws and the position stays 0.
  EXPECT_THROW(s->Seek(std::numeric_limits<int32_t>::max(), SeekOrigin::End), ex::out_of_range);
  EXPECT_EQ(s->Tell(), 0);
}

// What a reader has left to read: counted only from a position inside the
// stream, so a far-off position is refused rather than wrapped into a length.
TEST(BytesLeft, CountsFromAPositionInsideTheStreamAndRefusesOthers) {
  // A sentinel apart from the -1 that the Sizeless test expects for a stream without a size.
  constexpr int32_t kRefused = -2;
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 100}, {37, 63}, {100, 0},
      {101, kRefused}, {std::numeric_limits<int32_t>::max(), kRefused},
      {-1, kRefused}, {-100, kRefused},
      {std::numeric_limits<int32_t>::min() + 100, kRefused},
      {std::numeric_limits<int32_t>::min(), kRefused},
  };
  const std::vector<uint8_t> bytes(100, 7);
  for (const auto& [position, left] : cases) {
    SCOPED_TRACE(position);
    smart_ptr<MemoryStream> s = Create_MemoryStream(bytes.data(), int32_t(bytes.size()));
    s->SetPosition(position);
    if (left == kRefused)
      EXPECT_THROW(vela::base::BytesLeft(*s), ex::out_of_range);
    else
      EXPECT_EQ(vela::base::BytesLeft(*s), left);
    // BytesLeft must leave the position as it found it, whether it counts or throws.
    EXPECT_EQ(s->Tell(), position);
  }
}

// A stream that cannot tell its size, at a position it can tell or not.
TEST(BytesLeft, IsMinusOneWhenTheStreamCannotTellItsSize) {
  // Reports a size of -1 and any chosen position, so the expected -1 follows from the size alone.
  struct Sizeless : InputStream {
    explicit Sizeless(int32_t position) : position(position) {}
    int32_t Size() override { return -1; }
    int32_t Tell() override { return position; }
    int32_t Seek(int32_t, SeekOrigin origin) override { return int32_t(origin); }
    int32_t Read(void*, int32_t) override { throw ex::out_of_range(); }
    int32_t position;
  };
  for (const int32_t position : {-1, 0, 5, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(position);
    smart_ptr<Sizeless> s(new Sizeless(position));
    EXPECT_EQ(vela::base::BytesLeft(*s), -1);
  }
}

TEST(MemoryStream, NegativeCountsAndSizesAreRefused) {
  char buffer[4] = {};
  // A null buffer with a nonzero size is refused like a negative size; a null buffer with size 0
  // is accepted elsewhere as an empty stream.
  EXPECT_THROW(Create_MemoryStream(buffer, -1), ex::invalid_argument);
  EXPECT_THROW(Create_MemoryStream(nullptr, 3), ex::invalid_argument);
  smart_ptr<MemoryStream> s = Create_MemoryStream(buffer, 4);
  EXPECT_THROW(s->Read(buffer, -1), ex::invalid_argument);
  EXPECT_THROW(s->Write(buffer, -1), ex::invalid_argument);
  // A refused count changes neither position nor size.
  EXPECT_EQ(s->Tell(), 0);
  EXPECT_EQ(s->Size(), 4);
}

TEST(MemoryStream, ManySmallWritesBuildTheWholeBuffer) {
  smart_ptr<MemoryStream> s = Create_MemoryStream(nullptr, 0);
  for (int i = 0; i < 100000; ++i) {
    const uint8_t b = uint8_t(i);
    s->Write(&b, 1);
  }
  const std::vector<uint8_t> all = ReadAll(*s);
  ASSERT_EQ(all.size(), 100000u);
  // The last byte holds 99999 mod 256, which is 159.
  EXPECT_EQ(all[99999], uint8_t(99999));
}

TEST(MemoryStream, Base64OfTheWholeBufferWhateverThePosition) {
  smart_ptr<MemoryStream> s = Create_MemoryStream("abc", 3);
  s->Seek(2, SeekOrigin::Begin);
  // The whole buffer is encoded even though the position is 2.
  EXPECT_STREQ(s->ToBase64(), "YWJj");
  EXPECT_STREQ(Create_MemoryStream("ab", 2)->ToBase64(), "YWI=");
  EXPECT_STREQ(Create_MemoryStream("a", 1)->ToBase64(), "YQ==");
  EXPECT_STREQ(Create_MemoryStream(nullptr, 0)->ToBase64(), "");
  smart_ptr<MemoryStream> decoded = Create_MemoryStreamFromBase64String("YW\nJj");
  // A stream made from Base64 starts at position 0, and the line break in the text is skipped.
  EXPECT_EQ(decoded->Tell(), 0);
  EXPECT_EQ(ReadAll(*decoded), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(Create_MemoryStreamFromBase64String("")->Size(), 0);
  EXPECT_EQ(Create_MemoryStreamFromBase64String(nullptr)->Size(), 0);
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name carries the process id, so test processes running at once do not share a file.
    path_ = (std::filesystem::temp_directory_path() /
             ("vela_stream_" + std::to_string(::getpid()) + ".bin"))
                .string();
  }
  // Removes the file even when a test failed after creating it.
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

TEST_F(FileStreamTest, WriteThenReadBack) {
  {
    smart_ptr<OutputStream> out = Create_OFileStream(path_.c_str());
    out->Write("hello world", 11);
    EXPECT_EQ(out->Flush(), 0);
  }
  smart_ptr<InputStream> in = Create_IFileStream(path_.c_str());
  // Unlike MemoryStream, this seek returns 0 rather than the new position.
  EXPECT_EQ(in->Seek(6, SeekOrigin::Begin), 0);
  EXPECT_EQ(in->Size(), 11);  // Size leaves the position alone
  EXPECT_EQ(in->Tell(), 6);
  // As with MemoryStream, an unknown origin is returned and leaves the position at 6.
  EXPECT_EQ(in->Seek(0, static_cast<SeekOrigin>(4)), 4);
  EXPECT_EQ(in->Tell(), 6);
  char word[5];
  EXPECT_EQ(in->Read(word, 5), 5);
  EXPECT_EQ(std::string(word, 5), "world");
}

TEST_F(FileStreamTest, ShortReadThrowsAndKeepsTheBytesItGot) {
  { Create_OFileStream(path_.c_str())->Write("abc", 3); }
  smart_ptr<InputStream> in = Create_IFileStream(path_.c_str());
  char buffer[8] = {};
  in->Seek(1, SeekOrigin::Begin);
  // From position 1, only 2 of the 8 asked-for bytes exist. The read throws, but the bytes it got
  // are stored and the position advances to 3.
  EXPECT_THROW(in->Read(buffer, 8), ex::out_of_range);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_EQ(in->Tell(), 3);
  EXPECT_THROW(in->Read(buffer, -1), ex::invalid_argument);
}

TEST_F(FileStreamTest, FilesThatCannotBeOpenedAreRefused) {
  // Missing directories, a null path and a directory path all throw invalid_argument instead of
  // returning a stream.
  EXPECT_THROW(Create_IFileStream("/nonexistent/dir/file.bin"), ex::invalid_argument);
  EXPECT_THROW(Create_OFileStream("/nonexistent/dir/file.bin"), ex::invalid_argument);
  EXPECT_THROW(Create_IFileStream(nullptr), ex::invalid_argument);
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_THROW(Create_IFileStream(dir.c_str()), ex::invalid_argument);
}

TEST(FileStream, APipeHasNoSize) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Closing the write end after 2 bytes lets a reader reach end of data instead of blocking.
  ASSERT_EQ(::write(fds[1], "BM", 2), 2);
  ::close(fds[1]);
  // The pipe is opened through its /dev/fd path, and the test's own descriptor is closed once the
  // stream exists.
  const std::string path = "/dev/fd/" + std::to_string(fds[0]);
  smart_ptr<InputStream> in = Create_IFileStream(path.c_str());
  ::close(fds[0]);
  // A pipe has no size, so Size reports -1, yet reading from it still works.
  EXPECT_EQ(in->Size(), -1);
  char two[2];
  EXPECT_EQ(in->Read(two, 2), 2);
}

}  // namespace
