// The working memory of the codec. An image of a few hundred thousand pixels
// needs megabytes of it; taken fresh on every call it was zero-filled and
// faulted in page by page, which cost a caller more than the coding did. So
// each thread keeps its own from call to call, never shared between threads,
// and gives back what one very large image needed once its call is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vela::wsq {

// Memory that outlives a call and leaves new elements unset: whoever reads
// an element has written it first.
template <typename T>
class ScratchBuffer {
 public:
  // Room for count elements; those already there keep no promised value.
  T* Reserve(size_t count) {
    if (count > capacity) {
      data.reset();
      capacity = 0;
      data.reset(new T[count]);
      capacity = count;
    }
    return data.get();
  }
  T* Data() const { return data.get(); }
  size_t Capacity() const { return capacity; }
  void Release() {
    data.reset();
    capacity = 0;
  }

 private:
  std::unique_ptr<T[]> data;
  size_t capacity = 0;
};

// Buffers that one transform reuses for every line and level.
struct TransformScratch {
  ScratchBuffer<float> region;  // a copy of the region being split or joined
  std::vector<float> line;      // one row or column, extended, and its halves
};

struct CodecScratch {
  ScratchBuffer<float> image;       // the image as it is transformed
  ScratchBuffer<uint32_t> symbols;  // the encoder's coded symbols
  TransformScratch transform;       // the decoder also reads its coefficients into its region
};

// Images up to this many pixels (a 1000 ppi impression of 2 x 2 inches) keep
// their buffers for the thread's next call; some 50 MB at most per thread.
inline constexpr size_t kKeptScratchPixels = size_t{1} << 22;

// The calling thread's buffers for the length of one call: on leaving, those
// grown past kKeptScratchPixels are released.
class ThreadScratch {
 public:
  ThreadScratch();
  ~ThreadScratch();
  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;
  CodecScratch& operator*() const { return scratch; }
  CodecScratch* operator->() const { return &scratch; }

 private:
  CodecScratch& scratch;
};

}  // namespace vela::wsq
