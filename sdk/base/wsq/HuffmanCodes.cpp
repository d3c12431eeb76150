/*
 * Builds canonical Huffman codes from a table of per-length code counts and a value list.
 * ForEachCode hands out codes in rising order within each length, doubling at each new length.
 * That one walk checks a table's fit, fills a decoder's direct lookup for short codes and its
 * per-length ranges for longer ones, and fills an encoder's code and length per symbol.
 * OptimalHuffmanTable goes the other way: it merges symbol frequencies into code lengths, caps
 * them at kMaxCodeLength and keeps the all-ones code unused.
 */
#include "wsq/HuffmanCodes.h"

#include <algorithm>

#include "wsq/WsqCodec.h"

namespace vela::wsq {
namespace {

// Calls assign(index, code, length) for every symbol in code order.
template <typename Assign>
bool ForEachCode(const HuffmanTable& table, Assign assign) {
  uint32_t code = 0;
  size_t index = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    for (int i = 0; i < table.counts[length - 1]; ++i) assign(index++, code++, length);
    // Codes of one length are consecutive, so code past 2^length means the counts overfill the
    // space. For example, three codes of length 1 leave code at 3, which is more than 2.
    if (code > (1u << length)) return false;
    code <<= 1;
  }
  return true;
}

}  // namespace

int CheckHuffmanTable(const HuffmanTable& table) {
  size_t total = 0;
  for (uint8_t count : table.counts) total += count;
  // Values must match the counts one for one, so each index that ForEachCode hands out names a
  // value.
  if (total > kMaxHuffmanValues || total != table.values.size()) return kBadHuffmanTable;
  return ForEachCode(table, [](size_t, uint32_t, int) {}) ? kOk : kBadHuffmanTable;
}

HuffmanDecoder::HuffmanDecoder(const HuffmanTable& table) {
  // A maxCode of -1 marks a length that has no codes.
  maxCode.fill(-1);
  std::copy(table.values.begin(), table.values.end(), values.begin());
  ForEachCode(table, [&](size_t index, uint32_t code, int length) {
    // The first code seen at a length fixes firstCode and firstIndex, from which Decode turns any
    // code of that length into a value index.
    if (maxCode[length] < 0) {
      firstCode[length] = static_cast<int32_t>(code);
      firstIndex[length] = static_cast<int32_t>(index);
    }
    maxCode[length] = static_cast<int32_t>(code);
    if (length > kLookupBits) return;
    const int spare = kLookupBits - length;
    const uint16_t entry = static_cast<uint16_t>(length << 8 | table.values[index]);
    // A code shorter than kLookupBits is a prefix of 2^spare lookup slots, and each slot gets the
    // code's entry. The entry packs length above the value; since length is at least 1, entries
    // are nonzero, and 0 means no short code matched.
    std::fill_n(lookup.begin() + (code << spare), size_t{1} << spare, entry);
  });
}

HuffmanDecoder::Match HuffmanDecoder::Decode(uint32_t bits) const {
  // bits holds the next kMaxCodeLength bits left-aligned, and its top kLookupBits bits index the
  // table.
  const uint16_t entry = lookup[bits >> (kMaxCodeLength - kLookupBits)];
  if (entry != 0) return Match{entry >> 8, static_cast<uint8_t>(entry & 0xFF)};
  for (int length = kLookupBits + 1; length <= kMaxCodeLength; ++length) {
    // The top length bits of the window are a candidate code of that length. Codes of one length
    // run from firstCode to maxCode, so the offset from firstCode picks the value.
    const int32_t code = static_cast<int32_t>(bits >> (kMaxCodeLength - length));
    if (maxCode[length] >= 0 && code <= maxCode[length])
      return Match{length, values[size_t(firstIndex[length] + code - firstCode[length])]};
  }
  // A length of 0 means no code matched, which the block decoder reports as a bad symbol.
  return Match{};
}

HuffmanEncoder EncoderFor(const HuffmanTable& table) {
  HuffmanEncoder encoder;
  ForEachCode(table, [&](size_t index, uint32_t code, int length) {
    // Indexed by symbol value rather than by code order, so the encoder looks up each symbol
    // directly.
    encoder.code[table.values[index]] = static_cast<uint16_t>(code);
    encoder.length[table.values[index]] = static_cast<uint8_t>(length);
  });
  return encoder;
}

