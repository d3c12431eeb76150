/*
 * Writes drawings as ASCII DXF: a HEADER with the code page and extents, a TABLES section holding
 * one viewport and the layers, a BLOCKS section taken from the "Block_" lists of layer "0", and an
 * ENTITIES section from every other list, closed by EOF. LayerViews turns either a whole drawing
 * or a selection into the layer views the writer walks; for a selection it also adds each block
 * list that its inserts reach. WriteDxfFile sends the text through the code page's encoder into a
 * ReplacingFile, commits it only once writing has finished, and rethrows any failure with the file
 * name attached.
 */
#include "DXF_write.h"

#include <algorithm>
#include <cfloat>
#include <ostream>
#include <stdexcept>
#include <streambuf>

#include "DXF_blocks.h"
#include "DXF_numbers.h"
#include "file/ReplacingFile.h"

namespace pv::viewer {

// encoder_ wraps the target's own stream buffer, so text written to out_ is encoded and lands in
// the same buffer as target_; it is built from codePage_, which therefore has to be initialised
// first.
DXF_Writer::DXF_Writer(std::ostream& out, std::vector<DxfLayerView> layers, const DxfCodePage& codePage)
    : target_(out),
      codePage_(codePage.ForSaving()),
      encoder_(*out.rdbuf(), codePage_),
      out_(&encoder_),
      layers_(std::move(layers)) {}

// Both streams are tested: out_ fails when encoding fails, and target_ fails when the underlying
// buffer does.
void DXF_Writer::Check() {
  if (!out_ || !target_) throw std::ios_base::failure("Write error");
}

void DXF_Writer::WritePair(int code, std::string_view value) { WriteDxfPair(out_, code, value); }

// out_ is flushed before target_ so the encoder hands over its last text before the buffer below
// is flushed; Check comes last to catch errors that only show up on flushing.
void DXF_Writer::WriteDxfFile() {
  WriteHeader();
  WriteTables();
  WriteBlocks();
  WriteEntities();
  WritePair(0, "EOF");
  out_.flush();
  target_.flush();
  Check();
}

void DXF_Writer::WriteHeader() {
  // The extents start inverted so the first point grown into them replaces both; if no list grows
  // them, the header is written with min at 1e10 and max at -1e10.
  Point3D min{1e10, 1e10, 1e10};
  Point3D max{-1e10, -1e10, -1e10};
  for (const DxfLayerView& layer : layers_) {
    for (const Entity_List* list : layer.lists) list->GrowExtents(max, min);
  }
  // What an insert scales beyond the double range is held at its end, as the reader holds it:
  // "INF" is no number to other readers.
  auto writeExtent = [&](std::string_view name, const Point3D& p) {
    WritePair(9, name);
    WritePair(10, DxfGeneralText(std::clamp(p.x, -DBL_MAX, DBL_MAX)));
    WritePair(20, DxfGeneralText(std::clamp(p.y, -DBL_MAX, DBL_MAX)));
    WritePair(30, DxfGeneralText(std::clamp(p.z, -DBL_MAX, DBL_MAX)));
  };
  WritePair(0, "SECTION");
  WritePair(2, "HEADER");
  WritePair(9, "$DWGCODEPAGE");
  WritePair(3, codePage_.DeclaredName());
  writeExtent("$EXTMIN", min);
  writeExtent("$EXTMAX", max);
  WritePair(0, "ENDSEC");
  Check();
}

void DXF_Writer::WriteTables() {
  WritePair(0, "SECTION");
  WritePair(2, "TABLES");
  WritePair(0, "TABLE");
  WritePair(2, "VPORT");
  WritePair(0, "VPORT");
  WritePair(2, "*ACTIVE");
  WritePair(41, "  1.000000");
  WritePair(0, "ENDTAB");
  WritePair(0, "TABLE");
  WritePair(2, "LAYER");
  // Layers are written in the reverse of their order in layers_.
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    WritePair(0, "LAYER");
    WritePair(2, layer->name);
    WritePair(62, std::to_string(layer->colour));
  }
  WritePair(0, "ENDTAB");
  WritePair(0, "ENDSEC");
  Check();
}

void DXF_Writer::WriteBlocks() {
  WritePair(0, "SECTION");
  WritePair(2, "BLOCKS");
  // If several views are named "0", the last one is used; "Block_" lists held by any other view
  // are written in neither section.
  const DxfLayerView* zero = nullptr;
  for (const DxfLayerView& layer : layers_) {
    if (layer.name == "0") zero = &layer;
  }
  if (zero) {
    for (const Entity_List* list : zero->lists) {
      if (list->Name() != "Block_") continue;
      for (const auto& entity : list->Entities()) entity->WriteToDxf(out_, zero->name);
      Check();
    }
  }
  WritePair(0, "ENDSEC");
  Check();
}

