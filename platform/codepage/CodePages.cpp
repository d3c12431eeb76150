/*
 * Converts bytes of the single-byte Windows code pages to Unicode characters and back, and writes
 * and strictly reads UTF-8. Each page decodes through its table of the upper 128 bytes and encodes
 * through a copy sorted by character, searched by binary search. All pages are built together on
 * the first call to Ansi and live for the rest of the program.
 */
#include "CodePages.h"

#include <algorithm>
#include <memory>

#include "CodePageTables.h"

namespace pv::codepage {

SingleByteCodePage::SingleByteCodePage(int number, const std::array<char16_t, 128>& upper)
    : number_(number), upper_(&upper) {
  // Pairs each table character with its byte, 0x80 + index. Sorting by character lets Encode
  // search by binary search.
  for (size_t i = 0; i < upper.size(); ++i) byCharacter_[i] = {upper[i], static_cast<uint8_t>(0x80 + i)};
  std::sort(byCharacter_.begin(), byCharacter_.end());
}

const SingleByteCodePage* SingleByteCodePage::Ansi(int number) {
  // Built once each, on first use, and kept for the life of the program.
  static const auto pages = [] {
    std::array<std::unique_ptr<SingleByteCodePage>, 10> all;
    int slot = 0;
    for (const int n : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
      // AnsiUpperHalf must return a table for each of these numbers, since the result is
      // dereferenced.
      all[static_cast<size_t>(slot++)].reset(new SingleByteCodePage(n, *AnsiUpperHalf(n)));
    }
    return all;
  }();
  for (const auto& page : pages) {
    if (page->Number() == number) return page.get();
  }
  return nullptr;
}

std::optional<char> SingleByteCodePage::Encode(char32_t c) const {
  // ASCII encodes to itself. A character above U+FFFF cannot appear in a table of char16_t.
  if (c < 0x80) return static_cast<char>(c);
  if (c > 0xFFFF) return std::nullopt;
  const auto key = static_cast<char16_t>(c);
  const auto it = std::lower_bound(byCharacter_.begin(), byCharacter_.end(), key,
                                   [](const std::pair<char16_t, uint8_t>& e, char16_t k) { return e.first < k; });
  if (it == byCharacter_.end() || it->first != key) return std::nullopt;
  return static_cast<char>(it->second);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes carry 11 bits: U+0416 is written as D0 96.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  size_t len = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest character of this length: below it the form is overlong
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    value = b0 & 0x1F;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    value = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    value = b0 & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  // The checks run after the value is assembled: C0 80 assembles 0, which is below the least value
  // of 0x80, so it is refused as overlong.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  c = value;
  return len;
}

}  // namespace pv::codepage
