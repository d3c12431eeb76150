/*
 * Keeps the entities built from a list of points (polylines, 3D faces, solids, polygon meshes and
 * polyface meshes) in points_, and draws, writes, measures and edits them. Drawing maps points
 * into one thread-local screen buffer and passes the canvas a span into it, so each span holds
 * only until the next MapPoints or MapAll call on that thread. Writing is split three ways:
 * WriteGroups writes the record's own groups, OwnsGroup names the codes written there so kept
 * groups do not repeat them, and WriteFollowing writes the VERTEX records and SEQEND. VertexGroups
 * carries each vertex's other groups from reading to WriteFollowing.
 */
#include "DXF_polylines.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace pv::viewer {

using namespace DXF_Utils;
using canvas::TPoint;

namespace {

// One more than the point limit, so a closed mesh column can return to its start.
thread_local std::array<TPoint, Polyline_::kMaxPoints + 1> screenBuffer;

}  // namespace

// ---- VertexGroups -----------------------------------------------------------------------

void VertexGroups::Add(std::string_view pairs) {
  // Location codes are left out because WriteFollowing writes each point itself. One end offset is
  // pushed per call even when nothing is kept, so vertex i always maps to ends_[i]: 12 characters
  // for vertex 0 and none for vertex 1 give ends_ {12, 12}, and Of(1) is empty.
  ForEachPair(pairs, [&](int code, std::string_view pair) {
    if (code != 10 && code != 20 && code != 30) pairs_ += pair;
  });
  ends_.push_back(static_cast<uint32_t>(pairs_.size()));
}

bool VertexGroups::Empty() const { return pairs_.empty(); }

void VertexGroups::Truncate(size_t count) {
  if (count >= ends_.size()) return;
  ends_.resize(count);
  // After the resize, ends_.back() is where the last kept vertex ends: ends_ {5, 9, 14} truncated
  // to 2 becomes {5, 9}, and pairs_ is cut to 9 characters.
  pairs_.resize(count == 0 ? 0 : ends_.back());
}

std::string_view VertexGroups::Of(size_t vertex) const {
  if (vertex >= ends_.size()) return {};
  const size_t begin = vertex == 0 ? 0 : ends_[vertex - 1];
  return std::string_view(pairs_).substr(begin, ends_[vertex] - begin);
}

// ---- Polyline_ --------------------------------------------------------------------------

Polyline_::Polyline_(bool closed, int32_t colorIndex, std::span<const Point3D> points)
    : closed_(closed), points_(points.begin(), points.end()) {
  SetColorIndex(colorIndex);
}

Polyline_::Polyline_(const Point3D& extrusion, bool closed, int32_t colorIndex, std::span<const Point3D> points)
    : Polyline_(closed, colorIndex, points) {
  // Only this constructor applies the closing rule; meshes and faces use the protected one and
  // keep their points as given.
  if (!closed_ && !points_.empty() && SamePoint(points_.front(), points_.back())) {
    closed_ = true;
    points_.pop_back();
  }
  SetExtrusion(extrusion);
}

std::span<const TPoint> Polyline_::MapPoints(const DrawContext& dc, const Matrix4x4* m,
                                             std::span<const size_t> indexes) const {
  // The buffer has kMaxPoints + 1 slots, so a mesh column that repeats its first index still fits;
  // any indexes beyond that are dropped.
  const size_t n = std::min(indexes.size(), screenBuffer.size());
  for (size_t i = 0; i < n; ++i) screenBuffer[i] = dc.Map(points_[indexes[i]], m);
  return {screenBuffer.data(), n};
}

std::span<const TPoint> Polyline_::MapAll(const DrawContext& dc, const Matrix4x4* m) const {
  const size_t n = std::min(points_.size(), kMaxPoints);
  for (size_t i = 0; i < n; ++i) screenBuffer[i] = dc.Map(points_[i], m);
  return {screenBuffer.data(), n};
}

void Polyline_::PrefetchDrawData() const {
  // The lines of the vertices Draw maps, at most a few: a long polyline's drawing outlasts
  // the wait for the rest.
  constexpr uintptr_t kLine = 64;
  constexpr uintptr_t kMaxLines = 8;
  if (points_.empty()) return;
  const auto first = reinterpret_cast<uintptr_t>(points_.data()) & ~(kLine - 1);
  const auto last = std::min(reinterpret_cast<uintptr_t>(points_.data() + points_.size()) - 1,
                             first + (kMaxLines - 1) * kLine);
  for (uintptr_t line = first; line <= last; line += kLine) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

void Polyline_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  if (points_.empty()) return;
  // When Combined gives no matrix, a null pointer is passed and the points are mapped without one.
  const auto m = Combined(outer);
  const auto screen = MapAll(dc, m ? &*m : nullptr);
  if (closed_) {
    canvas.Polygon(screen);
  } else {
    canvas.Polyline(screen);
  }
}

