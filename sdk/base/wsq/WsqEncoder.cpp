// Encoding: normalise the pixels, transform, allocate bits over the
// subbands, quantize, and write the segments with one Huffman table for the
// first block and one for the other two.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

#include "wsq/HuffmanCodes.h"
#include "wsq/NistComment.h"
#include "wsq/WsqCodec.h"
#include "wsq/WsqQuantizer.h"
#include "wsq/WsqScratch.h"
#include "wsq/WsqTransform.h"
#include "wsq/WsqTrees.h"
#include "wsq/WsqWriter.h"

namespace vela::wsq {
namespace {

constexpr size_t kMaxCommentLength = 0xFFFF - 2;

// Direct symbols code coefficient values -73..74 as value + 180; -74 would
// land on the 16-bit zero-run escape.
constexpr int32_t kSmallestDirect = -73;
constexpr int32_t kLargestDirect = 74;
constexpr int kDirectOffset = 180;
constexpr uint64_t kLongestShortRun = 100;

using Frequencies = std::array<uint32_t, kMaxHuffmanValues>;

// A coded symbol and the bits that follow it, in one word: the symbol in
// bits 0-7, how many extra bits in 8-15, the extra bits in 16-31.
uint32_t Packed(int symbol, uint32_t extra, int extraBits) {
  return uint32_t(symbol) | uint32_t(extraBits) << 8 | extra << 16;
}

// The symbols of one block as its coefficients come, counted as they are
// listed: zero runs, direct values and escapes.
class SymbolList {
 public:
  SymbolList(uint32_t* symbols, Frequencies& frequencies)
      : symbols(symbols), frequencies(frequencies) {}

  void Zeros(uint64_t count) { run += count; }
  // False for a value too large for any escape.
  bool Value(int32_t value) {
    if (value == 0) {
      ++run;
      return true;
    }
    FlushRun();
    if (value >= kSmallestDirect && value <= kLargestDirect) {
      Emit(kDirectOffset + value, 0u, 0);
      return true;
    }
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : uint32_t(value);
    if (magnitude > kLimit16) return false;
    if (magnitude <= 0xFF)
      Emit(value > 0 ? 101 : 102, magnitude, 8);
    else
      Emit(value > 0 ? 103 : 104, magnitude, 16);
    return true;
  }
  void Finish() { FlushRun(); }
  size_t Size() const { return size; }

 private:
  void FlushRun() {
    while (run > 0) {
      const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(run, kLimit16));
      if (part <= kLongestShortRun)
        Emit(static_cast<int>(part), 0u, 0);
      else if (part <= 0xFF)
        Emit(105, part, 8);
      else
        Emit(106, part, 16);
      run -= part;
    }
  }
  void Emit(int symbol, uint32_t extra, int extraBits) {
    ++frequencies[size_t(symbol)];
    symbols[size++] = Packed(symbol, extra, extraBits);
  }

