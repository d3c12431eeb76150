#pragma once
// Text from outside the programs (a drawing's texts and names) arrives as bytes of some code
// page; the programs hold UTF-8. These are the pieces every such conversion is made of: the
// single-byte Windows code pages both ways, and strict UTF-8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pv::codepage {

class SingleByteCodePage {
 public:
  // The Windows ANSI code pages of single bytes (874, 1250 to 1258); nullptr for the others.
  static const SingleByteCodePage* Ansi(int number);

  int Number() const { return number_; }
  // Every byte decodes: bytes below 0x80 are ASCII, the rest come from the table.
  char32_t Decode(uint8_t byte) const { return byte < 0x80 ? byte : (*upper_)[byte - 0x80]; }
  // The byte that stands for c, or nothing when the code page cannot hold it.
  std::optional<char> Encode(char32_t c) const;

 private:
  SingleByteCodePage(int number, const std::array<char16_t, 128>& upper);

  int number_;
  const std::array<char16_t, 128>* upper_;
  // The upper half sorted by character, for encoding.
  std::array<std::pair<char16_t, uint8_t>, 128> byCharacter_;
};

void AppendUtf8(std::string& out, char32_t c);

// The well-formed UTF-8 sequence at s[i]: its length (1 to 4) with its character in c, or 0
// for a byte that does not start one (a stray continuation, an overlong form, a surrogate, a
// value beyond U+10FFFF, a sequence cut short).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c);

}  // namespace pv::codepage
