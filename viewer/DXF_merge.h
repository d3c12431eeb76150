#pragma once
// Block definitions of a drawing merged into another. A file holds one definition per block
// name, and other readers join two definitions of one name into one block, so the merged
// drawing's definitions are fitted in beside the first drawing's before its entities move:
// - a name no block of the first drawing has (compared without regard to case, as readers
//   compare block names, by the rule of the drawings' code pages: DXF_lettercase.h) is kept;
// - a definition the same as the first drawing's of that name (the same record, base point,
//   flags and contents as a save writes them, nested inserts naming the same blocks) is not
//   moved: its inserts draw the first drawing's, which draws the same;
// - another definition of a taken name gets a new name: "NAME_2", "NAME_3", ... (the first
//   number that no block of either drawing uses); an anonymous block ("*U3", "*D12", ...)
//   stays anonymous of its kind: "*U" with the number after the highest "*U" number of both
//   drawings;
// - the layout blocks (*Model_Space, *Paper_Space, *Paper_Space0, ...; R12 files name them
//   with "$" for "*", which readers take for the same) are spaces, not
//   definitions: one that differs from the first drawing's of that name gives its contents to
//   it, as the merged drawing's model space entities join the first drawing's.
// Every insert of the merged drawing, nested ones included, follows its block to the name it
// ends up under.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DXF_lettercase.h"

namespace pv::viewer {

class Block_;
class DXF_Entity;
class DXF_Object;
class Entity_List;

bool IsLayoutBlockName(std::string_view name);

// The block names in use, and new ones for blocks whose name is taken (see above). Names are
// compared as readers compare them: without regard to case, every letter or only ASCII's as
// the rule says. A new name stays within the 255 characters a DXF line holds, cut between
// characters.
class BlockNames {
 public:
  explicit BlockNames(NameCase rule = NameCase::AnyScript) : rule_(rule) {}

  void Take(std::string_view name);
  bool Taken(std::string_view name) const;
  // A name no block uses, made from name by the rule above; it is taken from now on.
  std::string NewName(std::string_view name);

 private:
  NameCase rule_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, long> next_;  // the number to try next, by folded stem
};

class MergedBlocks {
 public:
  // Names every block definition of other so that it fits beside those of blocks (the first
  // drawing's block list), and makes every insert of other draw the block it is to draw from
  // blocks once other's entities have moved there. Names are told apart by rule.
  MergedBlocks(Entity_List& blocks, DXF_Object& other, NameCase rule);

  // For each entity of other as it moves: true when it is a definition that does not move
  // (shared, or a layout block whose contents went to the first drawing's); the caller drops it.
  bool Absorb(DXF_Entity& entity);

 private:
  enum class Fate { Kept, Renamed, Shared, Joined };
  struct Decision {
    Fate fate = Fate::Kept;
    Block_* target = nullptr;  // the block its inserts draw
    bool settled = true;       // its contents, nested blocks included, are known
  };

  bool Decide(Block_& block);
  Decision Place(Block_& block, bool settled);
  void FollowDecisions(DXF_Entity& entity);

  Entity_List& blocks_;
  std::unordered_set<const Block_*> incoming_;
  std::unordered_map<const Block_*, Decision> decided_;
  std::unordered_set<const Block_*> deciding_;
  int depth_ = 0;
  // The blocks that will be in the list after the merge, by folded name.
  std::unordered_map<std::string, Block_*> placed_;
  NameCase rule_;
  BlockNames names_;  // both drawings' block names and the new ones
};

}  // namespace pv::viewer
