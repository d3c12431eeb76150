/*
 * Gives each thread one CodecScratch that it keeps from call to call; a ThreadScratch reaches it,
 * and its destructor frees the image, symbol and transform-region buffers grown past
 * kKeptScratchPixels.
 */
#include "wsq/WsqScratch.h"

namespace vela::wsq {
namespace {

CodecScratch& ScratchOfThisThread() {
  // Built when the thread first calls this, and destroyed when the thread ends.
  thread_local CodecScratch scratch;
  return scratch;
}

template <typename T>
void ReleaseIfLarge(ScratchBuffer<T>& buffer) {
  if (buffer.Capacity() > kKeptScratchPixels) buffer.Release();
}

}  // namespace

ThreadScratch::ThreadScratch() : scratch(ScratchOfThisThread()) {}

ThreadScratch::~ThreadScratch() {
  ReleaseIfLarge(scratch.image);
  ReleaseIfLarge(scratch.symbols);
  ReleaseIfLarge(scratch.transform.region);
}

}  // namespace vela::wsq
