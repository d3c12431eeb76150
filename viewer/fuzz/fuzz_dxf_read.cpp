// Reads arbitrary bytes as a DXF file, answering every prompt with OK, then draws and
// describes what was read, saves it with the groups its entities kept and reads the saved
// text again, which must hold every block read and the same texts and names.
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "DXF_blocks.h"
#include "DXF_write.h"
#include "FuzzDrawing.h"

using namespace pv::viewer;
using pv::viewer::fuzz::ClampedProjection;

static size_t BlockCount(const DXF_Object& drawing) {
  size_t count = 0;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      const Entity_List* list = layer->List(static_cast<size_t>(j));
      if (list->Name() == "Block_") count += list->Count();
    }
  }
  return count;
}

// The texts and names of a drawing: layers, blocks, texts, attribute tags and values, the
// blocks inserts name.
static void AddStrings(const DXF_Entity& e, std::multiset<std::string>& strings) {
  if (const auto* attrib = dynamic_cast<const Attrib_*>(&e)) strings.insert(attrib->Tag());
  if (const auto* text = dynamic_cast<const Text_*>(&e)) strings.insert(text->Text());
  if (const auto* insert = dynamic_cast<const Insert_*>(&e)) {
    strings.insert(insert->BlockName());
    for (const auto& attrib : insert->Attribs()) AddStrings(*attrib, strings);
  }
  if (const auto* block = dynamic_cast<const Block_*>(&e)) {
    strings.insert(block->Name());
    for (const auto& inner : block->Entities()) AddStrings(*inner, strings);
  }
}

static std::multiset<std::string> Strings(const DXF_Object& drawing) {
  std::multiset<std::string> strings;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    strings.insert(layer->Name());
    for (int j = 0; j < layer->ListCount(); ++j) {
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) AddStrings(*e, strings);
    }
  }
  return strings;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<DXF_Object> read = fuzz::ReadDrawing(std::string(reinterpret_cast<const char*>(data), size));
  DXF_Object& drawing = *read;
  pv::canvas::RecordingCanvas canvas;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      Entity_List* list = layer->List(static_cast<size_t>(j));
      list->DrawAll(canvas, nullptr, ClampedProjection, nullptr);
      list->DrawAllVertices(canvas, nullptr, ClampedProjection, nullptr);
      for (const auto& e : list->Entities()) {
        try {
          (void)e->Details();
        } catch (const std::runtime_error&) {
          // an insert of an unnamed block has no details
        }
      }
      canvas.Clear();
    }
  }
  std::ostringstream saved;
  DXF_Writer writer(saved, LayerViews(drawing), drawing.CodePage());
  writer.WriteDxfFile();
  const std::unique_ptr<DXF_Object> back = fuzz::ReadDrawing(saved.str());
  // A save loses no block that was read, and every text and name reads back as it was saved,
  // whatever characters it holds.
  if (BlockCount(*back) < BlockCount(drawing)) __builtin_trap();
  if (Strings(*back) != Strings(drawing)) __builtin_trap();
  return 0;
}
