/*
 * Draws, measures, edits and writes the entities anchored at one point: a point, text and its
 * attribute forms, a line from its start, and a circle and an arc about their centre. Each
 * subclass calls its parent's WriteGroups, OwnsGroup and Details first and then adds its own
 * fields, so group output and group ownership build up along the class chain. Drawing takes the
 * optional matrix Combined builds from the outer one, maps points with the DrawContext, and maps
 * points already placed with no matrix. GrowExtents widens a box in world coordinates, and
 * GrowInsertedExtents widens it through an outer insertion matrix. Distance, ClosestPoint,
 * GrowQueryBox and MovePoint serve hit tests and point edits.
 */
#include "DXF_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "DXF_numbers.h"

namespace pv::viewer {

using namespace DXF_Utils;
using canvas::TPoint;

namespace {

// Multiplying radians by this gives degrees, and dividing degrees by it gives radians, as the
// quadrant walk and the arc sweep both do.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Degrees with the noise of a radian round trip removed, so 350 stays 350.
double ToDegrees(double radians) {
  const double degrees = radians * kDegrees;
  const double whole = std::round(degrees);
  // For example, 350 degrees taken to radians and back can come out a hair under 350. Being within
  // 1e-9 of the whole number, it snaps to 350, so ReduceDegrees and the quadrant walk see exact
  // multiples of 90.
  return std::fabs(degrees - whole) < 1e-9 ? whole : degrees;
}

// Maps any finite angle in degrees into [0, 360); for example, -30 becomes -30 + 360 = 330.
double ReduceDegrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  // A tiny negative remainder plus 360 can round to exactly 360.0, which is folded back to 0 to
  // keep the result below 360.
  return r >= 360.0 ? 0.0 : r;
}

// The counter-clockwise sweep of an angle difference in degrees, above 0 and at most 360 (ends
// that meet make a whole turn).
double Sweep(double degrees) {
  // For example, from 80 to 10 degrees the difference is -70, giving a sweep of 290. A difference
  // of 0 or 720 gives 360.
  const double r = ReduceDegrees(degrees);
  return r == 0.0 ? 360.0 : r;
}

// The ends, then every quadrant point (0, 90, 180, 270 degrees) the arc passes on its way
// counter-clockwise from start to end. The walk follows the sweep, not the quadrants of the
// ends: an arc from 80 to 10 degrees passes all four, and ends that meet make a whole turn.
void GrowArcExtents(const Point3D& centre, double radius, double startAngle, double endAngle, Point3D& max,
                    Point3D& min) {
  // Each point passes the box's own z back in, so an arc widens only the x and y bounds.
  auto widen = [&](double radians) {
    const double x = centre.x + radius * std::cos(radians);
    const double y = centre.y + radius * std::sin(radians);
    MaxPoint(max, {x, y, max.z});
    MinPoint(min, {x, y, min.z});
  };
  widen(startAngle);
  widen(endAngle);
  const double startDegrees = ToDegrees(startAngle);
  const double endDegrees = ToDegrees(endAngle);
  // With a non-finite angle only the two ends are added; an infinite upper bound would keep the
  // quadrant loop below from ending.
  if (!std::isfinite(startDegrees) || !std::isfinite(endDegrees)) return;
  const double from = ReduceDegrees(startDegrees);
  const double to = from + Sweep(endDegrees - startDegrees);
  // Starts at the first multiple of 90 above from. For 80 to 10 degrees: from 80, to 370, visiting
  // 90, 180, 270 and 360 (the 0-degree point). A start exactly at 90 begins at 180, because the
  // start end is already in.
  for (double quadrant = std::floor(from / 90.0) * 90.0 + 90.0; quadrant < to; quadrant += 90.0) {
    widen(quadrant / kDegrees);
  }
}

void GrowByPoint(const Point3D& p, Point3D& max, Point3D& min) {
  MaxPoint(max, p);
  MinPoint(min, p);
}

// The arc of a circle (in its own plane, z at the centre's) from start over sweep radians,
// placed by a matrix: in general an ellipse's arc, c + r·cos t·u + r·sin t·v with u and v the
// matrix's first two rows. A coordinate is at its extreme where its derivative vanishes, at
// t = atan2(v_i, u_i) and half a turn on; those the sweep passes count beside the two ends.
void GrowPlacedArcExtents(const Matrix4x4& m, const Point3D& centre, double radius, double start, double sweep,
                          Point3D& max, Point3D& min) {
  // A non-finite start or sweep adds nothing, not even the ends.
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  auto widen = [&](double t) {
    const Point3D p{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), centre.z};
    GrowByPoint(TransformPoint(m, p), max, min);
  };
  widen(start);
  widen(start + sweep);
  for (int axis = 0; axis < 3; ++axis) {
    // Coordinate axis of the placed point varies as m[0][axis]·cos t + m[1][axis]·sin t, which is
    // extreme where tan t = m[1][axis]/m[0][axis]. With the identity matrix, x gives t = 0 and pi,
    // and y gives pi/2 and 3pi/2. A zero column gives atan2(0, 0) = 0, which only adds points on
    // the arc.
    const double extreme = std::atan2(m.m[1][axis], m.m[0][axis]);
    for (const double t : {extreme, extreme + std::numbers::pi}) {
      // along is how far t lies past start within one turn, in [0, 2pi), so an extreme inside the
      // sweep is counted whatever turn t was given in. A full-circle sweep of 2pi accepts every
      // extreme.
      double along = std::fmod(t - start, kTurn);
      if (along < 0.0) along += kTurn;
      if (along <= sweep) widen(start + along);
    }
  }
}