void DXF_Writer::WriteEntities() {
  WritePair(0, "SECTION");
  WritePair(2, "ENTITIES");
  for (const DxfLayerView& layer : layers_) {
    for (const Entity_List* list : layer.lists) {
      if (list->Name() == "Block_") continue;
      for (const auto& entity : list->Entities()) entity->WriteToDxf(out_, layer.name);
      Check();
    }
  }
  WritePair(0, "ENDSEC");
  Check();
}

std::vector<DxfLayerView> LayerViews(const DXF_Object& drawing) {
  std::vector<DxfLayerView> views;
  // One view per layer, in index order, holding all of that layer's lists.
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    DxfLayerView view{layer->Name(), layer->Colour(), {}};
    for (int j = 0; j < layer->ListCount(); ++j) view.lists.push_back(layer->List(static_cast<size_t>(j)));
    views.push_back(std::move(view));
  }
  return views;
}

namespace {

// An insert adds its block list once, and one without a block list adds nothing; a block walks its
// own entities so that inserts nested inside blocks are found too.
void AddBlockListsUsedBy(const DXF_Entity& entity, std::vector<const Entity_List*>& lists) {
  if (const auto* insert = dynamic_cast<const Insert_*>(&entity)) {
    const Entity_List* blocks = insert->BlockList();
    if (blocks && std::find(lists.begin(), lists.end(), blocks) == lists.end()) lists.push_back(blocks);
  } else if (const auto* block = dynamic_cast<const Block_*>(&entity)) {
    for (const auto& e : block->Entities()) AddBlockListsUsedBy(*e, lists);
  }
}

// The lists and every block list that inserts among them, or inside those blocks, use.
std::vector<const Entity_List*> WithBlocksInUse(const std::vector<Entity_List*>& chosen) {
  std::vector<const Entity_List*> lists(chosen.begin(), chosen.end());
  // An index is used rather than iterators because push_back may reallocate; each list is added
  // only once, so the loop ends.
  for (size_t i = 0; i < lists.size(); ++i) {  // block lists added here are walked in turn
    for (const auto& e : lists[i]->Entities()) AddBlockListsUsedBy(*e, lists);
  }
  return lists;
}

}  // namespace

std::vector<DxfLayerView> LayerViews(const selection_lists& selection) {
  std::vector<DxfLayerView> views;
  for (const Entity_List* list : WithBlocksInUse(selection.lists)) {
    // Block lists, and lists that have no owner, go to the view "0" so WriteBlocks finds them. For
    // example, a chosen list on "Walls" that inserts a block gives the views "Walls" and "0", both
    // with colour 0.
    const bool blocks = list->Name() == "Block_";
    const std::string name = list->Owner() && !blocks ? list->Owner()->Name() : std::string("0");
    auto view = std::find_if(views.begin(), views.end(), [&](const DxfLayerView& v) { return v.name == name; });
    if (view == views.end()) view = views.insert(views.end(), DxfLayerView{name, 0, {}});
    view->lists.push_back(list);
  }
  return views;
}

namespace {

// The writer's text goes straight into the file that replaces the old one; a write that
// fails sets the stream's bad bit, which the writer checks.
class ReplacingFileBuf final : public std::streambuf {
 public:
  explicit ReplacingFileBuf(pv::file::ReplacingFile& file) : file_(file) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    // Returning 0 on a failed write makes the ostream set its bad bit.
    return file_.Write(data, static_cast<size_t>(count)) ? count : 0;
  }
  int_type overflow(int_type c) override {
    // An EOF argument carries no character, so success is reported without writing anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return file_.Write(&ch, 1) ? c : traits_type::eof();
  }

 private:
  pv::file::ReplacingFile& file_;
};

}  // namespace

void WriteDxfFile(const std::filesystem::path& fileName, const std::vector<DxfLayerView>& layers,
                  const DxfCodePage& codePage) {
  // The file is created outside the try block so the handler can still read its Error.
  pv::file::ReplacingFile file(fileName);
  try {
    if (!file.IsOpen()) throw std::runtime_error(file.Error());
    ReplacingFileBuf buffer(file);
    std::ostream out(&buffer);
    DXF_Writer writer(out, layers, codePage);
    writer.WriteDxfFile();
    // Commit is reached only after the whole drawing was written without throwing.
    if (!file.Commit()) throw std::runtime_error(file.Error());
  } catch (const std::exception& e) {
    // The file's own reason ("No space left on device") says more than the stream's.
    const std::string why = file.Error().empty() ? e.what() : file.Error();
    throw std::runtime_error("Cannot write " + fileName.string() + ": " + why);
  }
}

void SaveToFile(const DXF_Object& drawing, const std::filesystem::path& fileName) {
  WriteDxfFile(fileName, LayerViews(drawing), drawing.CodePage());
}

void SaveAsDxf(const selection_lists& selection, const std::filesystem::path& fileName,
               const DxfCodePage& codePage) {
  WriteDxfFile(fileName, LayerViews(selection), codePage);
}

}  // namespace pv::viewer
