/*
 * Builds a single template from a stored form and saves it back. Create_Template reads the data
 * part, derives the minutiae and direction field views from its features, then takes the ids,
 * finger code and image info from a TC part of version 1 or 2; with any other version these keep
 * their defaults. Save writes the data part followed by a TC part that describes one impression.
 */
#include "engine/objects/TemplateImpl.h"

#include "base/streams/SaveToStream.h"
#include "engine/objects/BlockChecks.h"
#include "engine/objects/EngineAdapter.h"
#include "engine/objects/SavedForm.h"
#include "engine/objects/Views.h"

namespace vela::math {

using base::smart_ptr;
namespace sf = saved_form;

Template::~Template() = default;

namespace {

struct TcValues {
  TemplateIds ids;
  int32_t fingerCode = 0;
  smart_ptr<ImageInfoView> imageInfo;
};

// Version 1 carries the finger code with the ids and stamps it into the block.
TcValues ApplyVersion1(const TcPart& tc, std::vector<uint8_t>& data) {
  TcValues values;
  // Without an ids record the finger code stays 0, and 0 is still passed to CheckBiometricData.
  const auto& ids = tc.Records(sf::kTagIds);
  if (!ids.empty()) {
    const Version1Ids read = ReadVersion1Ids(ids.front());
    values.ids = read.ids;
    values.fingerCode = read.fingerCode;
  }
  CheckBiometricData(data, values.fingerCode);
  // The stamped code is data from the stream like any other.
  ValidateStoredBlock(data);
  const auto& images = tc.Records(sf::kTagImage);
  if (!images.empty())
    values.imageInfo = new ImageInfoViewImpl(ReadVersion1ImageInfo(images.front()));
  return values;
}

TcValues ApplyVersion2(const TcPart& tc) {
  TcValues values;
  const auto& ids = tc.Records(sf::kTagIds);
  if (!ids.empty()) values.ids = ReadIds(ids.front());
  const auto& images = tc.Records(sf::kTagImage);
  const auto& extras = tc.Records(sf::kTagImageExtra);
  // Every tag-2 record is checked, not just the first, so a bad quality in any of them throws.
  CheckImageQualities(images);
  // When tag-3 records exist but do not pair one-to-one with tag-2 records, the ids are kept while
  // the finger code and image info stay unset.
  if (!extras.empty() && extras.size() != images.size()) return values;
  if (images.empty()) return values;
  // In version 2 the finger code comes from the first image record, not from the ids.
  values.fingerCode = ReadImageFingerCode(images.front());
  values.imageInfo = new ImageInfoViewImpl(
      ReadImageRecords(images.front(), extras.empty() ? nullptr : &extras.front()));
  return values;
}

}  // namespace

TemplateImpl::TemplateImpl(TemplateIds ids, int32_t fingerCode, std::vector<uint8_t> data,
                           smart_ptr<MinutiaeView> minutiae,
                           smart_ptr<DirectionFieldView> directionField,
                           smart_ptr<ImageInfoView> imageInfo)
    : ids(ids),
      fingerCode(fingerCode),
      data(std::move(data)),
      minutiae(std::move(minutiae)),
      directionField(std::move(directionField)),
      imageInfo(std::move(imageInfo)) {}

TemplateImpl::~TemplateImpl() = default;

void TemplateImpl::Save(smart_ptr<base::OutputStream> stream) {
  base::SaveToStream(*stream, [&](base::OutputStream& out) {
    WriteDataPart(out, data);
    // One impression with the stored finger code; an empty imageInfo leaves the TC part with only
    // the ids and the end mark.
    WriteTcPart(out, ids, {{fingerCode, imageInfo}});
  });
}

smart_ptr<ImageInfoView> TemplateImpl::GetImageInfo() const { return RequireView(imageInfo); }
smart_ptr<MinutiaeView> TemplateImpl::GetMinutiae() const { return RequireView(minutiae); }
smart_ptr<DirectionFieldView> TemplateImpl::GetDirectionField() const {
  return RequireView(directionField);
}

smart_ptr<Template> Create_Template(smart_ptr<base::InputStream> stream) {
  SavedForm form = ReadSavedForm(*stream);
  const std::vector<uint8_t> features = GetTemplateFeatures(form.data);
  smart_ptr<MinutiaeView> minutiae = BuildMinutiaeView(features);
  smart_ptr<DirectionFieldView> directionField = BuildDirectionFieldView(features);
  TcValues values;
  // Version 1 may rewrite form.data, so it runs before the block is moved into the template; the
  // views were already built from the block as it was read.
  if (form.tc.version == 1) values = ApplyVersion1(form.tc, form.data);
  if (form.tc.version == 2) values = ApplyVersion2(form.tc);
  return smart_ptr<Template>(new TemplateImpl(values.ids, values.fingerCode, std::move(form.data),
                                              minutiae, directionField, values.imageInfo));
}

}  // namespace vela::math
