/*
 * Reads and writes the stored form of a template: a data part, held in memory as a biometric data
 * block, optionally followed by a TC part of tagged records. On reading, a stream that opens with
 * "VELA" is a container of impression records, which LoadTemplateList rebuilds into a block;
 * anything else is a raw block taken as it is. WriteDataPart turns single-finger blocks back into
 * that container and writes other blocks raw, and every path validates the block. The TC part is a
 * "TC" magic and version, then records with 4-byte heads, then an end mark that TcWriter must
 * write last.
 */
#include "engine/objects/SavedForm.h"

#include <cstring>

#include "engine/records/BiometricData.h"
#include "base/ByteOrder.h"
#include "base/streams/BytesLeft.h"
#include "engine/records/ImpressionRecord.h"
#include "engine/objects/BlockChecks.h"
#include "engine/objects/EngineAdapter.h"
#include "engine/objects/LegacyRecord.h"
#include "vela/base.h"

namespace vela::math {

using base::InputStream;
using base::OutputStream;
using base::SeekOrigin;
using base::exceptions::invalid_argument;
namespace sf = saved_form;

namespace {

constexpr size_t kRecordBodySize = engine::impression::kSize - 8;  // 664
constexpr size_t kMaxContainerRecords = 10;
constexpr uint8_t kEndMark = 0xFF;

// Reads count bytes into a fresh buffer; a zero count skips the stream call.
std::vector<uint8_t> ReadBytes(InputStream& stream, size_t count) {
  std::vector<uint8_t> bytes(count);
  if (count > 0) stream.Read(bytes.data(), int32_t(count));
  return bytes;
}

// Returns the next count bytes and seeks back to where it started, so a loader can read the same
// header again from the same position.
std::vector<uint8_t> PeekBytes(InputStream& stream, size_t count) {
  const int32_t position = stream.Tell();
  std::vector<uint8_t> bytes = ReadBytes(stream, count);
  stream.Seek(position, SeekOrigin::Begin);
  return bytes;
}

void WriteU16(OutputStream& stream, uint16_t value) {
  uint8_t bytes[2];
  WriteLe<uint16_t>(bytes, value);
  stream.Write(bytes, 2);
}

void WriteU32(OutputStream& stream, uint32_t value) {
  uint8_t bytes[4];
  WriteLe<uint32_t>(bytes, value);
  stream.Write(bytes, 4);
}

}  // namespace

// A tag with no records counts as zero.
size_t TcPart::Count(uint8_t tag) const { return Records(tag).size(); }

const std::vector<std::vector<uint8_t>>& TcPart::Records(uint8_t tag) const {
  // Absent tags get this shared empty list, so callers receive a reference and the map gains no
  // entry.
  static const std::vector<std::vector<uint8_t>> kNone;
  const auto found = records.find(tag);
  return found == records.end() ? kNone : found->second;
}

SavedForm ReadSavedForm(InputStream& stream) {
  SavedForm form;
  // The header is peeked rather than read, so either loader starts at the first byte of the data
  // part.
  const std::vector<uint8_t> head = PeekBytes(stream, sf::kContainerHeaderSize);
  if (std::memcmp(head.data(), "VELA", 4) == 0)
    form.data = LoadTemplateList(stream);
  else
    form.data = LoadRawData(stream);
  // Four bytes or more after the data are a TC part. A stream that cannot
  // tell its size is read on for one, unless it cannot tell its position
  // either (a pipe): that one is taken to end with the data.
  const int32_t left = base::BytesLeft(stream);
  if (left > 3 || (left < 0 && stream.Tell() >= 0)) form.tc = ReadTcRecords(stream);
  return form;
}

std::vector<uint8_t> LoadTemplateList(InputStream& stream) {
  const std::vector<uint8_t> header = ReadBytes(stream, sf::kContainerHeaderSize);
  // Bytes 24..27 choose the record layout: "VMRQ" marks legacy records, which are unpacked, and
  // anything else means the plain records that WriteTemplateContainer writes.
  const bool legacy = std::memcmp(header.data() + 24, "VMRQ", 4) == 0;
  const size_t recordSize = legacy ? sf::kLegacyRecordSize : sf::kContainerRecordSize;
  const uint32_t bodySize = ReadLe<uint32_t>(header.data() + 20);
  // Integer division drops a partial trailing record: a body of two records plus five bytes gives
  // a count of 2.
  const size_t count = bodySize / recordSize;
  if (count < 1 || count > kMaxContainerRecords) throw invalid_argument();
  // count is at most 10, so this product cannot overflow.
  const int32_t remaining = base::BytesLeft(stream);
  if (remaining >= 0 && count * recordSize > size_t(remaining))
    throw base::exceptions::out_of_range();

  // The rebuilt block is a header with the total size at offset 0 and the single-finger data id at
  // offset 4, then count fixed-size impressions, each with its own size and the plain kind in its
  // first 8 bytes and the body after them.
  const size_t total = engine::biometric_data::kHeaderSize + count * engine::impression::kSize;
  std::vector<uint8_t> block(total, 0);
  WriteLe<int32_t>(block.data(), int32_t(total));
  WriteLe<int32_t>(block.data() + 4, kSingleFingerDataId);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* record = block.data() + engine::biometric_data::kHeaderSize + i * engine::impression::kSize;
    WriteLe<int32_t>(record, int32_t(engine::impression::kSize));
    WriteLe<int32_t>(record + 4, engine::impression::kPlain);
    const std::vector<uint8_t> bytes = ReadBytes(stream, recordSize);
    // Plain container records carry a 2-byte word before the body, so the copy starts at offset 2.
    if (legacy)
      UnpackLegacyRecord(bytes, std::span<uint8_t>(record + 8, kRecordBodySize));
    else
      std::memcpy(record + 8, bytes.data() + 2, kRecordBodySize);
  }
  // The rebuilt block is checked like a raw one, so a container cannot bring in a block that the
  // raw path would refuse.
  ValidateStoredBlock(block);
  return block;
}

