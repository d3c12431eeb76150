/*
 * Lays out and parses the payloads of TC records: the ids record, the 25-byte image record and its
 * 24-byte companion of Q values, and the shorter version 1 forms, all little-endian at fixed
 * offsets. Readers reach their bytes through TcPayload, so a payload shorter than its form throws
 * invalid_argument, and each quality read passes CheckedQuality. WriteTcPart drives a TcWriter to
 * emit the ids, then each impression's image records, then the end mark.
 */
#include "engine/objects/TcRecords.h"

#include "base/ByteOrder.h"

namespace vela::math {

namespace sf = saved_form;

namespace {

constexpr size_t kIdsSize = 4;
// The finger code byte sits at 0, the four float parameters at 1..16, P1 at 17 and P2 at 21: 1 +
// 16 + 4 + 4 = 25.
constexpr size_t kImageSize = 25;
constexpr size_t kImageExtraSize = 24;
// Version 1 ids add the finger code byte after the two 16-bit ids; its image form is a P1 byte, a
// 16-bit P2 at 1 and the four floats at 3, so 3 + 16 = 19.
constexpr size_t kVersion1IdsSize = 5;
constexpr size_t kVersion1ImageSize = 19;

void WriteFloats(uint8_t* at, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) WriteLe<float>(at + 4 * i, values[i]);
}

void ReadFloats(const uint8_t* at, float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] = ReadLe<float>(at + 4 * i);
}

// The image quality of a stored impression. The library only saves qualities
// it measured, so anything else (NaN, out of range) is a damaged template that
// would otherwise surface through every mean taken over it.
float CheckedQuality(float p1) {
  // NaN fails both comparisons in IsImageQuality and is therefore refused here.
  if (!IsImageQuality(p1)) throw base::exceptions::invalid_argument();
  return p1;
}

}  // namespace

std::vector<uint8_t> IdsPayload(const TemplateIds& ids) {
  std::vector<uint8_t> payload(kIdsSize);
  WriteLe<uint16_t>(payload.data(), ids.dataId);
  WriteLe<uint16_t>(payload.data() + 2, ids.scannerId);
  return payload;
}

std::vector<uint8_t> ImagePayload(int32_t fingerCode, const ImageInfo& info) {
  std::vector<uint8_t> payload(kImageSize);
  payload[0] = uint8_t(fingerCode);
  WriteFloats(payload.data() + 1, info.parameters.data(), 4);
  WriteLe<float>(payload.data() + 17, info.p1);
  WriteLe<float>(payload.data() + 21, info.p2);
  return payload;
}

std::vector<uint8_t> ImageExtraPayload(const ImageInfo& info) {
  std::vector<uint8_t> payload(kImageExtraSize);
  // One 32-bit value per entry of q, four bytes apart.
  for (size_t i = 0; i < info.q.size(); ++i) WriteLe<int32_t>(payload.data() + 4 * i, info.q[i]);
  return payload;
}

TemplateIds ReadIds(const std::vector<uint8_t>& payload) {
  const uint8_t* p = TcPayload(payload, kIdsSize).data();
  return {ReadLe<uint16_t>(p), ReadLe<uint16_t>(p + 2)};
}

uint8_t ReadImageFingerCode(const std::vector<uint8_t>& payload) {
  return TcPayload(payload, kImageSize)[0];
}

ImageInfo ReadImageRecords(const std::vector<uint8_t>& image, const std::vector<uint8_t>* extra) {
  const uint8_t* p = TcPayload(image, kImageSize).data();
  ImageInfo info;
  ReadFloats(p + 1, info.parameters.data(), 4);
  info.p1 = CheckedQuality(ReadLe<float>(p + 17));
  info.p2 = ReadLe<float>(p + 21);
  if (extra) {
    const uint8_t* q = TcPayload(*extra, kImageExtraSize).data();
    for (size_t i = 0; i < info.q.size(); ++i) info.q[i] = ReadLe<int32_t>(q + 4 * i);
    // full is set only when a companion record was given, so WriteTcPart writes tag 3 again only
    // for such impressions.
    info.full = true;
  }
  return info;
}

bool IsImageQuality(float p1) { return p1 >= kLowestQuality && p1 <= kHighestQuality; }

void CheckImageQualities(const std::vector<std::vector<uint8_t>>& images) {
  for (const std::vector<uint8_t>& image : images)
    if (image.size() >= kImageSize) CheckedQuality(ReadLe<float>(image.data() + 17));
}

Version1Ids ReadVersion1Ids(const std::vector<uint8_t>& payload) {
  const uint8_t* p = TcPayload(payload, kVersion1IdsSize).data();
  return {{ReadLe<uint16_t>(p), ReadLe<uint16_t>(p + 2)}, p[4]};
}

ImageInfo ReadVersion1ImageInfo(const std::vector<uint8_t>& payload) {
  const uint8_t* p = TcPayload(payload, kVersion1ImageSize).data();
  ImageInfo info;
  // The version 1 quality is a whole byte, so the values 101..255 are refused.
  info.p1 = CheckedQuality(float(p[0]));
  info.p2 = float(ReadLe<int16_t>(p + 1));
  ReadFloats(p + 3, info.parameters.data(), 4);
  return info;
}

void WriteTcPart(base::OutputStream& stream, const TemplateIds& ids,
                 const std::vector<ImpressionImage>& impressions) {
  TcWriter tc(stream);
  tc.Record(sf::kTagIds, IdsPayload(ids));
  for (const ImpressionImage& impression : impressions) {
    // An impression without image info writes no records at all, not even its finger code.
    if (!impression.info) continue;
    const ImageInfo info = ReadImageInfo(*impression.info);
    tc.Record(sf::kTagImage, ImagePayload(impression.fingerCode, info));
    // The companion follows its tag-2 record at once, so the n-th tag-3 record belongs to the n-th
    // tag-2 record, as the readers pair them.
    if (info.full) tc.Record(sf::kTagImageExtra, ImageExtraPayload(info));
  }
  tc.End();
}

}  // namespace vela::math
