#pragma once
// The children of a control, in paint order. Whole-document edits take and put back
// controls scattered through one long list (a layer's controls among a converted drawing's,
// one by one, each step of the history on its own), and a flat array shifts everything
// behind each one: N such steps took time in N². The list keeps a gap where it was last
// changed, so steps that walk through the list in one direction, as a deletion in paint
// order and its undo do, move only the children between one step and the next; adding or
// taking the last child leaves the gap where it is.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace pv::graphics {

template <typename T>
class ChildList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    iterator() = default;
    iterator(const ChildList* list, size_t index) : list_(list), index_(index) {}
    const T& operator*() const { return (*list_)[index_]; }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++index_;
      return was;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    const ChildList* list_ = nullptr;
    size_t index_ = 0;
  };

  size_t size() const { return slots_.size() - GapSize(); }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t index) const { return slots_[Slot(index)]; }
  T& operator[](size_t index) { return slots_[Slot(index)]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

  void push_back(const T& value) {
    // Children taken from the middle and added last, again and again, would widen the gap
    // for good: once it outgrows the children it goes to the end and is given back.
    if (GapSize() > std::max<size_t>(8, size())) MoveGapTo(size());
    if (gapEnd_ == slots_.size()) {
      // Nothing stands behind the gap: the last child is the last before it.
      slots_.resize(gapStart_);
      gapEnd_ = gapStart_;
    }
    slots_.push_back(value);
  }

  void pop_back() {
    if (gapEnd_ < slots_.size()) {
      slots_.pop_back();
    } else {
      --gapStart_;
    }
  }

  void insert(size_t index, const T& value) {
    if (index == size()) {
      push_back(value);
      return;
    }
    MoveGapTo(index);
    if (gapStart_ == gapEnd_) Widen();
    slots_[gapStart_++] = value;
  }

  void erase(size_t index) {
    if (index + 1 == size()) {
      pop_back();
      return;
    }
    MoveGapTo(index);
    ++gapEnd_;
  }

 private:
  size_t GapSize() const { return gapEnd_ - gapStart_; }
  size_t Slot(size_t index) const { return index < gapStart_ ? index : index + GapSize(); }

  // The gap starts at the child of that index afterwards: only the children between its old
  // place and the new one move.
  void MoveGapTo(size_t index) {
    if (index < gapStart_) {
      const size_t moved = gapStart_ - index;
      std::move_backward(slots_.begin() + static_cast<std::ptrdiff_t>(index),
                         slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                         slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
      gapStart_ -= moved;
      gapEnd_ -= moved;
    } else if (index > gapStart_) {
      const size_t moved = index - gapStart_;
      std::move(slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + moved),
                slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
      gapStart_ += moved;
      gapEnd_ += moved;
    }
  }

  // A gap in proportion to the list, so that the copies that make room add up to time in
  // the number of children inserted.
  void Widen() {
    const size_t room = std::max<size_t>(8, size() / 2);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_), room, T{});
    gapEnd_ += room;
  }

  // The children before the gap, the gap, then the children after it.
  std::vector<T> slots_;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};

}  // namespace pv::graphics
