// What is left to read of a stream, for readers that take "the rest" or check
// a length against it. Size() and Tell() are 32-bit, and a position can be
// anywhere a caller set it: their difference is taken only once the position
// is known to lie within the stream, so it can never wrap into a length.
#pragma once

#include <cstdint>

#include "vela/base.h"
#include "vela/streams.h"

namespace vela::base {

// The bytes from the position to the end; -1 when the stream cannot tell its
// size. out_of_range for a position before the start or past the end, where
// every read fails as well.
inline int32_t BytesLeft(Stream& stream) {
  const int32_t size = stream.Size();
  if (size < 0) return -1;
  const int32_t position = stream.Tell();
  if (position < 0 || position > size) throw exceptions::out_of_range();
  return size - position;
}

}  // namespace vela::base