int32_t ClampToInt(long long v) {
  // Clamping before the cast keeps a huge pixel height or escapement at the int32 limit instead of
  // wrapping its sign.
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- Point_ -----------------------------------------------------------------------------

Point_::Point_(const Point3D& extrusion, int32_t colorIndex, const Point3D& point) : point_(point) {
  SetColorIndex(colorIndex);
  SetExtrusion(extrusion);
}

Point_::Point_(int32_t colorIndex, const Point3D& point) : point_(point) { SetColorIndex(colorIndex); }

void Point_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  // MarkedPoint is virtual, so a subclass can choose which of its points gets the mark. With no
  // combined matrix, the point is mapped as stored.
  DrawMark(dc, MarkedPoint(), m ? &*m : nullptr);
}

void Point_::DrawVertices(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                          void* userData) {
  // The qualified call skips virtual dispatch, so subclasses whose Draw renders something else
  // (text, for instance) still get the point's mark from DrawVertices.
  Point_::Draw(canvas, outer, toScreen, userData);
}

void Point_::Translate(const Point3D& offset) { point_ = AddPoints(point_, offset); }

void Point_::RoundCoords(int axisBits, double k) { RoundPointCoords(point_, axisBits, k); }

void Point_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
  WritePoint(out, 10, point_);
}

bool Point_::OwnsGroup(int code) const {
  // In the DXF format, groups 10, 20 and 30 are the x, y and z of the point that WriteGroups
  // writes as group 10. OwnsBaseGroup gets true here and false from Line_.
  return OwnsBaseGroup(code, true) || code == 10 || code == 20 || code == 30;
}

std::string Point_::Details() const { return JoinLines({ClassName(), OcsLine(), PointToText(point_)}); }

void Point_::GrowExtents(Point3D& max, Point3D& min) const {
  // The box takes the world position, not the stored point_, so an entity with its own coordinate
  // system is measured where it is drawn.
  const Point3D p = WorldPoint();
  MaxPoint(max, p);
  MinPoint(min, p);
}

void Point_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  // The insertion matrix is combined with the entity's own before the stored point is transformed.
  GrowByPoint(TransformPoint(*Combined(&outer), point_), max, min);
}

// This is a squared planar distance, the same measure Line_::Distance returns, so the two can be
// compared.
double Point_::Distance(const Point3D& p) const { return SqrDistance2D(p, WorldPoint()); }

