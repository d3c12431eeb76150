/*
 * Block definitions own entities that are drawn relative to their base point, and inserts place a
 * block's contents through a matrix built from scale, rotation, insertion point and extrusion
 * axes. Every walk into a block (drawing, vertices, extents, handing on the block list, details)
 * goes through a Visit guard. The guard uses thread-local counters to refuse a block already on
 * the walk, nesting beyond kMaxNesting, or more than kMaxVisitsPerWalk entries since the outermost
 * walk began. An insert finds its block by name in its block list and caches it: GetBlock throws
 * for an unknown name, while FoundBlock returns null. Writing emits the BLOCK groups, each entity,
 * then ENDBLK, and for an INSERT its groups, its attributes, then SEQEND.
 */
#include "DXF_blocks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "DXF_model.h"
#include "DXF_numbers.h"

namespace pv::viewer {

using namespace DXF_Utils;

namespace {

// visitDepth counts the Visits currently entered on this thread, and visitsInWalk counts entries
// since visitDepth was last zero; neither is shared between threads.
thread_local int visitDepth = 0;
thread_local long visitsInWalk = 0;
// Entities a details text has listed, counted from its outermost block on.
thread_local int detailsDepth = 0;
thread_local long detailedEntities = 0;

// Only the outermost scope resets the count, so nested blocks' Details calls add to one running
// total.
struct DetailsScope {
  DetailsScope() {
    if (detailsDepth++ == 0) detailedEntities = 0;
  }
  ~DetailsScope() { --detailsDepth; }
  DetailsScope(const DetailsScope&) = delete;
  DetailsScope& operator=(const DetailsScope&) = delete;
};

}  // namespace

// ---- Block_ -----------------------------------------------------------------------------

Block_::Visit::Visit(const Block_& block) : block_(block) {
  // The count resets only when no walk is open, so it totals entries across the nested blocks of
  // one outermost walk.
  if (visitDepth == 0) visitsInWalk = 0;
  // A refused Visit leaves entered_ false, so its destructor changes nothing and the caller must
  // check Entered() before going in.
  if (block_.visiting_ || visitDepth >= kMaxNesting || visitsInWalk >= kMaxVisitsPerWalk) return;
  block_.visiting_ = true;
  ++visitDepth;
  ++visitsInWalk;
  entered_ = true;
}

// visitsInWalk is not decremented here: it counts entries in the walk, not current depth.
Block_::Visit::~Visit() {
  if (!entered_) return;
  block_.visiting_ = false;
  --visitDepth;
}

Block_::Block_(std::string name, const Point3D& basePoint) : name_(std::move(name)), basePoint_(basePoint) {
  // Contents are shifted so the base point lands on the origin; for example, base (5,2,0) gives a
  // translation by (-5,-2,0). At the origin, ocs_ is left as it was.
  if (!SamePoint(basePoint_, WCS_Origin)) ocs_ = TranslationMatrix(SubPoints(WCS_Origin, basePoint_));
}

void Block_::Add(std::unique_ptr<DXF_Entity> entity) { entities_.push_back(std::move(entity)); }

void Block_::Rename(std::string name) {
  if (kept_) {
    std::string pairs;
    const std::string keptName = MarkControlCharacters(name_);  // as AppendPair kept it
    // Each kept pair is the code, CRLF, the value and CRLF; for "3\r\nDOOR\r\n" (9 bytes), valueAt
    // is 3 and the value has 9-3-2 = 4 bytes, "DOOR". Only code 3 pairs that hold the old name are
    // rewritten, and all other pairs are copied byte for byte.
    ForEachPair(kept_->pairs, [&](int code, std::string_view pair) {
      const size_t valueAt = pair.find("\r\n") + 2;
      const std::string_view value = pair.substr(valueAt, pair.size() - valueAt - 2);
      if (code == 3 && value == keptName) {
        AppendPair(pairs, code, name);
      } else {
        pairs += pair;
      }
    });
    kept_->pairs = std::move(pairs);
  }
  // name_ changes only after the loop, which still compares against the old name.
  name_ = std::move(name);
}

std::vector<std::unique_ptr<DXF_Entity>> Block_::TakeEntities() { return std::exchange(entities_, {}); }

std::unique_ptr<DXF_Entity> Block_::Remove(const DXF_Entity* entity) {
  // The search is linear and by pointer identity, so an entity from elsewhere yields null and
  // leaves the block unchanged.
  auto it = std::find_if(entities_.begin(), entities_.end(), [&](const auto& e) { return e.get() == entity; });
  if (it == entities_.end()) return nullptr;
  auto taken = std::move(*it);
  entities_.erase(it);
  return taken;
}

void Block_::SetBlockList(Entity_List* list) {
  const Visit visit(*this);
  if (!visit.Entered()) return;
  for (const auto& e : entities_) {
    if (auto* insert = dynamic_cast<Insert_*>(e.get())) insert->SetBlockList(list);
  }
}

void Block_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  const Visit visit(*this);
  if (!visit.Entered()) return;
  const auto m = Combined(outer);
  for (const auto& e : entities_) e->Draw(canvas, m ? &*m : nullptr, toScreen, userData);
}