std::vector<uint8_t> LoadRawData(InputStream& stream) {
  // The size word is only peeked and the block is read whole, so the block keeps its own size word
  // as its first four bytes, as WriteDataPart later requires.
  const std::vector<uint8_t> sizeWord = PeekBytes(stream, 4);
  const uint32_t size = ReadLe<uint32_t>(sizeWord.data());
  if (size > uint32_t(sf::kMaxRawBlockSize)) throw invalid_argument();
  const int32_t remaining = base::BytesLeft(stream);
  if (remaining >= 0 && size > uint32_t(remaining)) throw base::exceptions::out_of_range();
  std::vector<uint8_t> block = ReadBytes(stream, size);
  ValidateStoredBlock(block);
  return block;
}

TcPart ReadTcRecords(InputStream& stream) {
  TcPart part;
  const std::vector<uint8_t> header = ReadBytes(stream, 4);
  // The version sits in bytes 2..3 after the "TC" magic; a version above kTcVersion is refused.
  part.version = ReadLe<uint16_t>(header.data() + 2);
  if (header[0] != 'T' || header[1] != 'C' || part.version > sf::kTcVersion)
    throw invalid_argument();
  for (;;) {
    const std::vector<uint8_t> head = ReadBytes(stream, 4);
    // A head whose first byte is 0xFF ends the part; End writes the mark as a 32-bit value, FF 00
    // 00 00, which fills exactly one 4-byte head.
    if (head[0] == kEndMark) break;
    const uint16_t length = ReadLe<uint16_t>(head.data() + 2);
    // Records are grouped by the tag in byte 1 and kept in stream order, so records of one tag can
    // be paired by index.
    part.records[head[1]].push_back(ReadBytes(stream, length));
  }
  return part;
}

std::span<const uint8_t> TcPayload(const std::vector<uint8_t>& payload, size_t size) {
  // A payload longer than size is accepted; only its first size bytes are exposed.
  if (payload.size() < size) throw invalid_argument();
  return std::span<const uint8_t>(payload.data(), size);
}

// The first four bytes must hold the block's own length as a non-negative int32: a 700-byte block
// must start with 700.
void WriteDataPart(OutputStream& stream, std::span<const uint8_t> block) {
  if (block.size() < 4 || ReadLe<int32_t>(block.data()) < 0 ||
      size_t(ReadLe<int32_t>(block.data())) != block.size())
    throw invalid_argument();
  // Never write what the reader would refuse, such as a block left without
  // a finger once its only finger was removed.
  ValidateStoredBlock(block);
  // Single-finger blocks go out as the container that LoadTemplateList reads back, and other
  // blocks as the raw bytes that LoadRawData takes.
  if (BlockDataId(block) == kSingleFingerDataId)
    WriteTemplateContainer(stream, block);
  else
    stream.Write(block.data(), int32_t(block.size()));
}

void WriteTemplateContainer(OutputStream& stream, std::span<const uint8_t> block) {
  const size_t count = (block.size() - engine::biometric_data::kHeaderSize) / engine::impression::kSize;
  const size_t bodySize = count * sf::kContainerRecordSize;
  std::vector<uint8_t> out(sf::kContainerHeaderSize + bodySize, 0);
  std::memcpy(out.data(), "VELA", 4);
  WriteLe<uint32_t>(out.data() + 4, sf::kContainerVersion);
  // Offset 8 holds 0 for exactly one record and 1 otherwise; offsets 12, 16 and 20 hold the total,
  // header and body sizes.
  WriteLe<uint32_t>(out.data() + 8, count != 1 ? 1 : 0);
  WriteLe<uint32_t>(out.data() + 12, uint32_t(sf::kContainerHeaderSize + bodySize));
  WriteLe<uint32_t>(out.data() + 16, uint32_t(sf::kContainerHeaderSize));
  WriteLe<uint32_t>(out.data() + 20, uint32_t(bodySize));
  // "PGMI" is not the legacy marker, so the reader takes these records in the plain layout.
  std::memcpy(out.data() + 24, "PGMI", 4);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* record = out.data() + sf::kContainerHeaderSize + i * sf::kContainerRecordSize;
    // Each record is the word 1 followed by the impression body without its 8-byte size and kind
    // prefix.
    WriteLe<uint16_t>(record, 1);
    std::memcpy(record + 2,
                block.data() + engine::biometric_data::kHeaderSize + i * engine::impression::kSize + 8,
                kRecordBodySize);
  }
  stream.Write(out.data(), int32_t(out.size()));
}

// The magic and version are written as soon as the writer is made, so records can follow at once.
TcWriter::TcWriter(OutputStream& stream) : stream(stream) {
  const uint8_t magic[2] = {'T', 'C'};
  stream.Write(magic, 2);
  WriteU16(stream, sf::kTcVersion);
}

// The head is a zero byte, which can never be taken for the 0xFF end mark, then the tag, then a
// 16-bit little-endian length.
void TcWriter::Record(uint8_t tag, std::span<const uint8_t> payload) {
  const uint8_t head[2] = {0, tag};
  stream.Write(head, 2);
  WriteU16(stream, uint16_t(payload.size()));
  stream.Write(payload.data(), int32_t(payload.size()));
}

// Must follow the last record, since ReadTcRecords reads heads until it meets this mark.
void TcWriter::End() { WriteU32(stream, kEndMark); }

}  // namespace vela::math
