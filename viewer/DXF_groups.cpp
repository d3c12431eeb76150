/*
 * Supplies bytes from a file or a string through DxfByteSource and turns them into DXF group
 * pairs. DxfGroupReader pulls blocks through FillBuffer and cuts lines in ReadDxfLine.
 * NextGroupCode pairs a code line with a value line, which FinishValue decodes and cuts;
 * ValueAsFloat and ValueAsInteger parse that value. Position and GoTo record and restore an
 * absolute byte offset with its line number, and StartsWith peeks at raw bytes the same way.
 */
#include "DXF_groups.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace pv::viewer {

namespace {

class FileSource : public DxfByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {
    // A failed seek or a negative ftell leaves the size 0; the file is rewound either way.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
      const long size = std::ftell(file_);
      size_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    std::fseek(file_, 0, SEEK_SET);
  }
  // The source owns the FILE and closes it.
  ~FileSource() override { std::fclose(file_); }

  long Read(char* buffer, size_t size) override {
    const size_t n = std::fread(buffer, 1, size, file_);
    // -1 only when nothing was read and the error flag is set; a short read returns its count.
    if (n == 0 && std::ferror(file_)) return -1;
    return static_cast<long>(n);
  }
  bool Seek(uint64_t position) override {
    // Clearing the end and error flags lets reading resume after seeking back from the end.
    std::clearerr(file_);
    return std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
  }
  uint64_t Size() const override { return size_; }

 private:
  std::FILE* file_;
  uint64_t size_ = 0;
};

class MemorySource : public DxfByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

  long Read(char* buffer, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<long>(n);
  }
  bool Seek(uint64_t position) override {
    // Refusing positions past the end keeps position_ within bytes_, so the subtraction in Read
    // cannot wrap.
    if (position > bytes_.size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
  }
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole string as a number; false when anything is left over or it is out of range.
template <typename T>
bool ParseWhole(std::string_view s, T& out) {
  // from_chars takes no leading '+', so one is dropped unless another sign follows: "+5" parses,
  // while "+-5" and a lone "+" do not.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
  // An out-of-range value gives result_out_of_range and so false. For doubles from_chars also
  // accepts inf and nan, which ValueAsFloat then refuses.
  return error == std::errc() && end == s.data() + s.size();
}

}  // namespace

DXF_read_exception::DXF_read_exception(const std::string& text, int lineNumber)
    : std::runtime_error(lineNumber < 0 ? text
                                        : text + "\r\nError occured at or near line number " +
                                              std::to_string(lineNumber)) {}

std::unique_ptr<DxfByteSource> OpenDxfFile(const std::filesystem::path& fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) throw std::system_error(errno, std::generic_category(), "Cannot open file " + fileName.string());
  return std::make_unique<FileSource>(file);
}