void Polyline_::DrawVertices(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                             void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto m = Combined(outer);
  for (const Point3D& p : points_) DrawMark(dc, p, m ? &*m : nullptr);
}

void Polyline_::Translate(const Point3D& offset) {
  for (Point3D& p : points_) p = AddPoints(p, offset);
  // A 2D polyline's elevation moves with the z of its points, so the stored elevation and the
  // vertices stay in step.
  if (Is2D()) elevation_ += offset.z;
}

void Polyline_::RoundCoords(int axisBits, double k) {
  for (Point3D& p : points_) RoundPointCoords(p, axisBits, k);
  if (Is2D()) {
    Point3D e{0.0, 0.0, elevation_};
    // e carries the elevation in z alone, so only bit 4 of axisBits is passed on.
    RoundPointCoords(e, axisBits & 4, k);
    elevation_ = e.z;
  }
}

void Polyline_::KeepVertexGroups(VertexGroups groups) {
  // Trimming to the point count drops the groups of a vertex removed by the closing rule: 4
  // vertices read with the last equal to the first leave 3 points and 3 group entries.
  groups.Truncate(points_.size());
  // vertexGroups_ stays null unless some vertex kept groups.
  if (groups.Empty()) {
    vertexGroups_.reset();
    return;
  }
  vertexGroups_ = std::make_unique<VertexGroups>(std::move(groups));
}

// A 2D polyline keeps its flags, so its points stay in the plane of its extrusion.
void Polyline_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
  // Bit 1 is replaced by closed_, because the closing rule may have closed a polyline whose record
  // said open.
  WriteInt(out, 70, (flags_ & ~1) | (closed_ ? 1 : 0));
  // The elevation point is written only for a 2D polyline with a nonzero elevation; OwnsGroup
  // still claims 10/20/30 for every 2D one.
  if (Is2D() && elevation_ != 0.0) WritePoint(out, 10, {0.0, 0.0, elevation_});
}

bool Polyline_::OwnsGroup(int code) const {
  return OwnsBaseGroup(code, true) || code == 70 || (Is2D() && (code == 10 || code == 20 || code == 30));
}

void Polyline_::WriteFollowing(std::ostream& out, std::string_view) const {
  for (size_t i = 0; i < points_.size(); ++i) {
    WritePair(out, 0, "VERTEX");
    const std::string_view kept = vertexGroups_ ? vertexGroups_->Of(i) : std::string_view();
    // Kept groups keep a vertex's own 70, so flag 32 is written only when none were kept and the
    // polyline is a 3D one (bit 8), which is the default for polylines built without a record.
    if (kept.empty() && (flags_ & 8)) WriteInt(out, 70, 32);
    WritePoint(out, 10, points_[i]);
    out << kept;
  }
  WritePair(out, 0, "SEQEND");
}

std::string Polyline_::PointLines() const {
  std::string out;
  // Each point starts with CRLF, so the list follows the last line of Details directly.
  for (const Point3D& p : points_) out += "\r\n" + PointToText(p);
  return out;
}

std::string Polyline_::Details() const {
  return JoinLines({ClassName(), OcsLine(), closed_ ? "Closed" : "Open"}) + PointLines();
}

void Polyline_::GrowExtents(Point3D& max, Point3D& min) const {
  for (const Point3D& q : points_) {
    const Point3D p = ToWorld(q);
    MaxPoint(max, p);
    MinPoint(min, p);
  }
}

void Polyline_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  const Matrix4x4 m = *Combined(&outer);
  for (const Point3D& q : points_) {
    const Point3D p = TransformPoint(m, q);
    MaxPoint(max, p);
    MinPoint(min, p);
  }
}

double Polyline_::Distance(const Point3D& p) const {
  double best = 1e10;
  // The result is the squared 2D distance to the nearest vertex, not to a segment: p (0,0) and a
  // vertex (3,4) give 25. Without points it stays 1e10.
  for (const Point3D& q : points_) best = MinOf(best, SqrDistance2D(p, ToWorld(q)));
  return best;
}

Point3D Polyline_::ClosestPoint(const Point3D& p) const {
  double best = 1e10;
  Point3D closest{1e10, 1e10, 1e10};
  for (const Point3D& own : points_) {
    const Point3D q = ToWorld(own);
    const double d = SqrDistance2D(p, q);
    if (d < best) {
      best = d;
      closest = q;
    }
  }
  return closest;
}

