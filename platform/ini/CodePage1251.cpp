/*
 * Converts text between UTF-8 and code page 1251 through one page table shared by all three
 * functions. Each walks its input one code point at a time, and CharsNotIn1251 uses the same
 * decoding as Utf8ToCp1251, so it names exactly the characters that would become '?'.
 */
#include "CodePage1251.h"

#include <cstdint>

#include "codepage/CodePages.h"

namespace pv::ini {
namespace {

const codepage::SingleByteCodePage& Page1251() {
  // Looked up on first use only; the static keeps the pointer for every later call.
  static const codepage::SingleByteCodePage* page = codepage::SingleByteCodePage::Ansi(1251);
  return *page;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  const codepage::SingleByteCodePage& page = Page1251();
  std::string out;
  // Only a hint: Cyrillic letters take two UTF-8 bytes each.
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) codepage::AppendUtf8(out, page.Decode(static_cast<std::uint8_t>(ch)));
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  const codepage::SingleByteCodePage& page = Page1251();
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    const std::size_t len = codepage::DecodeUtf8(utf8, i, c);
    // A zero length marks a broken sequence; stepping one byte gives one '?' per offending byte.
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    out += page.Encode(c).value_or('?');
    i += len;
  }
  return out;
}

std::string CharsNotIn1251(std::string_view utf8) {
  const codepage::SingleByteCodePage& page = Page1251();
  std::string missing;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    std::size_t len = codepage::DecodeUtf8(utf8, i, c);
    if (len == 0) {
      c = U'\uFFFD';
      len = 1;
    } else if (page.Encode(c)) {
      i += len;
      continue;
    }
    i += len;
    std::string one;
    codepage::AppendUtf8(one, c);
    // The substring search keeps each character once, in the order first met.
    if (missing.find(one) == std::string::npos) missing += one;
  }
  return missing;
}

}  // namespace pv::ini
