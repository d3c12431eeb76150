#pragma once
// The allocator of control IDs: sorted, disjoint, non-adjacent ranges [first, last] of IDs
// in use. IDs run from 1 to 2^31 - 1; 0 means "no ID" and is never in the pool.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace pv::graphics {

class TIdPool {
 public:
  static constexpr int32_t MaxId = INT32_MAX;

  // The smallest free ID, now used; 0 when every ID is taken.
  int32_t Generate();
  bool Used(int32_t id) const;
  // False for 0, a negative ID or one already used.
  bool Use(int32_t id);
  // False for 0, a negative ID or one not used.
  bool Release(int32_t id);
  void Clear() { ranges_.clear(); }

  // The ranges as pairs: even index first, odd index last.
  std::vector<int32_t> Ranges() const;

 private:
  // Each range's last ID by its first. Deleting every other control of a document, and its
  // undo, splits and joins ranges all through the pool: each change costs time in the log of
  // their number, where a flat array shifted every range behind it.
  std::map<int32_t, int32_t> ranges_;
};

}  // namespace pv::graphics