void Point_::GrowQueryBox(Point3D& max, Point3D& min) const {
  const Point3D p = WorldPoint();
  MaxPoint(max, p);
  MinPoint(min, p);
}

// A point has only one place to snap to, so the query point is not used.
Point3D Point_::ClosestPoint(const Point3D&) const { return WorldPoint(); }

bool Point_::MovePoint(const Point3D& oldPoint, const Point3D& newPoint) {
  // The move applies only when oldPoint matches the world position. PointFromWorld then converts
  // newPoint back into the entity's own coordinates; when it yields nothing, point_ is kept and
  // false is returned.
  if (!SamePoint(WorldPoint(), oldPoint)) return false;
  const auto moved = PointFromWorld(newPoint);
  if (!moved) return false;
  point_ = *moved;
  return true;
}

// ---- Text_ ------------------------------------------------------------------------------

Text_::Text_(const Point3D& extrusion, int32_t alignment, int32_t colorIndex, double height, std::string text,
             const Point3D& alignmentPoint, const Point3D& insertionPoint)
    : Point_(extrusion, colorIndex, insertionPoint),
      height_(height),
      text_(std::move(text)),
      alignmentPoint_(SamePoint(alignmentPoint, WCS_Origin) ? insertionPoint : alignmentPoint),
      alignment_(alignment),
      alignmentAtOrigin_(SamePoint(alignmentPoint, WCS_Origin)) {}

void Text_::DrawText(const DrawContext& dc) const {
  canvas::Canvas& canvas = dc.canvas;
  SelectPenColor(canvas);
  // sqrt|det| of the planar part is the linear scale. An insert scaled by 2 in x and y has det 4
  // and scale 2, so the text height doubles.
  const double scale = dc.outer ? std::sqrt(std::fabs(PlanarDeterminant(*dc.outer))) : 1.0;
  const TPoint origin = dc.Map(WCS_Origin, nullptr);
  const TPoint top = dc.Map({0.0, height_ * scale, 0.0}, nullptr);
  // The origin and the scaled height are mapped with no matrix; their screen y difference is the
  // pixel height (positive when screen y grows downward). It is computed in long long so extreme
  // coordinates cannot overflow int.
  const long long d = static_cast<long long>(origin.y) - top.y;
  // A text whose height rounds to no pixels is not drawn.
  if (d == 0) return;
  // For example, a difference of 10 pixels gives a font height of 12.
  const int32_t fontHeight = ClampToInt(d + 2);
  // The font height and colour are set only when they differ from the canvas's current ones.
  if (canvas.GetFont().height != fontHeight) canvas.SetFontHeight(fontHeight);
  if (canvas.GetFont().color != color_) canvas.SetFontColor(color_);
  const int32_t escapement =
      dc.outer ? ClampToInt(std::llround(std::atan2(dc.outer->m[0][1], dc.outer->m[0][0]) * kDegrees * 10.0)) : 0;
  if (canvas.GetFont().escapement != escapement) {
    canvas::Font font = canvas.GetFont();
    font.escapement = escapement;
    canvas.SetFont(font);
  }
  // Every alignment sets its own, so a text is placed alike whatever was drawn before it.
  // Middle (4) is centred like centre (1); aligned (3) and fit (5) start at the insertion point.
  uint32_t align = canvas::TA_BASELINE | canvas::TA_LEFT;
  const Point3D* place = &alignmentPoint_;
  switch (alignment_) {
    case 1:
    case 4: align = canvas::TA_BASELINE | canvas::TA_CENTER; break;
    case 2: align = canvas::TA_BASELINE | canvas::TA_RIGHT; break;
    case 3:
    case 5: place = &point_; break;
    default: break;
  }
  if (canvas.GetTextAlign() != align) canvas.SetTextAlign(align);
  const auto m = Combined(dc.outer);
  // The chosen point is mapped through the combined matrix, which carries the entity's own
  // placement.
  const TPoint at = dc.Map(*place, m ? &*m : nullptr);
  canvas.TextOut(at.x, at.y, text_);
}

