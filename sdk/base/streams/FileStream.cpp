#include "streams/FileStream.h"
#include "streams/StreamArguments.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

namespace vela::base {
namespace {

// A position the 32-bit interface can carry, or -1.
int32_t ToStreamPosition(long position) {
  if (position < 0 || position > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(position);
}

// The size of a flushed file, however far back the position was moved: a
// later failure never cuts what a commit made.
long FileSize(std::FILE* file) {
  struct stat info;
  return ::fstat(::fileno(file), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Opens a file the way the Windows C runtime would: a directory is not a file.
std::FILE* OpenFile(const char* path, const char* mode) {
  if (!path) return nullptr;
  std::FILE* file = std::fopen(path, mode);
  if (!file) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

smart_ptr<FileStream> WrapFile(std::FILE* file) {
  if (!file) throw exceptions::invalid_argument();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(file, &std::fclose);
  smart_ptr<FileStream> stream(new FileStream(file));
  guard.release();
  return stream;
}

// A writer that cannot be made leaves any earlier file untouched: nothing has
// been created or truncated yet.
smart_ptr<FileStream> WrapReplacement(FileReplacement replacement) {
  if (!replacement.file) throw exceptions::invalid_argument();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(replacement.file, &std::fclose);
  try {
    smart_ptr<FileStream> stream(new FileStream(std::move(replacement)));
    guard.release();
    return stream;
  } catch (...) {
    // Nothing was moved out of `replacement` when the stream could not be made.
    DropTemporary(replacement);
    throw;
  }
}

}  // namespace

FileStream::FileStream(std::FILE* file)
    : file(file), exceptionsWhenMade(std::uncaught_exceptions()) {}

FileStream::FileStream(FileReplacement replacement)
    : file(replacement.file),
      replacement(std::move(replacement)),
      exceptionsWhenMade(std::uncaught_exceptions()) {}

FileStream::~FileStream() {
  const bool unwinding = std::uncaught_exceptions() > exceptionsWhenMade;
  if (!replacement.temporary.empty() && !failed && !unwinding && !saveRaised) {
    try {
      Commit();
    } catch (const exceptions::out_of_range&) {
      // Commit has dropped the new version; the earlier file stands.
    }
  }
  DropTemporary(replacement);
  std::fclose(file);
}

void FileStream::Fail() {
  failed = true;
  DropTemporary(replacement);
  if (committedEnd < 0) return;
  // What a failed save appended to the file a completed one made would leave
  // it neither of them: bytes still buffered must not reach it afterwards.
  ::__fpurge(file);
  if (::ftruncate(::fileno(file), committedEnd) == 0) (void)SyncToDisk(file);
}

void FileStream::Abandon() { Fail(); }

void FileStream::SaveRaised() { saveRaised = true; }

void FileStream::Commit() {
  if (failed) throw exceptions::out_of_range();
  if (std::fflush(file) != 0 || !SyncToDisk(file)) {
    Fail();
    throw exceptions::out_of_range();
  }
  saveRaised = false;
  if (replacement.temporary.empty()) {
    if (committedEnd >= 0) committedEnd = FileSize(file);
    return;
  }
  if (!PutInPlace(replacement)) {
    Fail();
    throw exceptions::out_of_range();
  }
  committedEnd = FileSize(file);
}

int32_t FileStream::Size() {
  const long here = std::ftell(file);
  if (here < 0) return -1;
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return ToStreamPosition(end);
}

int32_t FileStream::Tell() { return ToStreamPosition(std::ftell(file)); }

int32_t FileStream::Seek(int32_t offset, SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Begin:
      return std::fseek(file, offset, SEEK_SET);
    case SeekOrigin::Current:
      return std::fseek(file, offset, SEEK_CUR);
    case SeekOrigin::End:
      return std::fseek(file, offset, SEEK_END);
  }
  return static_cast<int32_t>(origin);
}

int32_t FileStream::Read(void* buffer, int32_t count) {
  CheckByteArguments(buffer, count);
  if (count == 0) return 0;
  if (std::fread(buffer, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count))
    throw exceptions::out_of_range();
  return count;
}

void FileStream::Write(const void* data, int32_t count) {
  CheckByteArguments(data, count);
  if (count == 0) return;
  // After a lost byte the file can never be whole again: refuse the rest.
  if (failed) throw exceptions::out_of_range();
  // What the caller writes after a save that raised is the content it means.
  saveRaised = false;
  written += count;
  if (std::fwrite(data, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count)) {
    Fail();
    throw exceptions::out_of_range();
  }
}

int32_t FileStream::Flush() {
  const int result = std::fflush(file);
  if (result != 0) Fail();
  return result;
}

}  // namespace vela::base

extern "C" {

vela::base::smart_ptr<vela::base::InputStream> Create_IFileStream(const char* path) {
  return vela::base::WrapFile(vela::base::OpenFile(path, "rb"));
}

vela::base::smart_ptr<vela::base::OutputStream> Create_OFileStream(const char* path) {
  return vela::base::WrapReplacement(vela::base::OpenReplacement(path));
}
}
