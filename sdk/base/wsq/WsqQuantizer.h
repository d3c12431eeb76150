// The encoder's bit allocation and scalar quantization: subband variances,
// bin widths for a target bit rate, and coefficients to bin indices.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wsq/WsqFormat.h"
#include "wsq/WsqTrees.h"

namespace vela::wsq {

// The standard's fixed bin-centre parameter.
inline constexpr double kBinCentre = 0.44;

// Variance of each coded subband over its central region (the whole of
// subbands 0-3), from the transformed image.
std::array<double, kCodedSubbands> SubbandVariances(const float* image, int32_t width,
                                                    const SubbandTrees& trees);

struct BinWidths {
  std::array<double, kSubbands> binWidth{};  // 0: not coded
  std::array<double, kSubbands> zeroBin{};
};

// Bin widths that spend about `bitrate` bits per pixel on the subbands whose
// variance is worth coding. No subband at all is a valid answer (a flat
// image), never a division by zero.
BinWidths ComputeBinWidths(const std::array<double, kCodedSubbands>& variances, double bitrate);

// Widens bins where a tiny image or a high rate would give indices past
// what the 16-bit escapes can code.
void KeepIndicesCodable(const float* image, int32_t width, const SubbandTrees& trees,
                        BinWidths& widths);

// How many coefficients subbands first..end-1 code (those of width not 0).
size_t CodedCoefficients(const SubbandTrees& trees, const QuantizationTable& table, int first,
                         int end);

// The bin index of a coefficient of one subband, with the widths given as
// the file holds them: floor(q) + 1 above the zero bin, ceil(q) - 1 below
// it, far ones held to a billion (beyond any escape).
class BinIndexer {
 public:
  BinIndexer(double binWidth, double zeroBin);
  // Whether every one of the n values lies in the zero bin: a test in floats
  // that agrees with the one in doubles, eight at a time.
  bool AllInZeroBin(const float* values) const {
    bool outside = false;
    for (int k = 0; k < kGroup; ++k) outside |= std::fabs(values[k]) > zeroBound;
    return !outside;
  }
  int32_t Index(double a) const {
    // On either side q has the sign that makes floor or ceil a truncation.
    if (a > halfZero) {
      const double q = (a - halfZero) / binWidth;
      return q >= kFarIndex ? int32_t(kFarIndex) : int32_t(q) + 1;
    }
    if (a < -halfZero) {
      const double q = (a + halfZero) / binWidth;
      return q <= -kFarIndex ? -int32_t(kFarIndex) : int32_t(q) - 1;
    }
    return 0;
  }
  static constexpr int kGroup = 8;

 private:
  static constexpr double kFarIndex = 1e9;
  double halfZero;
  double binWidth;
  // The largest float not above halfZero: |a| > zeroBound in floats exactly
  // when |a| > halfZero in doubles.
  float zeroBound;
};

}  // namespace vela::wsq