void Text_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  DrawText({canvas, outer, toScreen, userData});
}

bool Text_::MovePoint(const Point3D& oldPoint, const Point3D& newPoint) {
  const Point3D before = point_;
  if (!Point_::MovePoint(oldPoint, newPoint)) return false;
  // point_ is now in the entity's own coordinates, so the shift from before is applied to the
  // alignment point too. A start at (1, 2) moved to (4, 6) shifts the alignment point by (3, 4).
  alignmentPoint_ = AddPoints(alignmentPoint_, SubPoints(point_, before));
  // After a move the alignment point is real, so WriteGroups writes it instead of the origin.
  alignmentAtOrigin_ = false;
  return true;
}

void Text_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Point_::WriteGroups(out, layerName);
  WriteFloat(out, 40, height_);
  WritePair(out, 1, text_);
  // The alignment point places a text aligned by 72 or by 73 (kept with the other groups);
  // only the origin of a left-aligned text, which the format takes when 11 is absent, is
  // left out.
  if (alignment_ != 0 || !alignmentAtOrigin_) WritePoint(out, 11, alignmentAtOrigin_ ? WCS_Origin : alignmentPoint_);
  // Group 72 is written only for a nonzero alignment, and 0 is the value the reader takes when it
  // is absent.
  if (alignment_ != 0) WriteInt(out, 72, alignment_);
}

bool Text_::OwnsGroup(int code) const {
  // Groups 11, 21 and 31 are the x, y and z of the alignment point.
  return Point_::OwnsGroup(code) || code == 1 || code == 40 || code == 11 || code == 21 || code == 31 ||
         code == 72;
}

std::string Text_::Details() const {
  return JoinLines({Point_::Details(), "Text \t" + text_, "TextHeight = " + FloatToText(height_)});
}

// ---- Attrib_ and Attdef_ ----------------------------------------------------------------

Attrib_::Attrib_(const Point3D& extrusion, int32_t colorIndex, double height, int32_t alignment, int32_t flags,
                 std::string tag, std::string value, const Point3D& alignmentPoint, const Point3D& insertionPoint)
    : Text_(extrusion, alignment, colorIndex, height, std::move(value), alignmentPoint, insertionPoint),
      tag_(std::move(tag)),
      flags_(flags) {}

void Attrib_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  // DrawText is called directly, so an invisible attribute draws nothing at all.
  if (Visible()) DrawText({canvas, outer, toScreen, userData});
}

void Attrib_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  if (Visible()) Point_::GrowInsertedExtents(outer, max, min);
}

void Attrib_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Text_::WriteGroups(out, layerName);
  WritePair(out, 2, tag_);
  WriteInt(out, 70, flags_);
}

// Group 2 is the tag and 70 the flags, matching WriteGroups.
bool Attrib_::OwnsGroup(int code) const { return Text_::OwnsGroup(code) || code == 2 || code == 70; }

std::string Attrib_::Details() const {
  return JoinLines({Text_::Details(), "Tag \t" + tag_, Visible() ? "Visible" : "Invisible"});
}

Attdef_::Attdef_(const Point3D& extrusion, int32_t colorIndex, double height, int32_t alignment, int32_t flags,
                 std::string prompt, std::string defaultValue, std::string tag, const Point3D& alignmentPoint,
                 const Point3D& insertionPoint)
    : Attrib_(extrusion, colorIndex, height, alignment, flags, std::move(tag), std::move(defaultValue),
              alignmentPoint, insertionPoint),
      prompt_(std::move(prompt)) {}

void Attdef_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Attrib_::WriteGroups(out, layerName);
  WritePair(out, 3, prompt_);
}

bool Attdef_::OwnsGroup(int code) const { return Attrib_::OwnsGroup(code) || code == 3; }

// ---- Line_ ------------------------------------------------------------------------------

Line_::Line_(const Point3D& start, int32_t colorIndex, const Point3D& end) : Point_(colorIndex, start), end_(end) {}

