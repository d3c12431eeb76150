#include "DXF_merge.h"

#include <algorithm>
#include <sstream>

#include "DXF_blocks.h"
#include "DXF_codepage.h"
#include "DXF_model.h"

namespace pv::viewer {

namespace {

// A DXF line holds at most this many characters (the reader drops the rest).
constexpr size_t kMaxNameCharacters = 255;
// Numbers of anonymous blocks beyond this many digits are not counted when choosing the next.
constexpr size_t kMaxCountedDigits = 9;

// The layout blocks' names are ASCII words, which readers recognise by their ASCII letters.
std::string AsciiLower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool AllDigits(std::string_view s);

// Names as readers tell blocks apart: without regard to case (as the rule has it), and a
// layout block's "$" of R12 files the same as "*" (readers take "$Model_Space" for "*Model_Space").
std::string BlockKey(std::string_view name, NameCase rule) {
  std::string key = NameKey(name, rule);
  if (IsLayoutBlockName(name)) key[0] = '*';
  return key;
}

// The name's first characters, as many as leave room for its number.
std::string StemWithin(std::string_view stem, size_t maxCharacters) {
  std::string cut(stem);
  KeepCharacters(cut, maxCharacters);
  return cut;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The record as a save writes it: name, base point, flags and contents with their layers.
std::string DefinitionText(const Block_& block) {
  std::ostringstream out;
  block.WriteToDxf(out, "0");
  return out.str();
}

void ForEachBlock(DXF_Object& drawing, const auto& f) {
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      Entity_List* list = layer->List(static_cast<size_t>(j));
      if (list->Name() != "Block_") continue;
      for (const auto& e : list->Entities()) {
        if (auto* block = dynamic_cast<Block_*>(e.get())) f(*block);
      }
    }
  }
}

}  // namespace

// "*Model_Space" and "*Paper_Space", "*Paper_Space0", ...; R12 files spell them with "$".
bool IsLayoutBlockName(std::string_view name) {
  if (!name.starts_with('*') && !name.starts_with('$')) return false;
  const std::string folded = AsciiLower(name.substr(1));
  if (folded == "model_space") return true;
  constexpr std::string_view paper = "paper_space";
  if (!folded.starts_with(paper)) return false;
  const std::string_view rest = std::string_view(folded).substr(paper.size());
  return rest.empty() || AllDigits(rest);
}

// ---- BlockNames -------------------------------------------------------------------------

void BlockNames::Take(std::string_view name) { taken_.insert(BlockKey(name, rule_)); }

bool BlockNames::Taken(std::string_view name) const { return taken_.contains(BlockKey(name, rule_)); }

std::string BlockNames::NewName(std::string_view name) {
  const bool anonymous = name.starts_with('*');
  // "*U" of "*U12"; the whole name of a named block, which gets "_" before its number.
  const std::string stem(anonymous ? name.substr(0, name.find_first_of("0123456789")) : name);
  const std::string separator = anonymous ? "" : "_";
  const std::string key = NameKey(stem, rule_) + separator;
  auto [next, first] = next_.try_emplace(key, anonymous ? 1 : 2);
  if (first && anonymous) {
    for (const std::string& taken : taken_) {
      if (!taken.starts_with(key)) continue;
      const std::string_view digits = std::string_view(taken).substr(key.size());
      if (AllDigits(digits) && digits.size() <= kMaxCountedDigits) {
        next->second = std::max(next->second, std::stol(std::string(digits)) + 1);
      }
    }
  }
  for (long n = next->second;; ++n) {
    const std::string number = separator + std::to_string(n);
    const std::string candidate = StemWithin(stem, kMaxNameCharacters - number.size()) + number;
    if (Taken(candidate)) continue;
    next->second = n + 1;
    Take(candidate);
    return candidate;
  }
}

// ---- MergedBlocks -----------------------------------------------------------------------

MergedBlocks::MergedBlocks(Entity_List& blocks, DXF_Object& other, NameCase rule)
    : blocks_(blocks), rule_(rule), names_(rule) {
  for (const auto& e : blocks.Entities()) {
    if (auto* block = dynamic_cast<Block_*>(e.get())) {
      names_.Take(block->Name());
      placed_.emplace(BlockKey(block->Name(), rule_), block);  // the first of a name, as inserts find it
    }
  }
  std::vector<Block_*> incoming;
  ForEachBlock(other, [&](Block_& block) {
    incoming.push_back(&block);
    incoming_.insert(&block);
    names_.Take(block.Name());
  });
  for (Block_* block : incoming) Decide(*block);
  for (int i = 0; i < other.LayerCount(); ++i) {
    DXF_Layer* layer = other.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) FollowDecisions(*e);
    }
  }
}

// Blocks are decided after the blocks they insert, so that a definition is compared with the
// names its inserts will have. One that inserts itself (directly or through others), or nests
// too deep to follow, is never taken for the same as another: its contents are not settled.
bool MergedBlocks::Decide(Block_& block) {
  if (const auto it = decided_.find(&block); it != decided_.end()) return it->second.settled;
  bool settled = depth_ < Block_::kMaxNesting;
  if (settled) {
    deciding_.insert(&block);
    ++depth_;
    for (const auto& e : block.Entities()) {
      auto* insert = dynamic_cast<Insert_*>(e.get());
      Block_* inner = insert ? insert->FoundBlock() : nullptr;
      if (!inner || !incoming_.contains(inner)) continue;
      if (deciding_.contains(inner)) {
        settled = false;
        continue;
      }
      settled = Decide(*inner) && settled;
      insert->FollowBlock(*decided_.at(inner).target, &blocks_);
    }
    --depth_;
    deciding_.erase(&block);
  }
  const Decision decision = Place(block, settled);
  decided_.emplace(&block, decision);
  return decision.settled;
}

MergedBlocks::Decision MergedBlocks::Place(Block_& block, bool settled) {
  const auto there = placed_.find(BlockKey(block.Name(), rule_));
  if (there == placed_.end()) {
    placed_.emplace(BlockKey(block.Name(), rule_), &block);
    return {Fate::Kept, &block, settled};
  }
  Block_& existing = *there->second;
  if (settled && existing.Name() == block.Name() && DefinitionText(existing) == DefinitionText(block)) {
    return {Fate::Shared, &existing, true};
  }
  if (IsLayoutBlockName(block.Name())) return {Fate::Joined, &existing, false};
  block.Rename(names_.NewName(block.Name()));
  placed_.emplace(BlockKey(block.Name(), rule_), &block);
  return {Fate::Renamed, &block, settled};
}

void MergedBlocks::FollowDecisions(DXF_Entity& entity) {
  if (auto* insert = dynamic_cast<Insert_*>(&entity)) {
    Block_* block = insert->FoundBlock();
    const auto it = block ? decided_.find(block) : decided_.end();
    if (it != decided_.end()) insert->FollowBlock(*it->second.target, &blocks_);
  } else if (auto* block = dynamic_cast<Block_*>(&entity)) {
    for (const auto& e : block->Entities()) FollowDecisions(*e);
  }
}

bool MergedBlocks::Absorb(DXF_Entity& entity) {
  auto* block = dynamic_cast<Block_*>(&entity);
  const auto it = block ? decided_.find(block) : decided_.end();
  if (it == decided_.end()) return false;
  const Decision& decision = it->second;
  if (decision.fate == Fate::Joined) {
    for (auto& e : block->TakeEntities()) decision.target->Add(std::move(e));
  }
  return decision.fate == Fate::Shared || decision.fate == Fate::Joined;
}

}  // namespace pv::viewer
