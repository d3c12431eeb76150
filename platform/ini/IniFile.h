#pragma once
// Settings files in the Windows style: "[Section]" headers and "Key=Value" lines, section
// names and keys matched without regard to case, every line the program does not change
// (other sections, comments, unknown keys) written back as it was read. Files are stored in
// code page 1251, or in UTF-8 when they begin with its byte-order mark (as editors save "UTF-8
// with BOM"); the program sees UTF-8 either way.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pv::ini {

enum class TextEncoding { Cp1251, Utf8 };

// The mark an editor puts ahead of a UTF-8 file.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

class IniFile {
 public:
  IniFile() = default;
  // An empty file to be written in `encoding` (a UTF-8 one with its mark).
  explicit IniFile(TextEncoding encoding) : encoding_(encoding) {}
  // Reads the file when it exists; a missing file is an empty one, as on Windows. So is one
  // that exists but cannot be read (a folder, no permission, a read error, NUL bytes in it, a
  // link to a file that is not there), and then ReadError says why.
  explicit IniFile(std::filesystem::path fileName);

  // The file's bytes as stored: UTF-8 after the mark, code page 1251 without it.
  static IniFile FromBytes(std::string_view bytes);
  // The bytes the file is written as: in the encoding it was read in, a UTF-8 file with its
  // mark, so that the editor that wrote it reads it as it did.
  std::string ToBytes() const;
  TextEncoding Encoding() const { return encoding_; }
  // The characters of `value` this file cannot hold (see CharsNotIn1251), and a line break or
  // a NUL, which no value can hold; empty when it can hold the value as it is.
  std::string CharsNotHeld(std::string_view value) const;

  const std::filesystem::path& FileName() const { return fileName_; }
  // Why the file could not be read; empty when it was read or does not exist.
  const std::string& ReadError() const { return readError_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, or hexadecimal after "$" or "0x"; anything else, or a value out of range, gives def.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // the keys, in file order
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // Replaces the whole file (platform/file: a read-only file is refused, a failed write leaves
  // the old file intact). Returns false with "cannot write: <file>: <reason>" in *error (when
  // given) on failure, and without writing when the file could not be read (what it holds
  // would be lost) or when a value holds what the file cannot (it would read back otherwise).
  bool UpdateFile(std::string* error = nullptr) const;
  bool SaveAs(const std::filesystem::path& fileName, std::string* error = nullptr) const;

 private:
  struct Line {
    bool isValue = false;
    std::string key;    // as written, trimmed
    std::string value;  // as the program sees it
    std::string raw;    // the line as read; empty once the program changed the value
  };
  struct Section {
    std::string name;   // empty for the lines ahead of the first header
    bool hasHeader = true;
    std::vector<Line> lines;
  };

  void Decode(std::string_view bytes);
  // What the values the program changed hold that the file cannot.
  std::string ChangedValuesNotHeld() const;
  void Parse(std::string_view utf8);
  std::string Text() const;
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  static const Line* FindValue(const Section& section, std::string_view key);
  // The value line of a key in a section; none when either is missing.
  const Line* FindValue(std::string_view section, std::string_view key) const;

  std::filesystem::path fileName_;
  std::string readError_;
  TextEncoding encoding_ = TextEncoding::Cp1251;
  std::vector<Section> sections_;
};

// True when two names are equal without regard to case (Latin and Cyrillic letters).
bool SameName(std::string_view a, std::string_view b);

}  // namespace pv::ini