std::unique_ptr<DxfByteSource> DxfMemorySource(std::string bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

DxfGroupReader::DxfGroupReader(DxfByteSource& source, std::function<void()> onBlock)
    : source_(source), onBlock_(std::move(onBlock)) {
  value_.reserve(kMaxValueBytes);
}

bool DxfGroupReader::FillBuffer() {
  // bufferStart_ moves past the block just used, so bufferStart_ + bufferPos_ stays the file
  // offset. ioError_ stays set once a read fails, and onBlock_ runs even for the empty read at the
  // end.
  bufferStart_ += bufferCount_;
  bufferPos_ = 0;
  bufferCount_ = 0;
  const long n = source_.Read(buffer_, kBlockSize);
  if (n < 0) ioError_ = true;
  if (n > 0) bufferCount_ = static_cast<size_t>(n);
  if (onBlock_) onBlock_();
  return bufferCount_ > 0;
}

bool DxfGroupReader::ReadDxfLine(size_t maxLength) {
  value_.clear();
  ++lineNumber_;
  for (size_t length = 0;; ++length) {
    // length counts every character, stored or not, so a line longer than maxLength fails even
    // though its storage stops at kMaxValueBytes. A last line with no line end also returns false.
    if (length > maxLength) return false;
    if (bufferPos_ == bufferCount_ && !FillBuffer()) return false;
    const char c = buffer_[bufferPos_++];
    if (c == '\n') return !ioError_;
    if (c == '\r') {
      // A CR followed by LF counts as one line end, even when the LF starts the next block.
      if (bufferPos_ < bufferCount_ || FillBuffer()) {
        if (buffer_[bufferPos_] == '\n') ++bufferPos_;
      }
      return !ioError_;
    }
    if (value_.size() < kMaxValueBytes) value_ += c;
  }
}

int DxfGroupReader::NextGroupCode() {
  if (pushedBack_) {
    // A pushed-back pair keeps value_, so Value() still gives that pair's value.
    pushedBack_ = false;
    return code_;
  }
  code_ = kNoGroup;
  // A code line is a few characters: a longer one ends reading here, without looking through
  // the rest of a file that has no line ends.
  do {
    if (!ReadDxfLine(kMaxLineLength)) return kNoGroup;
  } while (value_.empty());
  std::string_view line = value_;
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  int code = 0;
  // Only leading blanks were skipped, so trailing ones make ParseWhole fail and the pair reads as
  // kNoGroup.
  if (!ParseWhole(line, code)) return kNoGroup;
  // The value line has no length limit, so a long one is read to its end and the next read starts
  // on the next code line.
  if (!ReadDxfLine()) return kNoGroup;
  FinishValue(code);
  code_ = code;
  return code_;
}

void DxfGroupReader::FinishValue(int code) {
  // Strings the code page reports as plain skip decoding. Decoded strings are cut by characters,
  // and other values are cut at 255 bytes.
  if (IsStringGroupCode(code) && !DxfCodePage::IsPlain(value_)) {
    value_ = codePage_.Decode(value_);
    KeepCharacters(value_, kMaxLineLength);
  } else if (value_.size() > kMaxLineLength) {
    value_.resize(kMaxLineLength);
  }
}

bool IsStringGroupCode(int code) {
  return (code >= 0 && code <= 9) || (code >= 100 && code <= 105) || (code >= 300 && code <= 369) ||
         (code >= 390 && code <= 399) || (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
         (code >= 470 && code <= 481) || code == 999 || (code >= 1000 && code <= 1009);
}

void DxfGroupReader::PushBack() { pushedBack_ = true; }

double DxfGroupReader::ValueAsFloat() const {
  double v = 0.0;
  if (!ParseWhole(Trimmed(value_), v) || !std::isfinite(v)) {
    throw DXF_read_exception("Invalid Floating point conversion", lineNumber_);
  }
  return v;
}

int32_t DxfGroupReader::ValueAsInteger() const {
  int32_t v = 0;
  if (!ParseWhole(Trimmed(value_), v)) throw DXF_read_exception("Invalid Integer conversion", lineNumber_);
  return v;
}

DxfGroupReader::Mark DxfGroupReader::Position() const {
  return {bufferStart_ + bufferPos_, lineNumber_};
}

void DxfGroupReader::GoTo(const Mark& mark) {
  // Push-back and the current code are dropped, and the emptied buffer makes the next read refill
  // from the mark. A failed Seek sets ioError_, so later lines read as failed.
  pushedBack_ = false;
  code_ = kNoGroup;
  ioError_ = !source_.Seek(mark.position);
  bufferStart_ = mark.position;
  bufferCount_ = 0;
  bufferPos_ = 0;
  lineNumber_ = mark.lineNumber;
}

bool DxfGroupReader::StartsWith(std::string_view bytes) {
  const Mark start = Position();
  std::string head;
  while (head.size() < bytes.size()) {
    // Raw bytes, without line handling; a file shorter than bytes gives false. The GoTo that
    // rewinds also drops any push-back.
    if (bufferPos_ == bufferCount_ && !FillBuffer()) break;
    head += buffer_[bufferPos_++];
  }
  GoTo(start);
  return head == bytes;
}

}  // namespace pv::viewer
