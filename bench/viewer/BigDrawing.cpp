/*
 * Finds or makes the large benchmark drawing and reads it. BigDrawingFile runs a Python script
 * once into a side file and renames it into place, ReadBigDrawing reads the result, and DrawnLists
 * and EntityCount walk every layer's lists except those named "Block_".
 */
#include "BigDrawing.h"

#include <cstdlib>
#include <string>

#include "Thinkbox.h"

namespace pv::viewer {

namespace fs = std::filesystem;

fs::path BigDrawingFile(BigMix mix) {
  const bool shapes = mix == BigMix::Shapes;
  const fs::path file = fs::path(BENCH_DATA_DIR) / (shapes ? "big_r12_shapes.dxf" : "big_r12.dxf");
  if (fs::exists(file)) return file;
  fs::create_directories(file.parent_path());
  // The script writes under a side name, and only a run that exits with zero is renamed, so a run
  // cut short leaves nothing the exists check would take as finished.
  const fs::path partial = file.string() + ".part";
  const std::string command = "/usr/bin/python3 '" + std::string(BENCH_VIEWER_DIR) + "/make_big_r12.py' '" +
                              partial.string() + "' " + std::to_string(kBigEntities) + (shapes ? " shapes" : " lines");
  // A failed script gives an empty path, which ReadBigDrawing turns into nullptr.
  if (std::system(command.c_str()) != 0) return {};
  fs::rename(partial, file);
  return file;
}

std::unique_ptr<DXF_Object> ReadBigDrawing(BigMix mix) {
  const fs::path file = BigDrawingFile(mix);
  if (file.empty()) return nullptr;
  NullBusyBox busy;
  GoOnPrompts prompts;
  return DXF_Object::CreateFromFile(file, nullptr, busy, prompts);
}

std::vector<Entity_List*> DrawnLists(const DXF_Object& drawing) {
  std::vector<Entity_List*> lists;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      Entity_List* list = layer->List(static_cast<size_t>(j));
      if (list->Name() != "Block_") lists.push_back(list);
    }
  }
  return lists;
}

size_t EntityCount(const DXF_Object& drawing) {
  size_t n = 0;
  for (const Entity_List* list : DrawnLists(drawing)) n += list->Count();
  return n;
}

}  // namespace pv::viewer
