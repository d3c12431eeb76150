#pragma once
// The code page of a drawing's texts. A DXF file holds its strings (texts, layer and block
// names, attribute tags and values) as bytes of one code page: the one its header names in
// $DWGCODEPAGE for files before AC1021, UTF-8 for AC1021 and later ($ACADVER); a file that
// declares neither is in ANSI_1251, the platform's ANSI code page. Either form may also hold
// characters as "\U+XXXX". The reader decodes every string once, as it arrives, into the UTF-8
// the model holds; the writer encodes them again for the file it writes.

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace pv::codepage {
class SingleByteCodePage;
}

namespace pv::viewer {

class DxfCodePage {
 public:
  // ANSI_1251: what a file that declares no code page is in, and what saves of drawings read
  // from UTF-8 files are written in.
  DxfCodePage();
  static DxfCodePage Utf8();
  // The code page an ANSI code page name stands for ("ANSI_1252", any case); false for a name
  // this program has no table for (double-byte pages, DOS pages, anything else).
  static bool FromName(std::string_view dwgCodePage, DxfCodePage& page);
  // The code page of a file with these header values (empty when the file has none): UTF-8
  // from AC1021 on; else the declared one, or ANSI_1251 when it is missing or not known. A
  // declared one without a table is read as ANSI_1251 but keeps its name for the save.
  static DxfCodePage FromHeader(std::string_view acadVer, std::string_view dwgCodePage);

  bool IsUtf8() const { return page_ == nullptr; }
  // Whether the strings are read in the code page they were written in: false for a declared
  // code page without a table here, whose bytes are read as ANSI_1251.
  bool HasTable() const { return declared_.empty(); }
  // The code page the bytes are read and written in: "ANSI_1251", "UTF-8".
  std::string Name() const;
  // What a save declares in $DWGCODEPAGE: the name the file declared when this program has no
  // table for it (its bytes, read as ANSI_1251, are written back as they were, so they still
  // mean what that code page makes of them), else Name().
  std::string DeclaredName() const { return declared_.empty() ? Name() : declared_; }
  // What a save of a drawing read in this code page is written in: the same single-byte code
  // page, ANSI_1251 for UTF-8 (the files written are of the release before UTF-8).
  DxfCodePage ForSaving() const { return IsUtf8() ? DxfCodePage() : *this; }

  // Whether bytes hold anything but plain ASCII text (a byte of 0x80 or more, a backslash):
  // strings without either read and write as they are.
  static bool IsPlain(std::string_view bytes);
  // File bytes to UTF-8, "\U+XXXX" taken as its character. Every byte gives a character: in
  // a UTF-8 file a byte that is not part of a well-formed sequence is taken as the ANSI_1251
  // character it would be, so nothing read is dropped.
  std::string Decode(std::string_view bytes) const;
  // UTF-8 to file bytes: a character this code page cannot hold is written "\U+XXXX" (beyond
  // U+FFFF as its two surrogates), and a backslash that starts what a reader could take for
  // such a form (a backslash, "U+" and four hex digits, whatever they stand for) is written
  // "\U+005C". A control character marked by MarkControlCharacters is
  // written "\U+XXXX"; any other byte that is not well-formed UTF-8 is written '?'.
  std::string Encode(std::string_view utf8) const;
  // The characters before end (a character's boundary), each read with what follows it.
  std::string Encode(std::string_view utf8, size_t end) const;

 private:
  explicit DxfCodePage(const codepage::SingleByteCodePage* page) : page_(page) {}

  const codepage::SingleByteCodePage* page_;  // none for UTF-8
  std::string declared_;                      // a $DWGCODEPAGE without a table, as read
};

// A value ends at the first line end, so a string's own line feed or carriage return would
// end it early and make file structure of the rest. Every control character of a string
// (U+0001 to U+001F, and U+007F; U+0000 ends no line, and the reader keeps "\U+0000" as it
// stands) is therefore written "\U+XXXX", which the reader takes back as the character. The
// writer's stream carries values and the line ends between them together; a value enters it
// with those characters in their overlong two-byte form (C0 xx, C1 BF), which well-formed
// UTF-8 never holds, so the encoder tells them from the stream's own line ends.
bool HoldsControlCharacter(std::string_view utf8);
std::string MarkControlCharacters(std::string_view utf8);
// One group code and its value into the writer's stream, the value marked where it needs to be.
void WriteDxfPair(std::ostream& out, int code, std::string_view utf8);

// An output buffer that passes UTF-8 text on to another buffer as bytes of a code page. A
// character cut by the end of the buffer waits for its rest; a failed write of the target
// fails this buffer's overflow and sync, so the stream over it goes bad.
class DxfEncodingBuf : public std::streambuf {
 public:
  DxfEncodingBuf(std::streambuf& target, DxfCodePage codePage);
  DxfEncodingBuf(const DxfEncodingBuf&) = delete;
  DxfEncodingBuf& operator=(const DxfEncodingBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Encodes and passes on what the buffer holds, all of it or all but an unfinished tail.
  bool Drain(bool all);

  std::streambuf& target_;
  DxfCodePage codePage_;
  std::array<char, 16384> buffer_;
};

// The first maxCharacters characters of UTF-8 text (the text itself when it is shorter).
void KeepCharacters(std::string& utf8, size_t maxCharacters);

}  // namespace pv::viewer