  uint32_t* symbols;
  Frequencies& frequencies;
  size_t size = 0;
  uint64_t run = 0;
};

// Quantizes subband k into the list, rows top-down. Most coefficients of a
// fingerprint fall in the zero bin; eight at a time are found there with one
// test.
bool QuantizeSubband(const float* image, int32_t width, const Rect& r, const BinIndexer& bins,
                     SymbolList& list) {
  constexpr int32_t kGroup = BinIndexer::kGroup;
  for (int32_t y = r.y; y < r.y + r.height; ++y) {
    const float* row = image + size_t(y) * size_t(width) + r.x;
    int32_t x = 0;
    for (; x + kGroup <= r.width; x += kGroup) {
      if (bins.AllInZeroBin(row + x)) {
        list.Zeros(kGroup);
        continue;
      }
      for (int32_t k = 0; k < kGroup; ++k)
        if (!list.Value(bins.Index(row[x + k]))) return false;
    }
    for (; x < r.width; ++x)
      if (!list.Value(bins.Index(row[x]))) return false;
  }
  return true;
}

// Each block's symbols, and how often each symbol comes in the first block
// and in the other two, which share a table.
struct BlockSymbols {
  std::array<std::span<const uint32_t>, kBlocks> blocks;
  Frequencies first{};
  Frequencies rest{};
};
int ListSymbols(const float* image, int32_t width, const SubbandTrees& trees,
                const QuantizationTable& table, uint32_t* symbols, BlockSymbols& listed) {
  size_t used = 0;
  for (int b = 0; b < kBlocks; ++b) {
    SymbolList list(symbols + used, b == 0 ? listed.first : listed.rest);
    for (int k = kBlockStart[b]; k < kBlockStart[b + 1]; ++k) {
      if (table.binWidth[k] == 0) continue;
      const BinIndexer bins(table.binWidth[k], table.zeroBin[k]);
      if (!QuantizeSubband(image, width, trees.subbands[k], bins, list)) return kCoefficientTooLarge;
    }
    list.Finish();
    listed.blocks[b] = std::span<const uint32_t>(symbols + used, list.Size());
    used += list.Size();
  }
  return kOk;
}

void WriteBlock(std::span<const uint32_t> symbols, const HuffmanEncoder& codes, OutputBuffer& out) {
  CodedDataWriter writer(out);
  for (uint32_t packed : symbols) {
    const uint32_t symbol = packed & 0xFF;
    const int extraBits = int(packed >> 8 & 0xFF);
    writer.Put(codes.code[symbol], codes.length[symbol]);
    if (extraBits > 0) writer.Put(packed >> 16, extraBits);
  }
  writer.Finish();
}

// Pixels become (pixel - shift) / scale, about -128..128; a flat image has
// scale 0 and becomes all zeros.
struct Normalisation {
  double mShift = 0;
  double rScale = 0;
};
Normalisation Normalise(const uint8_t* pixels, size_t count) {
  // Sums, lowest and highest are kept per lane over fixed-length chunks, a
  // shape the compiler vectorises; the lanes are joined once at the end.
  constexpr size_t kLanes = 16, kChunk = 256;
  uint64_t sum = 0;
  uint8_t lowest = 255, highest = 0;
  uint8_t lows[kLanes], highs[kLanes];
  std::fill_n(lows, kLanes, uint8_t{255});
  std::fill_n(highs, kLanes, uint8_t{0});
  size_t i = 0;
  for (; i + kChunk <= count; i += kChunk) {
    uint16_t sums[kLanes] = {};  // at most 16 x 255 per lane
    for (size_t j = 0; j < kChunk; j += kLanes)
      for (size_t k = 0; k < kLanes; ++k) {
        const uint8_t p = pixels[i + j + k];
        sums[k] = static_cast<uint16_t>(sums[k] + p);
        lows[k] = std::min(lows[k], p);
        highs[k] = std::max(highs[k], p);
      }
    for (size_t k = 0; k < kLanes; ++k) sum += sums[k];
  }
  for (size_t k = 0; k < kLanes; ++k) {
    lowest = std::min(lowest, lows[k]);
    highest = std::max(highest, highs[k]);
  }
  for (; i < count; ++i) {
    sum += pixels[i];
    lowest = std::min(lowest, pixels[i]);
    highest = std::max(highest, pixels[i]);
  }
  Normalisation n;
  n.mShift = double(sum) / double(count);
  n.rScale = std::max(n.mShift - lowest, highest - n.mShift) / 128.0;
  return n;
}

// The NISTCOM list, then the caller's own comment when it is not one.
int WriteComments(const char* comment, int32_t width, int32_t height, int32_t ppi,
                  double bitrate, OutputBuffer& out) {
  std::string nist;
  if (const int status = WriteNistComment(comment, width, height, ppi, bitrate, nist);
      status != kOk)
    return status;
  const bool plainComment = comment && !IsNistComment(comment);
  if (nist.size() > kMaxCommentLength || (plainComment && std::strlen(comment) > kMaxCommentLength))
    return kCommentTooLong;
  WriteComment(nist, out);
  if (plainComment) WriteComment(comment, out);
  return kOk;
}

void NormaliseInto(const uint8_t* pixels, size_t count, const FrameHeader& frame, float* image) {
  if (frame.rScale == 0) {
    std::fill_n(image, count, 0.0f);
    return;
  }
  // A pixel has 256 values: each is worked out once, as the loop did.
  const float shift = frame.mShift, scale = frame.rScale;
  float normalised[256];
  for (int v = 0; v < 256; ++v) normalised[v] = (float(v) - shift) / scale;
  for (size_t i = 0; i < count; ++i) image[i] = normalised[pixels[i]];
}

// Huffman table 0 for the first block, table 1 for the other two, each
// block behind its header.
int WriteBlocks(const BlockSymbols& listed, OutputBuffer& out) {
  const HuffmanTable firstTable = OptimalHuffmanTable(listed.first);
  const HuffmanTable restTable = OptimalHuffmanTable(listed.rest);

  WriteHuffmanTable(0, firstTable, out);
  WriteBlockHeader(0, out);
  WriteBlock(listed.blocks[0], EncoderFor(firstTable), out);
  WriteHuffmanTable(1, restTable, out);
  const HuffmanEncoder restCodes = EncoderFor(restTable);
  for (int b = 1; b < kBlocks; ++b) {
    WriteBlockHeader(1, out);
    WriteBlock(listed.blocks[b], restCodes, out);
  }
  return kOk;
}

int Encode(const uint8_t* pixels, int32_t width, int32_t height, int32_t ppi,
           const char* comment, double bitrate, OutputBuffer& out) {
  out.Marker(kSoi);
  if (const int status = WriteComments(comment, width, height, ppi, bitrate, out); status != kOk)
    return status;
  TransformTable transform;
  if (const int status = WriteTransformTable(transform, out); status != kOk) return status;

  // The frame header is made ahead of its place so that the image is
  // normalised with the shift and scale that the decoder will read.
  const size_t count = size_t(width) * size_t(height);
  const Normalisation normal = Normalise(pixels, count);
  uint8_t frameBytes[19];
  OutputBuffer frameOut(frameBytes, sizeof frameBytes);
  FrameHeader frame;
  if (const int status =
          WriteFrameHeader(width, height, normal.mShift, normal.rScale, frame, frameOut);
      status != kOk)
    return status;

  const ThreadScratch scratch;
  float* image = scratch->image.Reserve(count);
  NormaliseInto(pixels, count, frame, image);
  const SubbandTrees trees = BuildSubbandTrees(width, height);
  ForwardTransform(image, width, trees, AnalysisFilters(transform), scratch->transform);

  BinWidths widths = ComputeBinWidths(SubbandVariances(image, width, trees), bitrate);
  KeepIndicesCodable(image, width, trees, widths);
  QuantizationTable quantization;
  if (const int status = WriteQuantizationTable(widths, quantization, out); status != kOk)
    return status;
  for (uint8_t byte : frameBytes) out.Byte(byte);

  // A block has at most one symbol per coefficient.
  const size_t coded = CodedCoefficients(trees, quantization, 0, kSubbands);
  uint32_t* symbols = scratch->symbols.Reserve(std::max<size_t>(coded, 1));
  BlockSymbols listed;
  if (const int status = ListSymbols(image, width, trees, quantization, symbols, listed);
      status != kOk)
    return status;
  if (const int status = WriteBlocks(listed, out); status != kOk) return status;
  out.Marker(kEoi);
  return out.Status();
}

}  // namespace

int EncodeWsq(const uint8_t* pixels, int32_t width, int32_t height, int32_t ppi,
              const char* comment, double bitrate, uint8_t* output, size_t capacity,
              size_t& encodedLength) {
  encodedLength = 0;
  if (!pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return kBadImage;
  if (!std::isfinite(bitrate) || bitrate <= 0 || bitrate > 8) return kBadBitrate;
  OutputBuffer out(output, output ? capacity : 0);
  try {
    const int status = Encode(pixels, width, height, ppi, comment, bitrate, out);
    if (status != kOk) return status;
  } catch (const std::bad_alloc&) {
    return kEncoderNoMemory;
  }
  encodedLength = out.Length();
  return kOk;
}

size_t EncodedCapacity(int32_t width, int32_t height, const char* comment) {
  // Every segment but the coded data fits in 2 KiB; the comment may be
  // written twice over (a NISTCOM list built from it, and itself).
  constexpr size_t kSegments = 2048;
  const size_t commentBytes = comment ? std::strlen(comment) : 0;
  return size_t(std::max(width, 0)) * size_t(std::max(height, 0)) + kSegments +
         2 * commentBytes;
}

}  // namespace vela::wsq
