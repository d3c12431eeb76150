// Reads arbitrary bytes as a DXF file, answering every prompt with OK, then draws and
// describes what was read, saves it with the groups its entities kept and reads the saved
// text again, which must hold every block read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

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
  // A save loses no block that was read.
  if (BlockCount(*fuzz::ReadDrawing(saved.str())) < BlockCount(drawing)) __builtin_trap();
  return 0;
}
