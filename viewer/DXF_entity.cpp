/*
 * Gives every drawing entity its shared state: colour and colour index, an optional object
 * coordinate system built from the extrusion, and the groups of a read record that the model does
 * not use. WriteToDxf drives writing in a fixed order. WriteGroups (by default WriteRecordStart)
 * writes the entity's own groups, WriteKept appends what KeepGroups kept, and WriteFollowing adds
 * later records. KeepGroups filters a record through the virtual OwnsGroup. Free helpers build and
 * walk the "code\r\nvalue\r\n" pair strings, derive the arbitrary axes and format reals.
 */
#include "DXF_entity.h"

#include "DXF_codepage.h"
#include "DXF_groups.h"
#include "DXF_numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace pv::viewer {

using namespace DXF_Utils;

namespace {

// When both |x| and |y| of an extrusion are below this bound, ArbitraryAxes treats it as near the
// world Z axis and crosses it with world Y instead of world Z.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

}  // namespace

// Strings 1 to 4, reals 10 to 59, integers 61 to 79 and the extrusion. Left out: handles (5),
// linetype and text style names (6, 7), linetype scale (48) and visibility (60) of later
// releases, subclass markers, owners, lineweights, true colours and extended data.
bool IsKeptCode(int code) {
  if (code >= 1 && code <= 4) return true;
  if (code >= 10 && code <= 59) return code != 48;
  if (code >= 61 && code <= 79) return true;
  // 210 to 239 keeps the extrusion's coordinates with the rest of that range; entities that own
  // the extrusion drop 210, 220 and 230 again through OwnsGroup.
  return code >= 210 && code <= 239;
}

void AppendPair(std::string& pairs, int code, std::string_view value) {
  pairs += std::to_string(code);
  pairs += "\r\n";
  // Only strings are read from "\U+XXXX"; other values keep their bytes as they stood on
  // their line, where no control character they hold ended it.
  if (IsStringGroupCode(code) && HoldsControlCharacter(value)) {
    pairs += MarkControlCharacters(value);
  } else {
    pairs += value;
  }
  pairs += "\r\n";
}

void ArbitraryAxes(const Point3D& n, Point3D& ax, Point3D& ay) {
  if (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit) {
    ax = Normalize(CrossProduct(WCS_Y_Axis, n));
  } else {
    ax = Normalize(CrossProduct(WCS_Z_Axis, n));
  }
  // ay = n × ax completes a right-handed set with n, both axes normalized.
  ay = Normalize(CrossProduct(n, ax));
}

std::string JoinLines(std::initializer_list<std::string> lines) {
  std::string out;
  bool first = true;
  for (const auto& line : lines) {
    // The separator goes only between lines, so no CR LF trails the last line and an empty list
    // gives an empty string.
    if (!first) out += "\r\n";
    out += line;
    first = false;
  }
  return out;
}

std::string DefaultRealText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", v);  // [-]d.ddddddddddddddE[+-]dd[d]
  std::string s = buf;
  const auto e = s.find('E');
  if (e == std::string::npos) return s;  // infinities and NaN
  const char sign = s[e + 1];
  // The exponent is rebuilt with four digits whatever printf gave: 1.5 prints as
  // "1.50000000000000E+00" and becomes " 1.50000000000000E+0000", 23 characters; -0.0025 becomes
  // "-2.50000000000000E-0003".
  const int exponent = std::abs(std::atoi(s.c_str() + e + 2));
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", sign, exponent);
  std::string mantissa = s.substr(0, e);
  if (mantissa[0] != '-') mantissa.insert(mantissa.begin(), ' ');
  return mantissa + tail;
}

// The constructor and destructor keep DXF_Counters::entities equal to the number of live entities.
DXF_Entity::DXF_Entity() { ++DXF_Counters::entities; }

DXF_Entity::~DXF_Entity() { --DXF_Counters::entities; }

void DXF_Entity::SetExtrusion(const Point3D& extrusion) {
  if (!std::isfinite(extrusion.x) || !std::isfinite(extrusion.y) || !std::isfinite(extrusion.z) ||
      SamePoint(extrusion, WCS_Origin)) {
    throw std::invalid_argument("Invalid extrusion direction");
  }
  extrusion_ = extrusion;
  // The extrusion is stored before this check, so an exact Z axis still reads back from
  // Extrusion(). With ocs_ dropped, OCS() is null, ToWorld passes points through and
  // WriteRecordStart writes no 210 group.
  if (SamePoint(extrusion, WCS_Z_Axis)) {
    ocs_.reset();
    return;
  }
  Point3D ax, ay;
  ArbitraryAxes(extrusion, ax, ay);
  ocs_ = MatrixFromAxes(ax, ay, extrusion);
}

void DXF_Entity::SetBlockList(Entity_List*) {}

bool DXF_Entity::OwnsBaseGroup(int code, bool hasExtrusion) {
  if (code == 8 || code == 62) return true;
  return hasExtrusion && (code == 210 || code == 220 || code == 230);
}

bool DXF_Entity::OwnsGroup(int code) const { return OwnsBaseGroup(code, true); }

