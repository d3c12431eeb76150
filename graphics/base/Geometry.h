#pragma once
// Rectangle helpers over the canvas's rectangle (right and bottom excluded).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "canvas/CanvasTypes.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

using canvas::TPoint;
using canvas::TRect;

// A control's place in document coordinates as its properties give it, 64 bits wide: a control
// reaching past the end of the int32 range keeps its size and place here, where a TRect would
// cut it off at the range's end. The history records places in it, so that what a document
// held once comes back exactly.
struct TWideRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  TWideRect() = default;
  TWideRect(int64_t l, int64_t t, int64_t r, int64_t b) : left(l), top(t), right(r), bottom(b) {}
  // Implicit: every rectangle of the int32 range is a place too.
  TWideRect(const TRect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
  friend bool operator==(const TWideRect&, const TWideRect&) = default;
};

// The rectangle held inside the int32 range, each edge at the range's end where it reaches past.
inline TRect HeldRect(const TWideRect& r) {
  using winmath::ClampToInt32;
  return {ClampToInt32(r.left), ClampToInt32(r.top), ClampToInt32(r.right), ClampToInt32(r.bottom)};
}

inline int32_t RectWidth(const TRect& r) { return r.right - r.left; }
inline int32_t RectHeight(const TRect& r) { return r.bottom - r.top; }

// The nearest whole number, halves away from zero, held far inside the 64-bit range (not a
// number gives 0): a drag to the end of the coordinate range or a damaged document scales by
// factors in the billions.
inline int64_t RoundHeld(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(winmath::RoundHalfAwayValue(std::clamp(v, -kLimit, kLimit)));
}

// scale * v, rounded as above and held within int32.
inline int32_t RoundScaled(double scale, int64_t v) {
  return winmath::ClampToInt32(RoundHeld(scale * static_cast<double>(v)));
}

// MulDiv(value, scale, 100000), the panel's scaling, on the sum of two int32 values (a point
// plus its control's place reaches past int32) and inline: painting converts every point of
// every curve. A result beyond int32 is -1, as MulDiv gives.
inline int32_t ScaleToPixels(int64_t value, int32_t scale) {
  if (scale <= 0) return winmath::MulDiv(winmath::ClampToInt32(value), scale, 100000);
  // |value| <= 2^32 and 0 < scale < 2^31: the product fits in 64 bits.
  const int64_t product = value * scale;
  int64_t quotient = product / 100000;
  const int64_t remainder = product % 100000;
  if (2 * (remainder < 0 ? -remainder : remainder) >= 100000) quotient += product < 0 ? -1 : 1;
  return quotient > INT32_MAX || quotient < INT32_MIN ? -1 : static_cast<int32_t>(quotient);
}

// left <= right and top <= bottom, by swapping.
inline TRect NormalizeRect(const TRect& src) {
  TRect dst = src;
  if (dst.left > dst.right) std::swap(dst.left, dst.right);
  if (dst.top > dst.bottom) std::swap(dst.top, dst.bottom);
  return dst;
}

}  // namespace pv::graphics
