// A stream over a C runtime file, both an output and an input stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "FileReplacement.h"
#include "vela/streams.h"

namespace vela::base {

class FileStream final : public virtual OutputStream, public virtual InputStream {
 public:
  // Takes ownership of an open file, read or written in place.
  explicit FileStream(std::FILE* file);
  // Takes ownership of a new version of a file (see FileReplacement).
  explicit FileStream(FileReplacement replacement);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int32_t Size() override;
  int32_t Tell() override;
  int32_t Seek(int32_t offset, SeekOrigin origin) override;
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* data, int32_t count) override;
  int32_t Flush() override;

  // Puts every byte written so far on disk and, for a new version, moves it
  // over the file it replaces; later writes go to that file in place. Throws
  // out_of_range when a byte did not reach the disk: the new version is then
  // dropped and the earlier file stays as it was. A file this stream has
  // replaced is cut back, when a later save into it fails, to where the last
  // commit left it.
  void Commit();
  // Drops a save that went wrong part way: its new version never replaces the
  // earlier file, and later writes and commits fail.
  void Abandon();
  // A save raised before it wrote a byte. The stream still takes another save,
  // or the caller's own writes, but dropped as it is it replaces nothing: the
  // caller may have caught the exception and let the stream go normally.
  void SaveRaised();
  // Bytes that Write has taken, to tell whether a failed save got as far as the file.
  int64_t BytesWritten() const { return written; }

 protected:
  // A new version still pending when the stream goes is put in place if every
  // write succeeded, no save into it raised since, and the stream is not going
  // because of an exception; otherwise it is dropped. Nothing here throws:
  // callers that must hear of a failure commit first.
  ~FileStream() override;

 private:
  void Fail();

  std::FILE* file;
  FileReplacement replacement;
  bool failed = false;
  bool saveRaised = false;
  int64_t written = 0;
  // Where the file this stream replaced ended at the last commit; -1 until it
  // has replaced one.
  long committedEnd = -1;
  int exceptionsWhenMade;
};

}  // namespace vela::base
