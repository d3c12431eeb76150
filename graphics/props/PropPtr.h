#pragma once
// A control's pointer to one of its own properties in two bytes: the distance from the pointer
// to the property. A control and the block its properties are placed in are one allocation,
// so the distance is short; a property made elsewhere (the first control of a class, whose
// block size is not yet known) is found in a table kept apart. A document holds hundreds of
// thousands of controls with twenty such pointers apiece.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace pv::graphics {

namespace prop_ptr {

// The table of the pointers whose property lies out of reach, by the pointer's own address
// (the library runs on one thread).
void* Far(const void* at);
void SetFar(const void* at, void* target);
void ForgetFar(const void* at);

}  // namespace prop_ptr

template <class T>
class TPropPtr {
 public:
  TPropPtr() = default;
  // The distance is from the pointer's own place: it is neither copied nor moved.
  TPropPtr(const TPropPtr&) = delete;
  TPropPtr& operator=(const TPropPtr&) = delete;
  ~TPropPtr() {
    if (distance_ == kFar) prop_ptr::ForgetFar(this);
  }

  TPropPtr& operator=(T* target) {
    if (distance_ == kFar) prop_ptr::ForgetFar(this);
    distance_ = kNone;
    if (!target) return *this;
    const std::ptrdiff_t distance = reinterpret_cast<const std::byte*>(target) - reinterpret_cast<const std::byte*>(this);
    if (distance > std::numeric_limits<int16_t>::min() && distance <= std::numeric_limits<int16_t>::max() &&
        distance != kNone) {
      distance_ = static_cast<int16_t>(distance);
    } else {
      prop_ptr::SetFar(this, target);
      distance_ = kFar;
    }
    return *this;
  }

  T* get() const {
    if (distance_ == kNone) return nullptr;
    if (distance_ == kFar) return static_cast<T*>(prop_ptr::Far(this));
    return reinterpret_cast<T*>(const_cast<std::byte*>(reinterpret_cast<const std::byte*>(this)) + distance_);
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

 private:
  // A property never lies at the pointer's own place.
  static constexpr int16_t kNone = 0;
  static constexpr int16_t kFar = std::numeric_limits<int16_t>::min();
  int16_t distance_ = kNone;
};

}  // namespace pv::graphics
