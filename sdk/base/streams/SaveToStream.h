// The one way every saved form (images, records, templates) reaches a stream.
// A caller often hands a save a stream it will never flush, and drops it at
// once; the save itself therefore finishes a file stream, so that bytes that
// did not reach the disk raise here and not never, and a file is replaced only
// by a complete save.
#pragma once

#include <cstdint>
#include <utility>

#include "FileStream.h"

namespace vela::base {

// Runs write(stream), which prepares what it saves as well as writing it. On a
// file stream it then commits (out_of_range when a byte did not reach the
// disk); when write throws after it had written, the new version is abandoned.
// A save that throws before writing a byte leaves the stream to take another
// save, but no longer to replace the file when dropped: a caller that catches
// the exception often drops the stream normally afterwards. Other streams are
// left to their owner.
template <typename WriteFn>
void SaveToStream(OutputStream& stream, WriteFn&& write) {
  FileStream* file = dynamic_cast<FileStream*>(&stream);
  if (!file) {
    std::forward<WriteFn>(write)(stream);
    return;
  }
  const int64_t before = file->BytesWritten();
  try {
    std::forward<WriteFn>(write)(stream);
  } catch (...) {
    if (file->BytesWritten() != before)
      file->Abandon();
    else
      file->SaveRaised();
    throw;
  }
  file->Commit();
}

}  // namespace vela::base
