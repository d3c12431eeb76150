/*
 * Holds a multi-finger template: its biometric data block and a finger record list that
 * Create_XTemplate builds from the TC part. Version 1 must yield its one finger or the stream is
 * refused, while in version 2 faults other than a bad quality or an unreadable ids record only
 * leave the template without fingers. Save writes the data part, then a TC part that lists every
 * impression of every finger. Merge and RemoveFinger replace both the block and the list and reset
 * the cached mean quality.
 */
#include "engine/objects/XTemplateImpl.h"

#include <algorithm>
#include <exception>

#include "base/streams/SaveToStream.h"
#include "engine/objects/BlockChecks.h"
#include "engine/objects/EngineAdapter.h"
#include "engine/objects/FingerRecords.h"
#include "engine/objects/SavedForm.h"

namespace vela::math {

using base::smart_ptr;
namespace sf = saved_form;

XTemplate::~XTemplate() = default;

namespace {

smart_ptr<ImpressionRecordView> MakeImpression(smart_ptr<ImageInfoView> info,
                                               smart_ptr<MinutiaeView> minutiae,
                                               smart_ptr<DirectionFieldView> directionField) {
  return smart_ptr<ImpressionRecordView>(
      new ImpressionRecordViewImpl(std::move(info), std::move(minutiae), std::move(directionField)));
}

smart_ptr<FingerRecordList> Version1Fingers(const SavedForm& form, TemplateIds& ids) {
  const auto& idRecords = form.tc.Records(sf::kTagIds);
  const auto& images = form.tc.Records(sf::kTagImage);
  // Both an ids record and an image record are needed; without either the list is empty, which
  // Create_XTemplate refuses.
  if (idRecords.empty() || images.empty()) return {};
  const Version1Ids read = ReadVersion1Ids(idRecords.front());
  smart_ptr<ImageInfoView> info(new ImageInfoViewImpl(ReadVersion1ImageInfo(images.front())));
  const std::vector<uint8_t> features = GetTemplateFeatures(form.data);
  FingerRecordsBuilder builder;
  builder.Add(read.fingerCode, MakeImpression(info, BuildMinutiaeView(features),
                                              BuildDirectionFieldView(features)));
  // The caller's ids are set only after the finger has been added.
  ids = read.ids;
  return builder.Finish();
}

smart_ptr<FingerRecordList> Version2Fingers(const SavedForm& form) {
  const auto& images = form.tc.Records(sf::kTagImage);
  const auto& extras = form.tc.Records(sf::kTagImageExtra);
  // Mismatched tag-3 and tag-2 counts give no fingers at all.
  if (!extras.empty() && extras.size() != images.size()) return {};
  const std::vector<uint8_t> features = GetTemplateFeatures(form.data);
  smart_ptr<MinutiaeView> minutiae = BuildMinutiaeView(features);
  smart_ptr<DirectionFieldView> directionField = BuildDirectionFieldView(features);
  FingerRecordsBuilder builder;
  if (images.empty()) {
    // With no image records the template still gets one finger, code 0, whose impression has the
    // block's views but no image info.
    builder.Add(0, MakeImpression({}, minutiae, directionField));
    return builder.Finish();
  }
  for (size_t i = 0; i < images.size(); ++i) {
    smart_ptr<ImageInfoView> info(
        new ImageInfoViewImpl(ReadImageRecords(images[i], extras.empty() ? nullptr : &extras[i])));
    // Only the first impression carries the views of the block.
    builder.Add(ReadImageFingerCode(images[i]),
                i == 0 ? MakeImpression(info, minutiae, directionField)
                       : MakeImpression(info, {}, {}));
  }
  return builder.Finish();
}

// Runs a builder whose failure only means the template has no finger records.
template <class Build>
smart_ptr<FingerRecordList> FingersOrNone(Build build) {
  // Only exceptions derived from std::exception become an empty list; any other exception passes
  // through.
  try {
    return build();
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<ImpressionImage> ImpressionImages(const smart_ptr<FingerRecordList>& fingers) {
  std::vector<ImpressionImage> images;
  for (const smart_ptr<FingerRecord>& finger : FingerRecordsOf(fingers)) {
    const smart_ptr<ImpressionRecordList> impressions = finger->GetImpressions();
    // A finger without an impression list contributes nothing.
    const int32_t count = impressions ? impressions->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
      smart_ptr<ImageInfoView> info;
      try {
        info = impressions->GetByIndex(i)->GetImageInfo();
      } catch (const base::exceptions::not_supported&) {
      }
      images.push_back({finger->GetFingerCode(), info});
    }
  }
  return images;
}

std::vector<uint8_t> DataPartBytes(XTemplate& source) {
  smart_ptr<base::MemoryStream> stream = Create_MemoryStream(nullptr, 0);
  // The bytes are the block as WriteDataPart writes it, so a single-finger block arrives in
  // container form.
  source.SaveData(stream);
  // Rewinds after writing so that the whole stream is read back.
  stream->Seek(0, base::SeekOrigin::Begin);
  std::vector<uint8_t> bytes(size_t(stream->Size()));
  if (!bytes.empty()) stream->Read(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

}  // namespace

XTemplateImpl::XTemplateImpl(TemplateIds ids, std::vector<uint8_t> data,
                             smart_ptr<FingerRecordList> fingers)
    : ids(ids), data(std::move(data)), fingers(std::move(fingers)) {}

XTemplateImpl::~XTemplateImpl() = default;

void XTemplateImpl::Save(smart_ptr<base::OutputStream> stream) {
  base::SaveToStream(*stream, [&](base::OutputStream& out) {
    WriteDataPart(out, data);
    WriteTcPart(out, ids, ImpressionImages(fingers));
  });
}

void XTemplateImpl::SaveData(smart_ptr<base::OutputStream> stream) {
  base::SaveToStream(*stream, [&](base::OutputStream& out) { WriteDataPart(out, data); });
}

float XTemplateImpl::GetMeanQuality() {
  // The cached value holds until Merge or RemoveFinger clears meanValid.
  if (meanValid) return meanQuality;
  const std::vector<smart_ptr<FingerRecord>> records = FingerRecordsOf(fingers);
  if (records.empty()) throw base::exceptions::not_supported();
  float sum = 0;
  // A plain mean of the per-finger means, whatever each finger's impression count: finger means of
  // 60 and 80 give 70.
  for (const smart_ptr<FingerRecord>& record : records) sum += record->GetMeanQuality();
  meanQuality = sum / float(records.size());
  meanValid = true;
  return meanQuality;
}

void XTemplateImpl::Merge(smart_ptr<XTemplate> other) {
  // The data is combined before anything is assigned, so a throw here leaves the template
  // unchanged.
  std::vector<uint8_t> merged = CombineBiometricData(data, DataPartBytes(*other));
  // The other template's fingers come first; ours follow unless it has them.
  std::vector<smart_ptr<FingerRecord>> records = FingerRecordsOf(other->GetFingers());
  const size_t fromOther = records.size();
  for (const smart_ptr<FingerRecord>& mine : FingerRecordsOf(fingers)) {
    const int32_t code = mine->GetFingerCode();
    // Only the other template's records are searched, so two of ours with the same code both stay.
    // Theirs 1, 2 and ours 2, 3 give 1, their 2, then our 3.
    const bool taken = std::any_of(records.begin(), records.begin() + std::ptrdiff_t(fromOther),
                                   [code](const smart_ptr<FingerRecord>& theirs) {
                                     return theirs->GetFingerCode() == code;
                                   });
    if (!taken) records.push_back(mine);
  }
  data = std::move(merged);
  fingers = new FingerRecordListImpl(std::move(records));
  meanValid = false;
}

void XTemplateImpl::RemoveFinger(int32_t fingerCode) {
  // Records with this code are dropped; a code that is not present leaves the list as it was.
  std::vector<uint8_t> reduced = CombineBiometricData(data, fingerCode);
  std::vector<smart_ptr<FingerRecord>> records;
  for (const smart_ptr<FingerRecord>& record : FingerRecordsOf(fingers))
    if (record->GetFingerCode() != fingerCode) records.push_back(record);
  data = std::move(reduced);
  fingers = new FingerRecordListImpl(std::move(records));
  meanValid = false;
}

}  // namespace vela::math

using vela::base::smart_ptr;
using vela::math::XTemplate;

smart_ptr<XTemplate> Create_XTemplate(smart_ptr<vela::base::InputStream> stream) {
  using namespace vela::math;
  SavedForm form = ReadSavedForm(*stream);
  TemplateIds ids;
  smart_ptr<FingerRecordList> fingers;
  if (form.tc.version == 1) {
    fingers = FingersOrNone([&] { return Version1Fingers(form, ids); });
    // Version 1 without both records, or with a builder that fails, is refused outright.
    if (!fingers) throw vela::base::exceptions::invalid_argument();
    // The block is checked with the finger code taken from the ids record, then validated.
    CheckBiometricData(form.data, fingers->GetByIndex(0)->GetFingerCode());
    ValidateStoredBlock(form.data);
  } else if (form.tc.version == 2) {
    const auto& idRecords = form.tc.Records(saved_form::kTagIds);
    // The ids are read outside FingersOrNone, so a short ids record refuses the whole template.
    if (!idRecords.empty()) ids = ReadIds(idRecords.front());
    // A damaged quality refuses the template; other faults only cost it its fingers.
    CheckImageQualities(form.tc.Records(saved_form::kTagImage));
    fingers = FingersOrNone([&] { return Version2Fingers(form); });
  } else {
    // Any TC version other than 1 or 2 is refused.
    throw vela::base::exceptions::invalid_argument();
  }
  return smart_ptr<XTemplate>(new XTemplateImpl(ids, std::move(form.data), fingers));
}
