/*
 * Tests the code pages and the UTF-8 helpers: which ANSI pages exist, that every byte of each page
 * decodes to a distinct character that encodes back to the same byte, sample pairs checked both
 * ways, characters a page cannot hold, and UTF-8 sequences both well-formed and broken.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codepage/CodePages.h"

namespace pv::codepage {
namespace {

TEST(SingleByteCodePage, TheAnsiCodePagesOfSingleBytesAreThereAndNoOthers) {
  for (const int n : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    ASSERT_NE(SingleByteCodePage::Ansi(n), nullptr) << n;
    EXPECT_EQ(SingleByteCodePage::Ansi(n)->Number(), n);
  }
  // Numbers around the supported ones, including 1259 just past the range and 0, must all give
  // null.
  for (const int n : {0, 437, 866, 932, 936, 949, 950, 1200, 1259, 65001}) EXPECT_EQ(SingleByteCodePage::Ansi(n), nullptr) << n;
}

// Each byte is a character of its own, and writing that character gives the byte again.
TEST(SingleByteCodePage, EveryByteOfEveryCodePageSurvivesARoundTrip) {
  for (const int n : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    const SingleByteCodePage& page = *SingleByteCodePage::Ansi(n);
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
      const char32_t c = page.Decode(static_cast<uint8_t>(b));
      // A character shared by two bytes could not encode back to both of them, so distinctness is
      // checked first.
      EXPECT_TRUE(seen.insert(c).second) << n << ": byte " << b << " shares its character";
      const auto back = page.Encode(c);
      ASSERT_TRUE(back.has_value()) << n << ": byte " << b;
      EXPECT_EQ(static_cast<uint8_t>(*back), b) << n;
    }
  }
}

TEST(SingleByteCodePage, KnownCharacters) {
  struct Case {
    int page;
    uint8_t byte;
    char32_t character;
  };
  // Each case is checked both ways. Cases the test marks as unassigned must still decode to some
  // character and encode back to their byte.
  for (const Case& c : std::initializer_list<Case>{
           {1251, 0xC0, U'А'}, {1251, 0xFF, U'я'}, {1251, 0xA8, U'Ё'}, {1251, 0xB9, U'№'}, {1251, 0x88, U'€'},
           {1251, 0x98, 0x0098},  // unassigned: kept as itself
           {1252, 0xE9, U'é'}, {1252, 0x80, U'€'}, {1252, 0x9F, U'Ÿ'}, {1252, 0x81, 0x0081},
           {1250, 0x8A, U'Š'}, {1250, 0xEA, U'ę'}, {1253, 0xD9, U'Ω'}, {1253, 0xAA, 0xF7AA},
           {1254, 0xF0, U'ğ'}, {1255, 0xE0, U'א'}, {1256, 0xC7, U'ا'}, {1257, 0xE0, U'ą'},
           {1258, 0xF5, U'ơ'}, {874, 0xA1, U'ก'}}) {
    const SingleByteCodePage& page = *SingleByteCodePage::Ansi(c.page);
    EXPECT_EQ(page.Decode(c.byte), c.character) << c.page << " " << int(c.byte);
    EXPECT_EQ(page.Encode(c.character), std::optional<char>(static_cast<char>(c.byte))) << c.page;
  }
}

TEST(SingleByteCodePage, CharactersOutsideTheCodePageHaveNoByte) {
  struct Case {
    int page;
    char32_t character;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1251, U'é'}, {1251, U'Ω'}, {1251, U'中'}, {1251, 0x1F600}, {1252, U'Ж'}, {1253, U'Ж'}, {1250, U'Ж'}}) {
    // Characters from other scripts, and one above U+FFFF, must have no byte in these pages.
    EXPECT_FALSE(SingleByteCodePage::Ansi(c.page)->Encode(c.character).has_value()) << c.page;
  }
}

TEST(Utf8, WellFormedSequencesDecodeAndBrokenOnesDoNot) {
  struct Case {
    std::string bytes;
    size_t length;  // 0: not a character
    char32_t character;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"A", 1, U'A'},
           {"\xD0\x96", 2, U'Ж'},
           {"\xE4\xB8\xAD", 3, U'中'},
           {"\xF0\x9F\x98\x80", 4, 0x1F600},
           {"\x96", 0, 0},              // a continuation byte alone
           {"\xD0", 0, 0},              // cut short
           {"\xD0" "A", 0, 0},          // not continued
           {"\xC0\x80", 0, 0},          // overlong
           {"\xE0\x80\x80", 0, 0},      // overlong
           {"\xED\xA0\x80", 0, 0},      // a surrogate
           {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
           {"\xFF", 0, 0}}) {
    char32_t decoded = 0;
    // Every case starts at offset 0. A broken case must give length 0, and its character is then
    // not checked.
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, decoded), c.length) << c.bytes;
    if (c.length == 0) continue;
    EXPECT_EQ(decoded, c.character) << c.bytes;
    std::string again;
    // Each well-formed case must be written back as exactly its input bytes.
    AppendUtf8(again, decoded);
    EXPECT_EQ(again, c.bytes);
  }
}

}  // namespace
}  // namespace pv::codepage