void Line_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  const TPoint a = dc.Map(point_, m ? &*m : nullptr);
  // Both ends go through the same combined matrix.
  const TPoint b = dc.Map(end_, m ? &*m : nullptr);
  canvas.MoveTo(a.x, a.y);
  canvas.LineTo(b.x, b.y);
}

void Line_::DrawVertices(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                         void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  // Each end gets its own mark, unlike Point_, which marks a single point.
  DrawMark(dc, point_, m ? &*m : nullptr);
  DrawMark(dc, end_, m ? &*m : nullptr);
}

void Line_::Translate(const Point3D& offset) {
  Point_::Translate(offset);
  end_ = AddPoints(end_, offset);
}

void Line_::RoundCoords(int axisBits, double k) {
  Point_::RoundCoords(axisBits, k);
  RoundPointCoords(end_, axisBits, k);
}

void Line_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Point_::WriteGroups(out, layerName);
  WritePoint(out, 11, end_);
}

// A line lies in world coordinates: its extrusion (the direction of its thickness) is kept.
bool Line_::OwnsGroup(int code) const {
  return OwnsBaseGroup(code, false) || code == 10 || code == 20 || code == 30 || code == 11 || code == 21 ||
         code == 31;
}

std::string Line_::Details() const { return JoinLines({Point_::Details(), PointToText(end_)}); }

void Line_::GrowExtents(Point3D& max, Point3D& min) const {
  Point_::GrowExtents(max, min);
  MaxPoint(max, end_);
  MinPoint(min, end_);
}

void Line_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  // Only the outer matrix is applied here, not Combined as in Point_::GrowInsertedExtents.
  GrowByPoint(TransformPoint(outer, point_), max, min);
  GrowByPoint(TransformPoint(outer, end_), max, min);
}

// Only the two ends are measured, so a point near the middle of a long line is far from it by this
// measure.
double Line_::Distance(const Point3D& p) const { return MinOf(SqrDistance2D(p, point_), SqrDistance2D(p, end_)); }

void Line_::GrowQueryBox(Point3D& max, Point3D& min) const {
  Point_::GrowQueryBox(max, min);
  MaxPoint(max, end_);
  MinPoint(min, end_);
}

Point3D Line_::ClosestPoint(const Point3D& p) const {
  // On a tie the end point is returned.
  return SqrDistance2D(p, point_) < SqrDistance2D(p, end_) ? point_ : end_;
}

bool Line_::MovePoint(const Point3D& oldPoint, const Point3D& newPoint) {
  // Stored coordinates are compared directly, with no world conversion. The start is tried first,
  // so when both ends coincide only the start moves.
  if (SamePoint(point_, oldPoint)) {
    point_ = newPoint;
    return true;
  }
  if (SamePoint(end_, oldPoint)) {
    end_ = newPoint;
    return true;
  }
  return false;
}

// ---- Circle_ ----------------------------------------------------------------------------

Circle_::Circle_(const Point3D& extrusion, int32_t colorIndex, double radius, const Point3D& centre)
    : Point_(extrusion, colorIndex, centre), radius_(radius) {}

Circle_::Placement Circle_::Place(const Matrix4x4* matrix) const {
  // With no matrix the circle keeps its stored centre and radius and is not mirrored.
  if (matrix == nullptr) return {point_, radius_, false};
  const double det = PlanarDeterminant(*matrix);
  // The radius is scaled by the matrix's mean planar scale. Scaling x by 2 and y by 3 gives det 6
  // and a radius scaled by about 2.45. A negative determinant marks a mirror.
  return {TransformPoint(*matrix, point_), radius_ * std::sqrt(std::fabs(det)), det < 0.0};
}

