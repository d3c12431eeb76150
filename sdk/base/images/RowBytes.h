// The size every image the library makes keeps to. GetRowBytes() and the
// length of a saved image are told in 32 bits, so an image whose row, or all
// of whose rows together, pass them could not be described: a factory or a
// conversion asks here before it allocates or changes anything.
#pragma once

#include <cstdint>
#include <limits>

#include "vela/base.h"

namespace vela::base {

// The bytes of one unpadded row of width pixels of bytesPerPixel bytes each.
// invalid_argument for a negative size, or when that row or height of them
// pass 32 bits.
inline int32_t UnpaddedRowBytes(int32_t width, int32_t height, int32_t bytesPerPixel) {
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  if (width < 0 || height < 0 || bytesPerPixel < 0) throw exceptions::invalid_argument();
  const int64_t row = int64_t{width} * bytesPerPixel;
  if (row > kMost || row * height > kMost) throw exceptions::invalid_argument();
  return static_cast<int32_t>(row);
}

}  // namespace vela::base
