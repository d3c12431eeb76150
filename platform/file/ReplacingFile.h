#pragma once
// The one way our programs replace a user's file (a saved drawing, a document, a settings
// file, a unit file): the new content goes to a temporary file beside the target, is flushed
// to the disk, and is renamed over the target, and the folder is flushed after. A power cut
// or a full disk therefore leaves the old file or the whole new one, never a mixture.
//
// A file its user may not write is refused and left alone, even when we run as root and
// could: a file without any write bit is read-only to whoever saves it. A symbolic link is
// followed: the file it names is replaced and the link stays. The new file keeps the old
// one's mode (and owner, where we may set it).
//
// Temporaries are named ".~<file name>.<process>-<number>.tmp" and locked while they are
// written; a temporary of the same target that nobody holds locked was left by a crash, and
// the next save clears it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pv::file {

class ReplacingFile {
 public:
  // Checks the target and makes the temporary file; when either fails IsOpen is false and
  // Error says why (the system's text, such as "Permission denied").
  explicit ReplacingFile(const std::filesystem::path& target);
  // Without Commit the temporary goes and the target stays as it was.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // False from the first failure on; Error says why.
  bool Write(const void* data, std::size_t count);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes, syncs and renames over the target. False with Error set when any step fails;
  // the target then holds what it held and the temporary is gone.
  bool Commit();

  const std::string& Error() const { return error_; }
  // The file that is replaced: the target, or the file its links lead to.
  const std::filesystem::path& Target() const { return target_; }
  // The temporary while it exists, else empty.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  bool Open(const std::filesystem::path& target);
  bool MakeTemporary();
  bool WriteOut(const char* data, std::size_t count);
  bool FlushBuffer();
  bool Fail(int error);
  bool Fail(std::string text);
  void Discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::string error_;
};

// The whole new content at once; false with the reason in *error (when given) on failure.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr);

}  // namespace pv::file