bool Circle_::ScreenBox(const DrawContext& dc, const Placement& place, canvas::TRect& box, TPoint& p1) const {
  const Point3D& c = place.centre;
  const double r = place.radius;
  // The corners are mapped with no matrix, since the placement already applied it.
  p1 = dc.Map({c.x - r, c.y - r, c.z - r}, nullptr);
  const TPoint p2 = dc.Map({c.x + r, c.y + r, c.z + r}, nullptr);
  box = {p1.x, p2.y, p2.x, p1.y};
  // The box is drawn only when it is at least two pixels wide and tall. With p1.x = 10 and p2.x =
  // 11 it fails, and the caller sets the single pixel p1. long long keeps the +1 from overflowing.
  return static_cast<long long>(p1.x) + 1 < p2.x && static_cast<long long>(p2.y) + 1 < p1.y;
}

void Circle_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  canvas::TRect box;
  TPoint p1;
  if (ScreenBox(dc, Place(m ? &*m : nullptr), box, p1)) {
    canvas.Ellipse(box);
  } else {
    // A circle under two pixels across becomes one pixel in the pen colour.
    canvas.SetPixel(p1.x, p1.y, canvas.GetPen().color);
  }
}

void Circle_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Point_::WriteGroups(out, layerName);
  WriteFloat(out, 40, radius_);
}

bool Circle_::OwnsGroup(int code) const { return Point_::OwnsGroup(code) || code == 40; }

std::string Circle_::Details() const { return JoinLines({Point_::Details(), "Radius = " + FloatToText(radius_)}); }

void Circle_::GrowExtents(Point3D& max, Point3D& min) const {
  const Placement place = PlaceInWorld();
  // The box is the square about the placed centre; the z bounds do not take the radius.
  MaxPoint(max, AddPoints(place.centre, {place.radius, place.radius, 0.0}));
  MinPoint(min, SubPoints(place.centre, {place.radius, place.radius, 0.0}));
}

void Circle_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  // A whole turn from angle 0, so every axis extreme of the placed ellipse is included.
  GrowPlacedArcExtents(*Combined(&outer), point_, radius_, 0.0, 2.0 * std::numbers::pi, max, min);
}

bool Circle_::IsInside(const Point3D& p) const {
  const Placement place = PlaceInWorld();
  // The distance is not squared here, and a point exactly on the rim counts as inside.
  return Distance2D(p, place.centre) <= place.radius;
}

// The centre that Distance measures to, and the disc that IsInside accepts (an arc too
// contains its whole disc).
void Circle_::GrowQueryBox(Point3D& max, Point3D& min) const {
  Point_::GrowQueryBox(max, min);
  const Placement place = PlaceInWorld();
  // fabs keeps max above min when the radius is negative.
  const double r = std::fabs(place.radius);
  MaxPoint(max, AddPoints(place.centre, {r, r, 0.0}));
  MinPoint(min, SubPoints(place.centre, {r, r, 0.0}));
}

// ---- Arc_ -------------------------------------------------------------------------------

Arc_::Arc_(const Point3D& extrusion, int32_t colorIndex, double startDegrees, double endDegrees, double radius,
           const Point3D& centre)
    : Circle_(extrusion, colorIndex, radius, centre),
      startAngle_(ArcRadians(startDegrees)),
      endAngle_(ArcRadians(endDegrees)) {}