void Block_::DrawVertices(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen,
                          void* userData) {
  const Visit visit(*this);
  if (!visit.Entered()) return;
  const auto m = Combined(outer);
  for (const auto& e : entities_) e->DrawVertices(canvas, m ? &*m : nullptr, toScreen, userData);
}

void Block_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  const Visit visit(*this);
  if (!visit.Entered()) return;
  const Matrix4x4 m = *Combined(&outer);
  for (const auto& e : entities_) e->GrowInsertedExtents(m, max, min);
}

void Block_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  WritePair(out, 0, "BLOCK");
  WritePair(out, 8, LayerFor(layerName));
  WritePair(out, 2, name_);
  WritePoint(out, 10, basePoint_);
}

bool Block_::OwnsGroup(int code) const {
  return code == 8 || code == 2 || code == 10 || code == 20 || code == 30;
}

void Block_::WriteFollowing(std::ostream& out, std::string_view) const {
  for (const auto& e : entities_) e->WriteToDxf(out, "0");
  WritePair(out, 0, "ENDBLK");
}

std::string Block_::Details() const {
  std::string out = JoinLines({"Name :\t" + name_, "Base :\t" + PointToText(basePoint_)});
  const Visit visit(*this);
  // The name and base lines come before the guard, so a refused block still shows them.
  if (!visit.Entered()) return JoinLines({out, "", kNotFollowedLine});
  // Blocks that insert others many times over would otherwise spell out every copy.
  const DetailsScope scope;
  for (const auto& e : entities_) {
    // The cap is checked before each entity and counts every entity listed across all nested
    // blocks of the outermost Details call.
    if (detailedEntities >= kMaxDetailedEntities) return JoinLines({out, "", kNotFollowedLine});
    ++detailedEntities;
    out += "\r\n\r\n" + e->Details();
  }
  return out;
}

// ---- Insert_ ----------------------------------------------------------------------------

Insert_::Insert_(const Point3D& extrusion, std::string blockName, std::vector<std::unique_ptr<Attrib_>> attribs,
                 int32_t colorIndex, double rotationDegrees, const Point3D& scale, const Point3D& insertionPoint)
    : Point_(colorIndex, insertionPoint),
      attribs_(std::move(attribs)),
      blockName_(std::move(blockName)),
      scale_(scale),
      rotation_(InsertRadians(rotationDegrees)) {
  // The constructor throws before SetExtrusion, so an insert with too many attributes is never
  // built.
  if (attribs_.size() > static_cast<size_t>(kMaxAttribs)) {
    throw std::runtime_error("This version only handles " + std::to_string(kMaxAttribs) + " ATTRIBs");
  }
  SetExtrusion(extrusion);
}

void Insert_::SetExtrusion(const Point3D& extrusion) {
  DXF_Entity::SetExtrusion(extrusion);  // validates and stores it
  Point3D ax, ay;
  ArbitraryAxes(extrusion, ax, ay);
  axes_ = MatrixFromAxes(ax, ay, extrusion);
  // ocs_ is rebuilt from scale_, rotation_ and point_ on every call, so a change to point_ needs
  // this call again.
  Matrix4x4 m = ScaleMatrix(scale_);
  m = MatrixMultiply(m, RotationZ(std::cos(-rotation_), std::sin(-rotation_)));
  m = MatrixMultiply(m, TranslationMatrix(point_));
  ocs_ = MatrixMultiply(m, axes_);
}

bool Insert_::MovePoint(const Point3D& oldPoint, const Point3D& newPoint) {
  // For example, if the world point moves from (1,1,0) to (4,5,0), each attribute moves by (3,4,0)
  // in world coordinates.
  const Point3D before = WorldPoint();
  if (!Point_::MovePoint(oldPoint, newPoint)) return false;
  SetExtrusion(extrusion_);
  const Point3D offset = SubPoints(WorldPoint(), before);
  for (const auto& a : attribs_) {
    const Point3D at = a->WorldPoint();
    a->MovePoint(at, AddPoints(at, offset));
  }
  return true;
}

Block_* Insert_::GetBlock() const {
  // Once found, the block is cached in the mutable block_ and no lookup happens again. A missing
  // list or an unknown name throws.
  if (block_) return block_;
  Block_* found = blockList_ ? blockList_->FindInsertedBlock(blockName_) : nullptr;
  if (!found) throw std::runtime_error("Block reference " + blockName_ + " not found");
  block_ = found;
  return block_;
}