HuffmanTable OptimalHuffmanTable(const std::array<uint32_t, kMaxHuffmanValues>& frequencies) {
  // One extra symbol of frequency 1 reserves the all-ones code.
  constexpr int kReserved = kMaxHuffmanValues;
  std::array<uint64_t, kMaxHuffmanValues + 1> weight{};
  std::copy(frequencies.begin(), frequencies.end(), weight.begin());
  // With no symbol used, symbol 1 is given a weight so the table still defines one real code.
  if (std::all_of(frequencies.begin(), frequencies.end(), [](uint32_t f) { return f == 0; }))
    weight[1] = 1;
  weight[kReserved] = 1;
  std::array<int, kMaxHuffmanValues + 1> codeSize{};
  // Each next chain links the symbols of one merged tree; each merge lengthens every code in both
  // chains by a bit.
  std::array<int, kMaxHuffmanValues + 1> next{};
  next.fill(-1);

  // Merge the two lightest trees until one is left; among equal weights the
  // higher symbol goes first. Only symbols still weighing something are
  // searched, in rising order, most of the 257 being unused.
  std::array<int, kMaxHuffmanValues + 1> live{};
  int liveCount = 0;
  for (int s = 0; s <= kReserved; ++s)
    if (weight[s] != 0) live[size_t(liveCount++)] = s;
  auto lightest = [&](int except) {
    int found = -1;
    for (int i = 0; i < liveCount; ++i) {
      const int s = live[size_t(i)];
      // The "<=" over live, which is in rising symbol order, makes the highest symbol win among
      // equal weights.
      if (s != except && (found < 0 || weight[s] <= weight[found])) found = s;
    }
    return found;
  };
  for (;;) {
    int a = lightest(-1);
    int b = lightest(a);
    // Only one tree is left.
    if (b < 0) break;
    weight[a] += weight[b];
    weight[b] = 0;
    const auto gone = std::find(live.begin(), live.begin() + liveCount, b);
    // Removes b from live and keeps the remaining symbols in order.
    std::copy(gone + 1, live.begin() + liveCount, gone);
    --liveCount;
    for (++codeSize[a]; next[a] >= 0; ++codeSize[a]) a = next[a];
    // Appends b's chain to a's, so the merged tree is one chain starting at a.
    next[a] = b;
    for (++codeSize[b]; next[b] >= 0; ++codeSize[b]) b = next[b];
  }

  // A code size reaches at most 256 with 257 symbols, so this array has room for every length.
  std::array<int, 2 * kMaxHuffmanValues + 2> lengthCount{};
  for (int size : codeSize)
    if (size > 0) ++lengthCount[size];
  // Codes longer than 16 bits: move pairs up the tree, as JPEG does.
  for (int length = static_cast<int>(lengthCount.size()) - 1; length > kMaxCodeLength; --length)
    while (lengthCount[length] > 0) {
      int shorter = length - 2;
      while (lengthCount[shorter] == 0) --shorter;
      lengthCount[length] -= 2;
      lengthCount[length - 1] += 1;
      // Two codes leave the over-long length; one takes the freed length minus 1 slot, and a
      // shorter leaf splits into two. The count stays the same and the code space stays exactly
      // filled.
      lengthCount[shorter + 1] += 2;
      lengthCount[shorter] -= 1;
    }
  int longest = kMaxCodeLength;
  while (lengthCount[longest] == 0) --longest;
  // The last code of the longest length is the all-ones code, which in canonical order belongs to
  // the reserved symbol and is dropped.
  --lengthCount[longest];  // the reserved code

  HuffmanTable table;
  table.defined = true;
  for (int length = 1; length <= kMaxCodeLength; ++length)
    table.counts[length - 1] = static_cast<uint8_t>(lengthCount[length]);
  // Values are listed by rising merged code size, so after any capping the most frequent symbols
  // still take the shortest codes. Symbol kReserved is left out by s < kMaxHuffmanValues.
  for (int size = 1; size < static_cast<int>(lengthCount.size()); ++size)
    for (int s = 0; s < kMaxHuffmanValues; ++s)
      if (codeSize[s] == size) table.values.push_back(static_cast<uint8_t>(s));
  return table;
}

}  // namespace vela::wsq
