#pragma once
// The controls of a panel by their IDs. IDs are given out smallest free first, so they lie
// close together: a table indexed by ID costs a pointer per control where a hash map costs a
// node of its own (a document holds hundreds of thousands of controls). IDs far beyond the
// number held (a loaded file may name any ID) go to a hash map, so that one large ID costs no
// table up to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pv::graphics {

template <class T>
class TById {
 public:
  T* Find(uint32_t id) const {
    if (id < dense_.size()) return dense_[id];
    if (sparse_.empty()) return nullptr;
    const auto found = sparse_.find(id);
    return found == sparse_.end() ? nullptr : found->second;
  }

  // Holds item under id (none: as Erase).
  void Set(uint32_t id, T* item) {
    if (!item) {
      Erase(id);
      return;
    }
    if (id >= dense_.size() && id < DenseLimit()) Grow(id);
    if (id < dense_.size()) {
      if (!dense_[id]) ++held_;
      dense_[id] = item;
      return;
    }
    if (sparse_.insert_or_assign(id, item).second) ++held_;
  }

  void Erase(uint32_t id) {
    if (id < dense_.size()) {
      if (!dense_[id]) return;
      dense_[id] = nullptr;
    } else if (sparse_.erase(id) == 0) {
      return;
    }
    if (--held_ == 0) {
      // Nothing held: the table goes too (a document emptied and filled again starts small).
      std::vector<T*>().swap(dense_);
      sparse_ = {};
    }
  }

  size_t Size() const { return held_; }

 private:
  // The table reaches at most this far: twice what is held, and some room to start.
  size_t DenseLimit() const { return 2 * held_ + 1024; }

  // The table grows to hold id, by half its size at least, up to its limit; IDs of the hash
  // map that now fall inside move in.
  void Grow(uint32_t id) {
    const size_t size = std::min(DenseLimit(), std::max<size_t>(size_t{id} + 1, dense_.size() + dense_.size() / 2));
    dense_.reserve(size);
    dense_.resize(size, nullptr);
    for (auto it = sparse_.begin(); it != sparse_.end();) {
      if (it->first < size) {
        dense_[it->first] = it->second;
        it = sparse_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::vector<T*> dense_;
  std::unordered_map<uint32_t, T*> sparse_;
  size_t held_ = 0;
};

}  // namespace pv::graphics
