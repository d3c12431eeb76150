#include "DXF_codepage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "codepage/CodePages.h"

namespace pv::viewer {

namespace {

using codepage::AppendUtf8;
using codepage::DecodeUtf8;
using codepage::SingleByteCodePage;

const SingleByteCodePage& Ansi1251() { return *SingleByteCodePage::Ansi(1251); }

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The value of "\U+XXXX" at s[i] (four hex digits of either case), or -1 when none stands there.
long EscapeAt(std::string_view s, size_t i) {
  if (i > s.size() || s.size() - i < 7 || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+') return -1;
  unsigned value = 0;
  const char* first = s.data() + i + 3;
  const auto [end, error] = std::from_chars(first, first + 4, value, 16);
  if (error != std::errc() || end != first + 4) return -1;
  return static_cast<long>(value);
}

// One "\U+XXXX" (two for a character beyond U+FFFF) at s[i]: its character and length in
// bytes, or 0 when what stands there is not a character.
size_t ReadEscape(std::string_view s, size_t i, char32_t& c) {
  const long first = EscapeAt(s, i);
  if (first <= 0) return 0;
  if (!IsSurrogate(static_cast<char32_t>(first))) {
    c = static_cast<char32_t>(first);
    return 7;
  }
  const long second = EscapeAt(s, i + 7);
  if (first >= 0xDC00 || second < 0xDC00 || second > 0xDFFF) return 0;
  c = 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (static_cast<char32_t>(second) - 0xDC00);
  return 14;
}

// A value's control character that the stream is to write as "\U+XXXX" (U+0000 stays).
bool IsEscapedControl(unsigned char c) { return (c > 0 && c < 0x20) || c == 0x7F; }

// The control character a value holds at s[i] in its marked (overlong) form, or 0.
char32_t MarkedControlAt(std::string_view s, size_t i) {
  if (s.size() - i < 2) return 0;
  const auto lead = static_cast<unsigned char>(s[i]);
  const auto trail = static_cast<unsigned char>(s[i + 1]);
  if ((lead != 0xC0 && lead != 0xC1) || (trail & 0xC0) != 0x80) return 0;
  const auto c = static_cast<unsigned char>(((lead & 0x01) << 6) | (trail & 0x3F));
  return IsEscapedControl(c) ? c : 0;
}

void AppendEscape(std::string& out, char32_t c) {
  if (c > 0xFFFF) {
    c -= 0x10000;
    AppendEscape(out, 0xD800 + (c >> 10));
    AppendEscape(out, 0xDC00 + (c & 0x3FF));
    return;
  }
  char text[8];
  std::snprintf(text, sizeof text, "\\U+%04X", static_cast<unsigned>(c));
  out += text;
}

}  // namespace

DxfCodePage::DxfCodePage() : page_(&Ansi1251()) {}

DxfCodePage DxfCodePage::Utf8() { return DxfCodePage(nullptr); }

bool DxfCodePage::FromName(std::string_view name, DxfCodePage& page) {
  constexpr std::string_view kPrefix = "ANSI_";
  if (name.size() <= kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  }
  int number = 0;
  const char* digits = name.data() + kPrefix.size();
  const auto [end, error] = std::from_chars(digits, name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size()) return false;
  const SingleByteCodePage* found = SingleByteCodePage::Ansi(number);
  if (!found) return false;
  page = DxfCodePage(found);
  return true;
}

DxfCodePage DxfCodePage::FromHeader(std::string_view acadVer, std::string_view dwgCodePage) {
  int release = 0;
  if (acadVer.size() > 2 && (acadVer.substr(0, 2) == "AC" || acadVer.substr(0, 2) == "ac")) {
    std::from_chars(acadVer.data() + 2, acadVer.data() + acadVer.size(), release);
  }
  if (release >= 1021) return Utf8();
  DxfCodePage page;
  if (!FromName(dwgCodePage, page)) page.declared_ = dwgCodePage;
  return page;
}

std::string DxfCodePage::Name() const {
  return IsUtf8() ? std::string("UTF-8") : "ANSI_" + std::to_string(page_->Number());
}

bool DxfCodePage::IsPlain(std::string_view bytes) {
  for (const char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80 || ch == '\\') return false;
  }
  return true;
}

std::string DxfCodePage::Decode(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size() * 2);
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    size_t length = bytes[i] == '\\' ? ReadEscape(bytes, i, c) : 0;
    if (length == 0) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (!page_) length = DecodeUtf8(bytes, i, c);
      if (length == 0) {
        c = (page_ ? *page_ : Ansi1251()).Decode(b);
        length = 1;
      }
    }
    AppendUtf8(out, c);
    i += length;
  }
  return out;
}