Block_* Insert_::FoundBlock() const {
  // Unlike GetBlock, this function neither caches nor throws, and it returns a cached block even
  // when the name is empty.
  if (block_ || blockName_.empty()) return block_;
  return blockList_ ? blockList_->FindInsertedBlock(blockName_) : nullptr;
}

void Insert_::FollowBlock(Block_& block, Entity_List* list) {
  blockName_ = block.Name();
  // The block is set directly, with no lookup by name in list.
  block_ = &block;
  blockList_ = list;
}

void Insert_::ResolveBlock(Entity_List* list) {
  blockList_ = list;
  GetBlock();
}

void Insert_::SetBlockList(Entity_List* list) {
  // An insert that already found its block in this list has handed it on before.
  if (list == blockList_ && block_ != nullptr) return;
  blockList_ = list;
  // An empty name hands nothing on, and an unknown name throws from GetBlock.
  if (!blockName_.empty()) GetBlock()->SetBlockList(list);
}

void Insert_::Draw(canvas::Canvas& canvas, const Matrix4x4* outer, WorldToScreenFunc toScreen, void* userData) {
  for (const auto& a : attribs_) a->Draw(canvas, outer, toScreen, userData);
  // An insert without a block name draws only its attributes.
  if (blockName_.empty()) return;
  const auto m = Combined(outer);
  GetBlock()->Draw(canvas, m ? &*m : nullptr, toScreen, userData);
}

void Insert_::GrowExtents(Point3D& max, Point3D& min) const { GrowDrawnExtents(nullptr, max, min); }

void Insert_::GrowInsertedExtents(const Matrix4x4& outer, Point3D& max, Point3D& min) const {
  GrowDrawnExtents(&outer, max, min);
}

// Attributes are drawn with the matrix around the insert, not the insert's own (see Draw).
void Insert_::GrowDrawnExtents(const Matrix4x4* outer, Point3D& max, Point3D& min) const {
  for (const auto& a : attribs_) {
    // Inside another block, all attributes go through the outer matrix; at top level, only visible
    // ones count.
    if (outer) {
      a->GrowInsertedExtents(*outer, max, min);
    } else if (a->Visible()) {
      a->GrowExtents(max, min);
    }
  }
  // FoundBlock is used here so that an unknown block adds nothing instead of throwing.
  const Block_* block = FoundBlock();
  if (block) block->GrowInsertedExtents(*Combined(outer), max, min);
}

void Insert_::WriteGroups(std::ostream& out, std::string_view layerName) const {
  Point_::WriteGroups(out, layerName);
  if (!blockName_.empty()) WritePair(out, 2, blockName_);
  // Scales are written only when one is not 1 or the record gave one as 0. A flagged axis still at
  // 1 is written as 0; for example, zeroScales_ = 2 with scale (1,1,1) writes 41 = 1, 42 = 0, 43 =
  // 1.
  if (scale_.x != 1.0 || scale_.y != 1.0 || scale_.z != 1.0 || zeroScales_ != 0) {
    WriteFloat(out, 41, (zeroScales_ & 1) && scale_.x == 1.0 ? 0.0 : scale_.x);
    WriteFloat(out, 42, (zeroScales_ & 2) && scale_.y == 1.0 ? 0.0 : scale_.y);
    WriteFloat(out, 43, (zeroScales_ & 4) && scale_.z == 1.0 ? 0.0 : scale_.z);
  }
  if (rotation_ != 0.0) WriteAngle(out, 50, rotation_, InsertRadians);
  // Group 66 is always written: 1 when attributes and SEQEND follow, 0 otherwise.
  WriteInt(out, 66, attribs_.empty() ? 0 : 1);
}

bool Insert_::OwnsGroup(int code) const {
  return Point_::OwnsGroup(code) || code == 2 || code == 41 || code == 42 || code == 43 || code == 50 ||
         code == 66;
}

// Attributes keep their own layers; the others go on the insert's.
void Insert_::WriteFollowing(std::ostream& out, std::string_view layerName) const {
  // No SEQEND is written without attributes, which matches 66 = 0.
  if (attribs_.empty()) return;
  for (const auto& a : attribs_) a->WriteToDxf(out, layerName);
  WritePair(out, 0, "SEQEND");
}

std::string Insert_::Details() const {
  std::string out = JoinLines({Point_::Details(), "Block \t" + blockName_, "Scaling\t" + PointToText(scale_),
                               "Rotation\t" + FloatToText(rotation_ * 180.0 / std::numbers::pi),
                               "Attribs \t" + std::to_string(attribs_.size())});
  for (size_t i = 0; i < attribs_.size(); ++i) {
    out += "\r\n\r\n" + std::to_string(i + 1) + " : " + attribs_[i]->Details();
  }
  // GetBlock throws when the block cannot be found, so Details fails for an empty or unknown name.
  return JoinLines({out, "", "----BLOCK-----", GetBlock()->Details(), "---ENDBLOCK---"});
}

}  // namespace pv::viewer
