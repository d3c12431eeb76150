// A second drawing merged into the first, both read from arbitrary bytes (the first four bytes
// say where the first file ends). Every entity but the block definitions the first drawing
// already has arrives in the first drawing, the second keeps only empty lists, no block name
// is defined twice that the first drawing did not define twice itself, every block name stays
// well-formed UTF-8 within a DXF line, and the merged drawing draws with the second one gone:
// nothing in it may point into the drawing it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "DXF_lettercase.h"
#include "DXF_merge.h"
#include "FuzzDrawing.h"
#include "codepage/CodePages.h"

namespace {

using namespace pv::viewer;
using fuzz::ClampedProjection;
using fuzz::ReadDrawing;

template <typename F>
void ForEachEntity(const DXF_Object& drawing, F&& f) {
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) f(*e);
    }
  }
}

size_t EntityCount(const DXF_Object& drawing, bool withBlocks = true) {
  size_t count = 0;
  ForEachEntity(drawing, [&](const DXF_Entity& e) { count += withBlocks || !dynamic_cast<const Block_*>(&e); });
  return count;
}

// The names defined more than once (as readers compare them, by the rule given).
std::set<std::string> TwiceDefined(const DXF_Object& drawing, NameCase rule) {
  BlockNames seen(rule);
  std::set<std::string> twice;
  ForEachEntity(drawing, [&](const DXF_Entity& e) {
    const auto* block = dynamic_cast<const Block_*>(&e);
    if (!block) return;
    if (seen.Taken(block->Name())) twice.insert(NameKey(block->Name(), rule));
    seen.Take(block->Name());
  });
  return twice;
}

// What the reader gives is well-formed UTF-8 of at most 255 characters, and so must every
// name a merge makes be.
bool BlockNamesWellFormed(const DXF_Object& drawing) {
  bool wellFormed = true;
  ForEachEntity(drawing, [&](const DXF_Entity& e) {
    const auto* block = dynamic_cast<const Block_*>(&e);
    if (!block) return;
    const std::string& name = block->Name();
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++characters) {
      char32_t c = 0;
      const size_t length = pv::codepage::DecodeUtf8(name, i, c);
      if (length == 0) {
        wellFormed = false;
        return;
      }
      i += length;
    }
    wellFormed = wellFormed && characters <= 255;
  });
  return wellFormed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t rest = size - 4;
  const size_t split = (size_t(data[0]) << 24 | size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3]) % (rest + 1);
  const char* text = reinterpret_cast<const char*>(data + 4);
  std::unique_ptr<DXF_Object> first = ReadDrawing(std::string(text, split), "first");
  std::unique_ptr<DXF_Object> second = ReadDrawing(std::string(text + split, rest - split), "second");
  const size_t total = EntityCount(*first) + EntityCount(*second);
  const size_t drawn = EntityCount(*first, false) + EntityCount(*second, false);
  const NameCase rule = MergedNameCase(first->Names(), second->Names());
  const std::set<std::string> twiceBefore = TwiceDefined(*first, rule);
  const bool wellFormed = BlockNamesWellFormed(*first) && BlockNamesWellFormed(*second);
  first->Merge(*second);
  if (wellFormed && !BlockNamesWellFormed(*first)) std::abort();
  if (EntityCount(*second) != 0) std::abort();
  if (EntityCount(*first) > total || EntityCount(*first, false) != drawn) std::abort();
  for (const std::string& name : TwiceDefined(*first, rule)) {
    if (!twiceBefore.contains(name)) std::abort();
  }
  second.reset();
  pv::canvas::RecordingCanvas canvas;
  for (int i = 0; i < first->LayerCount(); ++i) {
    DXF_Layer* layer = first->Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      Entity_List* list = layer->List(static_cast<size_t>(j));
      list->DrawAll(canvas, nullptr, ClampedProjection, nullptr);
      canvas.Clear();
    }
  }
  first->RemoveEmptyLayers();
  return 0;
}