std::string DxfCodePage::Encode(std::string_view utf8) const { return Encode(utf8, utf8.size()); }

std::string DxfCodePage::Encode(std::string_view utf8, size_t end) const {
  std::string out;
  out.reserve(end);
  size_t i = 0;
  while (i < end) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8, i, c);
    if (length == 0) {
      if (const char32_t control = MarkedControlAt(utf8, i)) {
        AppendEscape(out, control);
        i += 2;
        continue;
      }
      out += '?';
      ++i;
      continue;
    }
    // Other readers take the form for a character whatever it stands for (U+0000, a lone
    // surrogate), where this reader keeps some as text: such a backslash is always written as one.
    if (c == '\\' && EscapeAt(utf8, i) >= 0) {
      AppendEscape(out, c);
    } else if (!page_) {
      out.append(utf8.substr(i, length));
    } else if (const auto byte = page_->Encode(c)) {
      out += *byte;
    } else {
      AppendEscape(out, c);
    }
    i += length;
  }
  return out;
}

DxfEncodingBuf::DxfEncodingBuf(std::streambuf& target, DxfCodePage codePage)
    : target_(target), codePage_(codePage) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DxfEncodingBuf::int_type DxfEncodingBuf::overflow(int_type c) {
  if (!Drain(false)) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DxfEncodingBuf::sync() { return Drain(true) && target_.pubsync() == 0 ? 0 : -1; }

bool DxfEncodingBuf::Drain(bool all) {
  const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
  size_t keep = 0;
  if (!all) {
    // The lead byte of a sequence the buffer holds only part of, or a backslash that may start
    // a "\U+XXXX" or a pair of them (a surrogate pair, 14 bytes), stays for the next round.
    for (size_t back = 1; back <= std::min<size_t>(13, held.size()); ++back) {
      const auto b = static_cast<unsigned char>(held[held.size() - back]);
      if (b == '\\' || b >= 0xC0) keep = back;
    }
  }
  const std::string_view ready = held.substr(0, held.size() - keep);
  bool ok = true;
  if (DxfCodePage::IsPlain(ready)) {
    ok = target_.sputn(ready.data(), static_cast<std::streamsize>(ready.size())) ==
         static_cast<std::streamsize>(ready.size());
  } else {
    // A backslash before the cut is read with what follows it beyond: the second half of a
    // pair of forms that waits for the next round still makes the first a character.
    const std::string bytes = codePage_.Encode(held, ready.size());
    ok = target_.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size())) ==
         static_cast<std::streamsize>(bytes.size());
  }
  std::copy(held.end() - static_cast<std::ptrdiff_t>(keep), held.end(), buffer_.begin());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(keep));
  return ok;
}

bool HoldsControlCharacter(std::string_view utf8) {
  return std::any_of(utf8.begin(), utf8.end(), [](char ch) { return IsEscapedControl(static_cast<unsigned char>(ch)); });
}

std::string MarkControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsEscapedControl(c)) {
      out += ch;
      continue;
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

void WriteDxfPair(std::ostream& out, int code, std::string_view utf8) {
  out << code << "\r\n";
  if (HoldsControlCharacter(utf8)) {
    out << MarkControlCharacters(utf8);
  } else {
    out << utf8;
  }
  out << "\r\n";
}

void KeepCharacters(std::string& utf8, size_t maxCharacters) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == maxCharacters) {
      utf8.resize(i);
      return;
    }
  }
}

}  // namespace pv::viewer