bool Polyline_::IsInside(const Point3D& p) const {
  if (!closed_ || points_.empty()) return false;
  bool inside = false;
  Point3D previous = ToWorld(points_.back());
  for (const Point3D& own : points_) {
    const Point3D q = ToWorld(own);
    // The half-open range counts a vertex lying exactly at p.y once. A horizontal edge is never
    // counted, which also keeps the division below from being by zero.
    const bool crosses = (q.y <= p.y && p.y < previous.y) || (previous.y <= p.y && p.y < q.y);
    // The x where the edge meets p.y is compared with p.x. For an edge from (0,0) to (2,2) and p
    // (0,1) that x is 1, which is greater than 0, so inside flips.
    if (crosses && q.x + (p.y - q.y) * (previous.x - q.x) / (previous.y - q.y) > p.x) inside = !inside;
    previous = q;
  }
  return inside;
}

bool Polyline_::MovePoint(const Point3D& oldPoint, const Point3D& newPoint) {
  for (Point3D& q : points_) {
    // Only the first vertex matching oldPoint is moved; if FromWorld fails, the vertex is left as
    // it was and false is returned.
    if (!SamePoint(ToWorld(q), oldPoint)) continue;
    const auto moved = FromWorld(newPoint);
    if (!moved) return false;
    q = *moved;
    return true;
  }
  return false;
}

// ---- Face3D_ and Solid_ -----------------------------------------------------------------

Face3D_::Face3D_(int count, int32_t colorIndex, std::span<const Point3D> corners)
    : Polyline_(WCS_Z_Axis, true, colorIndex, corners.first(std::min<size_t>(count < 0 ? 0 : count, corners.size()))) {}

// A 3DFACE lies in world coordinates and has no extrusion to write; a SOLID read with one keeps
// it, or saving would turn its corners into another plane.
void Face3D_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
  // Corners are written as 10, 11, 12, 13. A triangle writes its third corner again as 13, so the
  // record always has four corners.
  for (size_t i = 0; i < points_.size(); ++i) WritePoint(out, 10 + static_cast<int>(i), points_[i]);
  if (points_.size() == 3) WritePoint(out, 13, points_[2]);
}

// A 3DFACE's extrusion, which the model does not use, is kept.
bool Face3D_::OwnsGroup(int code) const {
  if (OwnsBaseGroup(code, false)) return true;
  const int corner = code % 10;
  // Owns 10–13, 20–23 and 30–33: code 21 gives corner 1 and is owned, while 15 gives corner 5 and
  // is not.
  return code >= 10 && code <= 33 && corner <= 3;
}

Solid_::Solid_(const Point3D& extrusion, double thickness, int32_t colorIndex, std::span<const Point3D> corners,
               int count)
    : Face3D_(count, colorIndex, corners), thickness_(thickness) {
  SetExtrusion(extrusion);
}

void Solid_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Face3D_::WriteGroups(out, layerName);
  WritePair(out, 39, DefaultRealText(thickness_));
}

bool Solid_::OwnsGroup(int code) const {
  // Unlike Face3D_, this passes true to OwnsBaseGroup, and it also claims the thickness (39) that
  // WriteGroups writes.
  return Face3D_::OwnsGroup(code) || OwnsBaseGroup(code, true) || code == 39;
}

std::string Solid_::Details() const {
  return JoinLines({Polyline_::Details(), "Thickness\t" + FloatToText(thickness_)});
}

// ---- Polygon_mesh_ ----------------------------------------------------------------------

Polygon_mesh_::Polygon_mesh_(int32_t colorIndex, int32_t flags, std::span<const Point3D> points, int32_t m,
                             int32_t n)
    : Polyline_(false, colorIndex, points), m_(m), n_(n), closedM_(flags & 1), closedN_(flags & 0x20) {
  // The product is taken in long long so that large M and N cannot overflow int32: 65536 × 65536
  // is 2^32.
  if (m <= 0 || n <= 0 || static_cast<long long>(m) * n != static_cast<long long>(points.size())) {
    throw std::invalid_argument("A polygon mesh needs M x N vertices");
  }
}

