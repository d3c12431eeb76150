/*
 * Keeps the used IDs as a map from each range's first ID to its last, and finds the range that
 * could hold an ID with upper_bound: the entry just before the first range starting above the ID.
 * Use and Generate add an ID and join it to any range it touches, Release trims a range or cuts it
 * in two, and Ranges flattens the map into pairs.
 */
#include "base/IdPool.h"

#include <iterator>

namespace pv::graphics {

int32_t TIdPool::Generate() {
  auto first = ranges_.begin();
  // Ranges never adjoin, so a first range starting above 2 leaves both 1 and 2 free: 1 becomes a
  // range of its own.
  if (first == ranges_.end() || first->first > 2) {
    ranges_.emplace_hint(first, 1, 1);
    return 1;
  }
  // 1 is free and touches this range; a map key can't change, so the range is taken out and put
  // back as [1, last].
  if (first->first == 2) {
    const int32_t last = first->second;
    ranges_.erase(first);
    ranges_.emplace(1, last);
    return 1;
  }
  // The first range starts at 1, so the smallest free ID is one past its end, and none is left
  // when that end is MaxId.
  if (first->second == MaxId) return 0;
  const int32_t id = first->second + 1;
  const auto next = std::next(first);
  // Example: {1,3} and {5,7} give id 4, which touches 5, so the two ranges join into {1,7}.
  if (next != ranges_.end() && next->first == id + 1) {
    first->second = next->second;
    ranges_.erase(next);
  } else {
    first->second = id;
  }
  return id;
}

bool TIdPool::Used(int32_t id) const {
  if (id <= 0) return false;
  const auto after = ranges_.upper_bound(id);
  if (after == ranges_.begin()) return false;
  return std::prev(after)->second >= id;
}

bool TIdPool::Use(int32_t id) {
  if (id <= 0) return false;
  const auto after = ranges_.upper_bound(id);
  const auto before = after == ranges_.begin() ? ranges_.end() : std::prev(after);
  if (before != ranges_.end() && before->second >= id) return false;
  const bool joinsBefore = before != ranges_.end() && before->second == id - 1;
  const bool joinsAfter = after != ranges_.end() && after->first == id + 1;
  if (joinsBefore && joinsAfter) {
    before->second = after->second;
    ranges_.erase(after);
  } else if (joinsBefore) {
    before->second = id;
  } else if (joinsAfter) {
    const int32_t last = after->second;
    // The range's key changes from id + 1 to id, so it is taken out and put back, with erase's
    // result as the hint.
    ranges_.emplace_hint(ranges_.erase(after), id, last);
  } else {
    ranges_.emplace_hint(after, id, id);
  }
  return true;
}

bool TIdPool::Release(int32_t id) {
  if (id <= 0) return false;
  const auto after = ranges_.upper_bound(id);
  if (after == ranges_.begin()) return false;
  const auto range = std::prev(after);
  const int32_t first = range->first;
  const int32_t last = range->second;
  if (last < id) return false;
  // Example: releasing 3 from {3,7} leaves {4,7}; releasing 5 from {3,7} trims it to {3,4} and
  // adds {6,7} below.
  if (first == id) {
    const auto hint = ranges_.erase(range);
    if (last != id) ranges_.emplace_hint(hint, id + 1, last);
    return true;
  }
  range->second = id - 1;
  if (last != id) ranges_.emplace_hint(after, id + 1, last);
  return true;
}

std::vector<int32_t> TIdPool::Ranges() const {
  std::vector<int32_t> pairs;
  pairs.reserve(ranges_.size() * 2);
  for (const auto& [first, last] : ranges_) {
    pairs.push_back(first);
    pairs.push_back(last);
  }
  return pairs;
}

}  // namespace pv::graphics