void Arc_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  const Matrix4x4* matrix = m ? &*m : nullptr;
  canvas::TRect box;
  TPoint p1;
  const Placement place = Place(matrix);
  // As for a circle, an arc under two pixels across becomes the single pixel p1.
  if (!ScreenBox(dc, place, box, p1)) {
    canvas.SetPixel(p1.x, p1.y, canvas.GetPen().color);
    return;
  }
  // PlaceEnds has already applied the matrix, so the ends are mapped without it.
  const Ends ends = PlaceEnds(matrix);
  const TPoint start = dc.Map(ends.start, nullptr);
  const TPoint end = dc.Map(ends.end, nullptr);
  // Rounding to whole pixels can bring the ends of a short arc together, where the canvas
  // takes equal radials as the whole ellipse, or carry them past each other. When the sweep on
  // screen is then more than half a turn off the arc's own, draw what the arc covers: the
  // short stroke between its ends, or the whole ellipse for an arc that is almost one.
  const double cx = (static_cast<double>(box.left) + box.right) / 2.0;
  const double cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
  // cy - p.y turns screen y, which grows downward, so angles run counter-clockwise as in the
  // drawing.
  auto screenDegrees = [&](TPoint p) { return std::atan2(cy - p.y, p.x - cx) * kDegrees; };
  const double onScreen = Sweep(screenDegrees(end) - screenDegrees(start));
  const double own = Sweep(ToDegrees(endAngle_) - ToDegrees(startAngle_));
  // For example, a 5-degree arc whose ends round to one pixel has an on-screen sweep of 360, more
  // than 180 off. Its own sweep is under 180, so it gets a short stroke. A 355-degree arc whose
  // ends cross to an on-screen sweep of 2 is drawn as the whole ellipse.
  if (std::fabs(onScreen - own) <= 180.0) {
    canvas.Arc(box, start, end);
  } else if (own < 180.0) {
    canvas.MoveTo(start.x, start.y);
    canvas.LineTo(end.x, end.y);
    canvas.SetPixel(end.x, end.y, canvas.GetPen().color);
  } else {
    // Equal start and end radials make the canvas draw the whole ellipse.
    canvas.Arc(box, start, start);
  }
}

Arc_::Ends Arc_::PlaceEnds(const Matrix4x4* matrix) const {
  const Point3D& c = point_;
  Ends ends{{c.x + radius_ * std::cos(startAngle_), c.y + radius_ * std::sin(startAngle_), c.z + radius_},
            {c.x + radius_ * std::cos(endAngle_), c.y + radius_ * std::sin(endAngle_), c.z + radius_}};
  // With no matrix the ends stay in the arc's own order.
  if (!matrix) return ends;
  ends.start = TransformPoint(*matrix, ends.start);
  ends.end = TransformPoint(*matrix, ends.end);
  // The screen arc always runs counter-clockwise.
  if (PlanarDeterminant(*matrix) < 0.0) std::swap(ends.start, ends.end);
  return ends;
}

void Arc_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Circle_::WriteGroups(out, layerName);
  WriteAngle(out, 50, startAngle_, ArcRadians);
  WriteAngle(out, 51, endAngle_, ArcRadians);
}

bool Arc_::OwnsGroup(int code) const { return Circle_::OwnsGroup(code) || code == 50 || code == 51; }

std::string Arc_::Details() const {
  // The angles are shown as stored, in radians.
  return JoinLines(
      {Circle_::Details(), "Angle 1 = " + FloatToText(startAngle_), "Angle 2 = " + FloatToText(endAngle_)});
}

// The arc as drawn: in its own coordinates when it has none other, else from the angles at
// which its placed ends lie around the placed centre.
void Arc_::GrowExtents(Point3D& max, Point3D& min) const {
  // With no object coordinate system the stored centre, radius and angles already are the world
  // arc.
  if (!ocs_) {
    GrowArcExtents(point_, radius_, startAngle_, endAngle_, max, min);
    return;
  }
  const Placement place = PlaceInWorld();
  const Ends ends = PlaceEnds(OCS());
  // The angles are taken again from the placed ends about the placed centre, so a mirrored
  // placement, whose ends PlaceEnds swapped, still runs counter-clockwise from start to end.
  auto angle = [&](const Point3D& p) { return std::atan2(p.y - place.centre.y, p.x - place.centre.x); };
  GrowArcExtents(place.centre, place.radius, angle(ends.start), angle(ends.end), max, min);
}

void Arc_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  // The sweep is converted back to radians. From 350 to 10 degrees it is 20 degrees, about 0.349;
  // equal angles give a full 2pi.
  const double sweep = Sweep(ToDegrees(endAngle_) - ToDegrees(startAngle_)) / kDegrees;
  GrowPlacedArcExtents(*Combined(&outer), point_, radius_, startAngle_, sweep, max, min);
}

}  // namespace pv::viewer