void DXF_Entity::KeepGroups(std::string_view pairs) {
  std::string kept;
  ForEachPair(pairs, [&](int code, std::string_view pair) {
    if (!OwnsGroup(code)) kept += pair;
  });
  // With nothing left, kept_ is neither created nor changed. Otherwise the pairs replace any kept
  // before, while a layer from KeepLayer stays.
  if (kept.empty()) return;
  if (!kept_) kept_ = std::make_unique<KeptGroups>();
  kept_->pairs = std::move(kept);
  kept_->pairs.shrink_to_fit();
}

void DXF_Entity::KeepLayer(std::string layer) {
  if (!kept_) kept_ = std::make_unique<KeptGroups>();
  kept_->layer = std::move(layer);
  // ownLayer makes LayerFor return this layer, even an empty one, instead of the one passed in.
  kept_->ownLayer = true;
}

void DXF_Entity::SetColorIndex(int32_t index) {
  colorIndex_ = index;
  // Taking the magnitude in long long keeps INT32_MIN from overflowing; indexes 5 and -5 pick the
  // same entry.
  const long long magnitude = std::llabs(static_cast<long long>(index));
  color_ = DXF_Colors[static_cast<size_t>(magnitude % static_cast<long long>(DXF_Colors.size()))];
}

void DXF_Entity::SetColor(TColor color) {
  color_ = color;
  colorIndex_ = 0;
  // No break: the last matching position wins.
  for (size_t i = 0; i < DXF_Colors.size(); ++i) {
    if (DXF_Colors[i] == color) colorIndex_ = static_cast<int32_t>(i);
  }
}

void DXF_Entity::Translate(const Point3D&) {}

void DXF_Entity::RoundCoords(int, double) {}

void DXF_Entity::RoundPointCoords(Point3D& p, int axisBits, double k) {
  // All three coordinates are rounded, then only the selected ones are copied back: axisBits 5
  // changes x and z and leaves y.
  const Point3D r = RoundPoint(p, k);
  if (axisBits & 1) p.x = r.x;
  if (axisBits & 2) p.y = r.y;
  if (axisBits & 4) p.z = r.z;
}

std::string DXF_Entity::DxfName() const {
  // Drops the last character and upper-cases the rest: ClassName "Line_" gives "LINE"; an empty
  // name stays empty.
  std::string name = ClassName();
  if (!name.empty()) name.pop_back();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::optional<Matrix4x4> DXF_Entity::Combined(const Matrix4x4* outer) const {
  return CombineMatrices(OCS(), outer);
}

void DXF_Entity::SelectPenColor(canvas::Canvas& canvas) const {
  if (canvas.GetPen().color != color_) canvas.SetPenColor(color_);
}

void DXF_Entity::DrawMark(const DrawContext& dc, const Point3D& p, const Matrix4x4* matrix) const {
  // A small X of two diagonals, from 2 pixels before to 3 after the mapped point on each axis.
  const canvas::TPoint s = dc.Map(p, matrix);
  dc.canvas.MoveTo(s.x - 2, s.y - 2);
  dc.canvas.LineTo(s.x + 3, s.y + 3);
  dc.canvas.MoveTo(s.x - 2, s.y + 2);
  dc.canvas.LineTo(s.x + 3, s.y - 3);
}

std::string DXF_Entity::OcsLine() const { return ocs_ ? "OCS Axis " + PointToText(extrusion_) : "WCS"; }

void DXF_Entity::WritePair(std::ostream& out, int code, std::string_view value) { WriteDxfPair(out, code, value); }

void DXF_Entity::WriteInt(std::ostream& out, int code, long long value) {
  WritePair(out, code, std::to_string(value));
}

void DXF_Entity::WriteFloat(std::ostream& out, int code, double value) {
  WritePair(out, code, DxfRealText(value));  // every digit needed to read back the same double
}

void DXF_Entity::WriteAngle(std::ostream& out, int code, double radians, double (*toRadians)(double degrees)) {
  WritePair(out, code, DxfAngleText(radians, toRadians));
}

void DXF_Entity::WritePoint(std::ostream& out, int code, const Point3D& p) const {
  WriteFloat(out, code, p.x);
  // Coordinates go under code, code + 10 and code + 20: 210 gives 210, 220 and 230.
  WriteFloat(out, code + 10, p.y);
  WriteFloat(out, code + 20, p.z);
}

void DXF_Entity::WriteKept(std::ostream& out) const {
  if (kept_) out << kept_->pairs;
}

void DXF_Entity::WriteRecordStart(std::ostream& out, std::string_view layerName) const {
  WritePair(out, 0, DxfName());
  WritePair(out, 8, LayerFor(layerName));
  WriteInt(out, 62, colorIndex_);
  if (ocs_) WritePoint(out, 210, extrusion_);
}

void DXF_Entity::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
}

void DXF_Entity::WriteToDxf(std::ostream& out, std::string_view layerName) const {
  WriteGroups(out, layerName);
  WriteKept(out);
  // The following records go under the entity's own kept layer when it has one, not the layer
  // passed in.
  WriteFollowing(out, LayerFor(layerName));
}

}  // namespace pv::viewer