void Polygon_mesh_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                         void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto matrix = Combined(outer);
  const Matrix4x4* mp = matrix ? &*matrix : nullptr;
  std::vector<size_t> indexes;
  for (int32_t r = 0; r < m_; ++r) {
    indexes.resize(static_cast<size_t>(n_));
    // Row r covers indexes r·N to r·N+N−1: with N = 3, row 2 is 6, 7, 8. A row is drawn as a
    // polygon when closed in N.
    std::iota(indexes.begin(), indexes.end(), static_cast<size_t>(r) * n_);
    const auto row = MapPoints(dc, mp, indexes);
    if (closedN_) {
      canvas.Polygon(row);
    } else {
      canvas.Polyline(row);
    }
  }
  for (int32_t c = 0; c < n_; ++c) {
    indexes.clear();
    for (int32_t r = 0; r < m_; ++r) indexes.push_back(static_cast<size_t>(r) * n_ + c);
    // Column c takes r·N+c for each row, and when closed in M repeats c to return to its start: M
    // 2, N 3 and c 1 give 1, 4, 1.
    if (closedM_) indexes.push_back(static_cast<size_t>(c));
    canvas.Polyline(MapPoints(dc, mp, indexes));
  }
}

void Polygon_mesh_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
  WriteInt(out, 66, 1);
  // Bit 0x10 marks the record as a polygon mesh; bits 1 and 0x20 are the same closure bits the
  // constructor reads.
  WriteInt(out, 70, (closedM_ ? 1 : 0) + 0x10 + (closedN_ ? 0x20 : 0));
  WriteInt(out, 71, m_);
  WriteInt(out, 72, n_);
}

bool Polygon_mesh_::OwnsGroup(int code) const {
  return OwnsBaseGroup(code, false) || code == 66 || code == 70 || code == 71 || code == 72;
}

void Polygon_mesh_::WriteFollowing(std::ostream& out, std::string_view) const {
  for (const Point3D& p : points_) {
    WritePair(out, 0, "VERTEX");
    WriteInt(out, 70, 64);
    WritePoint(out, 10, p);
  }
  WritePair(out, 0, "SEQEND");
}

std::string Polygon_mesh_::Details() const {
  return JoinLines({"Polyline_ (polygon mesh)", OcsLine(), "Vertices\t" + std::to_string(points_.size()),
                    "M\t" + std::to_string(m_), "N\t" + std::to_string(n_), "Closed M\t" + BoolToText(closedM_),
                    "Closed N\t" + BoolToText(closedN_)});
}

// ---- Polyface_mesh_ ---------------------------------------------------------------------

Polyface_mesh_::Polyface_mesh_(int32_t colorIndex, std::span<const Face> faces, std::span<const Point3D> vertices)
    : Polyline_(false, colorIndex, vertices), faces_(faces.begin(), faces.end()) {}

void Polyface_mesh_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                          void* userData) {
  const DrawContext dc{canvas, outer, toScreen, userData};
  SelectPenColor(canvas);
  const auto matrix = Combined(outer);
  std::vector<size_t> indexes;
  for (const Face& face : faces_) {
    indexes.clear();
    for (int32_t index : face) {
      // A face ends at its first index that is negative (−1 for none) or beyond the vertices; a
      // face with no valid first index is not drawn.
      if (index < 0 || static_cast<size_t>(index) >= points_.size()) break;
      indexes.push_back(static_cast<size_t>(index));
    }
    if (!indexes.empty()) canvas.Polygon(MapPoints(dc, matrix ? &*matrix : nullptr, indexes));
  }
}

void Polyface_mesh_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WriteRecordStart(out, layerName);
  WriteInt(out, 66, 1);
  WriteInt(out, 70, 64);
  WriteInt(out, 71, static_cast<long long>(points_.size()));
  WriteInt(out, 72, static_cast<long long>(faces_.size()));
}

bool Polyface_mesh_::OwnsGroup(int code) const {
  return OwnsBaseGroup(code, false) || code == 66 || code == 70 || code == 71 || code == 72;
}

void Polyface_mesh_::WriteFollowing(std::ostream& out, std::string_view) const {
  for (const Point3D& p : points_) {
    WritePair(out, 0, "VERTEX");
    // Vertex records get flags 192 and face records 128, the combinations ReadPolylineEntity tells
    // apart.
    WriteInt(out, 70, 192);
    WritePoint(out, 10, p);
  }
  for (const Face& face : faces_) {
    WritePair(out, 0, "VERTEX");
    WriteInt(out, 70, 128);
    // Indexes are written 1-based and a missing one as 0: index 2 is written 3, and −1 is written
    // 0, which FaceIndex reads back as −1.
    for (int i = 0; i < 4; ++i) WriteInt(out, 71 + i, face[i] < 0 ? 0 : static_cast<long long>(face[i]) + 1);
  }
  WritePair(out, 0, "SEQEND");
}

std::string Polyface_mesh_::Details() const {
  return JoinLines({"Polyline_ (polyface mesh)", OcsLine(), "Vertices\t" + std::to_string(points_.size()),
                    "Faces\t" + std::to_string(faces_.size())});
}

}  // namespace pv::viewer
