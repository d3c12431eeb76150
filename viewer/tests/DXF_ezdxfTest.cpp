// Files read by our reader and by an independent one (ezdxf, through dxf_expect.py) must agree:
// layers, entities per layer and list, block contents, and every top-level entity's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "DXF_write.h"
#include "TestSupport.h"

namespace pv::viewer {
namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

const fs::path kScripts = VIEWER_TEST_SCRIPTS;

std::vector<Row> Expectations(const fs::path& dxf) {
  std::string out;
  if (!test::RunCommand("/usr/bin/python3 '" + (kScripts / "dxf_expect.py").string() + "' '" + dxf.string() + "'", out)) {
    ADD_FAILURE() << "dxf_expect.py failed on " << dxf;
    return {};
  }
  std::vector<Row> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Row row;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) row.push_back(field);
    if (line.ends_with('\t')) row.emplace_back();
    rows.push_back(row);
  }
  return rows;
}

struct Read {
  test::RecordingPrompts prompts;
  test::RecordingBusyBox busy;
  std::vector<std::string> skipped;
  std::unique_ptr<DXF_Object> drawing;
};

std::unique_ptr<Read> ReadFile(const fs::path& file) {
  auto r = std::make_unique<Read>();
  r->drawing = DXF_Object::CreateFromFile(file, &r->skipped, r->busy, r->prompts);
  return r;
}

Entity_List* FindList(const DXF_Object& d, std::string_view layer, std::string_view list) {
  for (int i = 0; i < d.LayerCount(); ++i) {
    DXF_Layer* l = d.Layer(static_cast<size_t>(i));
    if (l->Name() != layer) continue;
    for (int j = 0; j < l->ListCount(); ++j) {
      if (l->List(static_cast<size_t>(j))->Name() == list) return l->List(static_cast<size_t>(j));
    }
  }
  return nullptr;
}

double Num(const Row& row, size_t i) { return std::stod(row.at(i)); }

void ExpectPoint(const Point3D& p, const Row& row, size_t at, const std::string& where) {
  EXPECT_NEAR(p.x, Num(row, at), 1e-9) << where;
  EXPECT_NEAR(p.y, Num(row, at + 1), 1e-9) << where;
  EXPECT_NEAR(p.z, Num(row, at + 2), 1e-9) << where;
}

// Values of one ENT row (layer, list, index, colour, values...) against our entity.
void CompareEntity(const DXF_Entity& e, const Row& row) {
  const std::string where = row[1] + "/" + row[2] + "#" + row[3];
  const std::string& kind = row[2];
  EXPECT_EQ(e.ColorIndex(), std::stoi(row[4])) << where;
  constexpr size_t v = 5;
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  if (kind == "Point_") {
    ExpectPoint(dynamic_cast<const Point_&>(e).GetPoint(), row, v, where);
  } else if (kind == "Line_") {
    const auto& l = dynamic_cast<const Line_&>(e);
    ExpectPoint(l.GetPoint(), row, v, where);
    ExpectPoint(l.EndPoint(), row, v + 3, where);
  } else if (kind == "Circle_" || kind == "Arc_") {
    const auto& c = dynamic_cast<const Circle_&>(e);
    ExpectPoint(c.GetPoint(), row, v, where);
    EXPECT_NEAR(c.Radius(), Num(row, v + 3), 1e-9) << where;
    if (kind == "Arc_") {
      const auto& a = dynamic_cast<const Arc_&>(e);
      EXPECT_NEAR(a.StartAngle() * kDegrees, Num(row, v + 4), 1e-9) << where;
      EXPECT_NEAR(a.EndAngle() * kDegrees, Num(row, v + 5), 1e-9) << where;
    }
  } else if (kind == "Text_") {
    const auto& t = dynamic_cast<const Text_&>(e);
    ExpectPoint(t.GetPoint(), row, v, where);
    EXPECT_NEAR(t.Height(), Num(row, v + 3), 1e-9) << where;
    EXPECT_EQ(t.Text(), row.at(v + 4)) << where;
  } else if (kind == "Insert_") {
    const auto& i = dynamic_cast<const Insert_&>(e);
    ExpectPoint(i.GetPoint(), row, v, where);
    ExpectPoint(i.Scale(), row, v + 3, where);
    EXPECT_NEAR(i.Rotation() * kDegrees, Num(row, v + 6), 1e-9) << where;
    EXPECT_EQ(i.Attribs().size(), std::stoul(row.at(v + 7))) << where;
    EXPECT_EQ(i.BlockName(), row.at(v + 8)) << where;
  } else if (kind == "Polyline_") {
    const auto& p = dynamic_cast<const Polyline_&>(e);
    EXPECT_EQ(p.Closed(), row.at(v) == "1") << where;
    ASSERT_EQ(p.Points().size(), std::stoul(row.at(v + 1))) << where;
    for (size_t k = 0; k < p.Points().size(); ++k) ExpectPoint(p.Points()[k], row, v + 2 + 3 * k, where);
  } else if (kind == "Face3D_" || kind == "Solid_") {
    const auto& f = dynamic_cast<const Polyline_&>(e);
    ASSERT_EQ(f.Points().size(), std::stoul(row.at(v))) << where;
    for (size_t k = 0; k < f.Points().size(); ++k) ExpectPoint(f.Points()[k], row, v + 1 + 3 * k, where);
  } else if (kind == "Polygon_mesh_") {
    const auto& m = dynamic_cast<const Polygon_mesh_&>(e);
    EXPECT_EQ(m.M(), std::stoi(row.at(v))) << where;
    EXPECT_EQ(m.N(), std::stoi(row.at(v + 1))) << where;
    EXPECT_EQ(m.Points().size(), std::stoul(row.at(v + 2))) << where;
  } else if (kind == "Polyface_mesh_") {
    const auto& m = dynamic_cast<const Polyface_mesh_&>(e);
    EXPECT_EQ(m.Points().size(), std::stoul(row.at(v))) << where;
    EXPECT_EQ(m.Faces().size(), std::stoul(row.at(v + 1))) << where;
  }
}

void CompareWithEzdxf(const fs::path& file) {
  SCOPED_TRACE(file.filename().string());
  const auto rows = Expectations(file);
  ASSERT_FALSE(rows.empty());
  const auto read = ReadFile(file);
  const DXF_Object& d = *read->drawing;
  EXPECT_TRUE(read->prompts.errors.empty()) << read->prompts.errors.front();
  EXPECT_TRUE(read->prompts.warnings.empty()) << read->prompts.warnings.front();

  size_t tableLayers = 0;
  std::map<std::pair<std::string, std::string>, size_t> expectedCounts;
  std::map<std::string, std::map<std::string, size_t>> expectedBlocks;
  size_t expectedBlockCount = 0;
  for (const Row& row : rows) {
    if (row[0] == "LAYER") {
      ASSERT_LT(tableLayers, static_cast<size_t>(d.LayerCount()));
      EXPECT_EQ(d.Layer(tableLayers)->Name(), row[1]);
      EXPECT_EQ(d.Layer(tableLayers)->Colour(), std::stoi(row[2])) << row[1];
      ++tableLayers;
    } else if (row[0] == "COUNT") {
      expectedCounts[{row[1], row[2]}] = std::stoul(row[3]);
    } else if (row[0] == "BLOCKS") {
      expectedBlockCount = std::stoul(row[1]);
    } else if (row[0] == "BLOCK") {
      expectedBlocks[row[1]][row[2]] = std::stoul(row[3]);
    } else if (row[0] == "ENT") {
      Entity_List* list = FindList(d, row[1], row[2]);
      ASSERT_NE(list, nullptr) << row[1] << "/" << row[2];
      ASSERT_LT(std::stoul(row[3]), list->Count());
      CompareEntity(*list->Entity(std::stoul(row[3])), row);
    }
  }
  // Every list we made holds what ezdxf counts (blocks apart).
  size_t blocks = 0;
  for (int i = 0; i < d.LayerCount(); ++i) {
    DXF_Layer* layer = d.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      Entity_List* list = layer->List(static_cast<size_t>(j));
      if (list->Name() == "Block_") {
        blocks += list->Count();
        for (const auto& e : list->Entities()) {
          const auto& block = dynamic_cast<const Block_&>(*e);
          std::map<std::string, size_t> ours;
          for (const auto& inner : block.Entities()) ++ours[inner->ClassName()];
          const auto it = expectedBlocks.find(block.Name());
          const std::map<std::string, size_t> theirs = it == expectedBlocks.end() ? decltype(ours){} : it->second;
          EXPECT_EQ(ours, theirs) << block.Name();
          if (it != expectedBlocks.end()) expectedBlocks.erase(it);
        }
        continue;
      }
      const auto key = std::make_pair(layer->Name(), list->Name());
      EXPECT_EQ(list->Count(), expectedCounts[key]) << key.first << "/" << key.second;
      expectedCounts.erase(key);
    }
  }
  for (const auto& [key, n] : expectedCounts) ADD_FAILURE() << "missing " << key.first << "/" << key.second << " " << n;
  for (const auto& [name, lists] : expectedBlocks) ADD_FAILURE() << "missing block " << name;
  EXPECT_EQ(blocks, expectedBlockCount);
}

class EzdxfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf')";
  }
};

TEST_F(EzdxfTest, FixtureWithEveryEntityKind) {
  const fs::path dir = fs::temp_directory_path() / ("dxf_fixture_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "every_entity_r12.dxf";
  std::string out;
  ASSERT_TRUE(test::RunCommand("/usr/bin/python3 '" + (kScripts / "make_fixture.py").string() + "' '" + file.string() + "'", out));
  CompareWithEzdxf(file);
  // Blocks of the fixture resolve and draw; the insert of DOOR is drawn scaled and turned.
  const auto read = ReadFile(file);
  Entity_List* doors = FindList(*read->drawing, "DOORS", "Insert_");
  ASSERT_NE(doors, nullptr);
  canvas::RecordingCanvas canvas;
  auto tenPixels = [](void*, const Point3D& p, const Matrix4x4* m) {
    const Point3D q = m ? DXF_Utils::TransformPoint(*m, p) : p;
    return canvas::TPoint{static_cast<int32_t>(std::lround(q.x * 10)), static_cast<int32_t>(std::lround(-q.y * 10))};
  };
  doors->DrawAll(canvas, nullptr, tenPixels, nullptr);
  EXPECT_GT(canvas.Count(canvas::CanvasOp::Arc), 0u);
  EXPECT_EQ(canvas.Count(canvas::CanvasOp::TextOut), 1u);  // the attribute; the definition is not drawn
  // ezdxf writes an empty extents box; ours is computed from the entities.
  EXPECT_LT(read->drawing->GetMinExtents().x, read->drawing->GetMaxExtents().x);
  fs::remove_all(dir);
}

// A box of six numbers from a line of dxf_extents.py: min x, y, z, max x, y, z.
struct Box {
  Point3D min, max;
};

std::map<std::string, Box> EzdxfExtents(const fs::path& dxf) {
  std::string out;
  if (!test::RunCommand("/usr/bin/python3 '" + (kScripts / "dxf_extents.py").string() + "' '" + dxf.string() + "'",
                        out)) {
    ADD_FAILURE() << "dxf_extents.py failed on " << dxf;
    return {};
  }
  std::map<std::string, Box> boxes;
  std::istringstream lines(out);
  std::string name;
  Box b;
  while (lines >> name >> b.min.x >> b.min.y >> b.min.z >> b.max.x >> b.max.y >> b.max.z) boxes[name] = b;
  return boxes;
}

// ezdxf measures curves on their flattened path, a little outside the true curve.
void ExpectSameBox(const Point3D& min, const Point3D& max, const Box& want, const std::string& what) {
  constexpr double kTolerance = 0.01;
  const double got[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
  const double expected[6] = {want.min.x, want.min.y, want.min.z, want.max.x, want.max.y, want.max.z};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], kTolerance) << what << " coordinate " << i;
}

// A drawing made of inserts: the extents the reader works out, and those the writer saves, are
// the box of what the blocks draw through the inserts, nested ones included; inserts that draw
// nothing (an empty block, a block of only an attribute definition) add nothing.
TEST_F(EzdxfTest, ExtentsOfADrawingOfInsertsAreWhatTheBlocksDraw) {
  const fs::path dir = fs::temp_directory_path() / ("dxf_inserts_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "inserts_r12.dxf";
  std::string out;
  ASSERT_TRUE(test::RunCommand(
      "/usr/bin/python3 '" + (kScripts / "make_insert_fixture.py").string() + "' '" + file.string() + "'", out));
  const auto original = EzdxfExtents(file);
  ASSERT_EQ(original.count("DRAWN"), 1u);
  const Box& drawn = original.at("DRAWN");

  const auto read = ReadFile(file);
  EXPECT_TRUE(read->prompts.errors.empty());
  ExpectSameBox(read->drawing->GetMinExtents(), read->drawing->GetMaxExtents(), drawn, "read");

  const fs::path saved = dir / "saved.dxf";
  SaveToFile(*read->drawing, saved);
  const auto written = EzdxfExtents(saved);
  ASSERT_EQ(written.count("HEADER"), 1u);
  ExpectSameBox(written.at("HEADER").min, written.at("HEADER").max, drawn, "saved $EXTMIN/$EXTMAX");
  fs::remove_all(dir);
}

class SharedDxfFiles : public EzdxfTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedDxfFiles, ReadAsEzdxfReadsThem) {
  const fs::path file = fs::path(PV_SHARED_DATA_DIR) / "dxf" / GetParam();
  if (!fs::exists(file)) GTEST_SKIP() << "shared test data not found: " << file;
  CompareWithEzdxf(file);
}

INSTANTIATE_TEST_SUITE_P(Real, SharedDxfFiles,
                         ::testing::Values("gather3_r12.dxf", "gear_r12.dxf", "offset_self_intersect_r12.dxf",
                                           "square_with_hole_r12.dxf", "librecad_block10_r2000.dxf",
                                           "librecad_dim_sample_r2000.dxf"));

// ---- A save keeps what it loaded --------------------------------------------------------

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The entities per layer and list, blocks included, as our reader holds them.
std::map<std::string, size_t> ListCounts(const DXF_Object& d) {
  std::map<std::string, size_t> counts;
  for (int i = 0; i < d.LayerCount(); ++i) {
    const DXF_Layer* layer = d.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      const Entity_List* list = layer->List(static_cast<size_t>(j));
      counts[layer->Name() + "/" + list->Name()] += list->Count();
    }
  }
  return counts;
}

// Loads a file, saves it and has ezdxf compare the two (dxf_save_compare.py): the same
// geometry in world coordinates, layers and spaces for every entity our reader keeps. The
// saved file also reads back into the same lists here.
void ExpectSavedAsLoaded(const fs::path& original, const fs::path& saved) {
  SCOPED_TRACE(original.filename().string());
  const auto read = ReadFile(original);
  ASSERT_TRUE(read->drawing);
  SaveToFile(*read->drawing, saved);
  std::string differences;
  const bool same = test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "dxf_save_compare.py") + " " +
                                         Quoted(original) + " " + Quoted(saved) + " 2>&1",
                                     differences);
  EXPECT_TRUE(same) << differences;
  const auto back = ReadFile(saved);
  EXPECT_TRUE(back->prompts.errors.empty()) << back->prompts.errors.front();
  EXPECT_TRUE(back->prompts.warnings.empty()) << back->prompts.warnings.front();
  EXPECT_EQ(ListCounts(*back->drawing), ListCounts(*read->drawing));
}

class SavedDxf : public EzdxfTest {
 protected:
  void SetUp() override {
    EzdxfTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "planview-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// One fixture per kind of thing the view does not use but a save must keep; each fails when
// the writer drops or rewrites it.
TEST_F(SavedDxf, KeepsWhatTheViewDoesNotUse) {
  for (const char* kind : {"polyline_planes", "polyline_arcs", "polyline_spline", "text_placement", "thickness",
                           "insert_space", "repeated_layer"}) {
    const fs::path original = dir_ / (std::string(kind) + ".dxf");
    std::string out;
    ASSERT_TRUE(test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "make_save_fixture.py") + " " + kind + " " +
                                     Quoted(original),
                                 out))
        << kind;
    ExpectSavedAsLoaded(original, dir_ / (std::string(kind) + "_saved.dxf"));
  }
}

TEST_F(SavedDxf, SharedFilesSaveAsTheyWereLoaded) {
  const fs::path folder = fs::path(PV_SHARED_DATA_DIR) / "dxf";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "shared test data not found: " << folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".dxf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) ExpectSavedAsLoaded(file, dir_ / ("saved_" + file.filename().string()));
}

// The seeds of the generated drawings: a handful in every run; PV_DXF_SEEDS=N explores N.
std::vector<int> DrawingSeeds() {
  int count = 6;
  if (const char* n = std::getenv("PV_DXF_SEEDS")) count = std::max(1, std::atoi(n));
  std::vector<int> seeds(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) seeds[static_cast<size_t>(i)] = i + 1;
  return seeds;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Generated drawings mixing every kind the reader reads: each saves as it was loaded, and a
// saved file read and saved again twice comes out byte for byte the same.
TEST_F(SavedDxf, GeneratedDrawingsSaveAsLoadedAndSaveAgainTheSame) {
  for (const int seed : DrawingSeeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path original = dir_ / ("random_" + std::to_string(seed) + ".dxf");
    std::string out;
    ASSERT_TRUE(test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "make_random_drawing.py") + " " +
                                     std::to_string(seed) + " " + Quoted(original),
                                 out));
    const fs::path saved = dir_ / ("random_" + std::to_string(seed) + "_saved.dxf");
    ExpectSavedAsLoaded(original, saved);
    // A save writes the layer table last to first, so the layers come back in the first
    // save's order after two more.
    const fs::path again = dir_ / ("random_" + std::to_string(seed) + "_again.dxf");
    const fs::path third = dir_ / ("random_" + std::to_string(seed) + "_third.dxf");
    SaveToFile(*ReadFile(saved)->drawing, again);
    SaveToFile(*ReadFile(again)->drawing, third);
    EXPECT_TRUE(FileText(saved) == FileText(third)) << "a third save differs from the first";
  }
}

// Generated drawings without texts or bulges (what the view draws of those is its own): the
// extents are what ezdxf measures of the model space, inserts followed.
TEST_F(SavedDxf, ExtentsOfGeneratedDrawingsAreWhatEzdxfMeasures) {
  for (const int seed : DrawingSeeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path file = dir_ / ("shapes_" + std::to_string(seed) + ".dxf");
    std::string out;
    ASSERT_TRUE(test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "make_random_drawing.py") + " " +
                                     std::to_string(seed) + " " + Quoted(file) + " --no-text",
                                 out));
    const auto boxes = EzdxfExtents(file);
    if (!boxes.count("DRAWN")) continue;
    const auto read = ReadFile(file);
    ExpectSameBox(read->drawing->GetMinExtents(), read->drawing->GetMaxExtents(), boxes.at("DRAWN"), "read");
  }
}

// Every layer name, block name, text, attribute tag and value, with where it stands.
std::multiset<std::string> TextsAndNames(const DXF_Object& d) {
  std::multiset<std::string> found;
  std::function<void(const DXF_Entity&, const std::string&)> add = [&](const DXF_Entity& e, const std::string& where) {
    if (const auto* attrib = dynamic_cast<const Attrib_*>(&e)) found.insert(where + " tag " + attrib->Tag());
    if (const auto* text = dynamic_cast<const Text_*>(&e)) found.insert(where + " text " + text->Text());
    if (const auto* insert = dynamic_cast<const Insert_*>(&e)) {
      found.insert(where + " insert of " + insert->BlockName());
      for (const auto& attrib : insert->Attribs()) add(*attrib, where + " attribute");
    }
    if (const auto* block = dynamic_cast<const Block_*>(&e)) {
      found.insert("block " + block->Name());
      for (const auto& inner : block->Entities()) add(*inner, "in block " + block->Name());
    }
  };
  for (int i = 0; i < d.LayerCount(); ++i) {
    const DXF_Layer* layer = d.Layer(static_cast<size_t>(i));
    found.insert("layer " + layer->Name());
    for (int j = 0; j < layer->ListCount(); ++j) {
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) add(*e, "on " + layer->Name());
    }
  }
  return found;
}

// A saved file read and saved again twice comes out byte for byte the same (each save writes
// the layers last to first, so they are back in order after two more).
void ExpectSavesAgainTheSame(const fs::path& saved) {
  fs::path again = saved;
  again.replace_extension(".again.dxf");
  fs::path third = saved;
  third.replace_extension(".third.dxf");
  SaveToFile(*ReadFile(saved)->drawing, again);
  SaveToFile(*ReadFile(again)->drawing, third);
  EXPECT_TRUE(FileText(saved) == FileText(third)) << "a third save of " << saved.filename() << " differs from the first";
}

// Drawings whose save other readers, or ours, used to read as another drawing: what the texts
// hold (line ends, characters beyond U+FFFF), attributes of a later release, an insert that
// draws beyond the double range. Each save means to ezdxf what the original did and reads back
// here as the drawing that was saved, with the same texts and names, twice over.
TEST_F(SavedDxf, ReadsBackAsSavedInOtherReadersAndInOurs) {
  for (const char* kind : {"control_characters", "r2018_attributes", "huge_insert", "long_emoji"}) {
    SCOPED_TRACE(kind);
    const fs::path original = dir_ / (std::string(kind) + ".dxf");
    std::string out;
    ASSERT_TRUE(test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "make_save_fixture.py") + " " + kind + " " +
                                     Quoted(original),
                                 out));
    const fs::path saved = dir_ / (std::string(kind) + "_saved.dxf");
    ExpectSavedAsLoaded(original, saved);
    EXPECT_EQ(TextsAndNames(*ReadFile(saved)->drawing), TextsAndNames(*ReadFile(original)->drawing));
    ExpectSavesAgainTheSame(saved);
  }
}

// What an insert draws beyond the double range is saved as extents at the range's end, which
// other readers take for the numbers ours reads.
TEST_F(SavedDxf, ExtentsBeyondTheDoubleRangeAreSavedAsNumbers) {
  const fs::path original = dir_ / "huge_insert.dxf";
  std::string out;
  ASSERT_TRUE(test::RunCommand(
      "/usr/bin/python3 " + Quoted(kScripts / "make_save_fixture.py") + " huge_insert " + Quoted(original), out));
  const auto read = ReadFile(original);
  const fs::path saved = dir_ / "huge_insert_saved.dxf";
  SaveToFile(*read->drawing, saved);
  std::string header;
  ASSERT_TRUE(test::RunCommand("/usr/bin/python3 -c 'import sys, ezdxf; h = ezdxf.readfile(sys.argv[1]).header; "
                               "print(*(repr(float(v)) for name in (\"$EXTMIN\", \"$EXTMAX\") for v in h[name]))' " +
                                   Quoted(saved),
                               header));
  std::istringstream values(header);
  std::vector<double> ezdxf;
  for (std::string v; values >> v;) ezdxf.push_back(std::strtod(v.c_str(), nullptr));
  const Point3D& min = read->drawing->GetMinExtents();
  const Point3D& max = read->drawing->GetMaxExtents();
  EXPECT_EQ(ezdxf, (std::vector<double>{min.x, min.y, min.z, max.x, max.y, max.z})) << header;
}

// ---- Texts in the drawing's code page ----------------------------------------------------

// Drawings whose texts and names are not ASCII, each in the code page its release keeps them
// in (made by make_codepage_fixture.py).
class CodePageDxf : public SavedDxf {
 protected:
  static fs::path Fixture(const std::string& kind) { return kScripts / "codepage" / (kind + ".dxf"); }
};

const char* const kCodePageKinds[] = {"r12_ansi_1251", "r2000_ansi_1251", "r12_ansi_1252", "r2013_utf8", "r2018_utf8"};

// Layer names, texts and block names come out as the characters ezdxf reads.
TEST_F(CodePageDxf, TextsAndNamesReadAsEzdxfReadsThem) {
  for (const char* kind : kCodePageKinds) CompareWithEzdxf(Fixture(kind));
}

// A saved drawing means to ezdxf what the loaded one did, texts, layer and block names,
// attribute tags and values included, and says in which code page it is.
TEST_F(CodePageDxf, ASaveKeepsWhatTheTextsMean) {
  struct Case {
    const char* kind;
    const char* declared;
  };
  for (const Case& c : {Case{"r12_ansi_1251", "ANSI_1251"}, Case{"r2000_ansi_1251", "ANSI_1251"},
                        Case{"r12_ansi_1252", "ANSI_1252"}, Case{"r2013_utf8", "ANSI_1251"},
                        Case{"r2018_utf8", "ANSI_1251"},
                        // No table here: read as ANSI_1251, saved as read under the code page's own name.
                        Case{"r2000_ansi_932", "ANSI_932"}, Case{"r2000_ansi_936", "ANSI_936"}}) {
    const fs::path saved = dir_ / (std::string(c.kind) + "_saved.dxf");
    ExpectSavedAsLoaded(Fixture(c.kind), saved);
    EXPECT_NE(FileText(saved).find("\r\n$DWGCODEPAGE\r\n3\r\n" + std::string(c.declared) + "\r\n"),
              std::string::npos)
        << c.kind;
    EXPECT_EQ(TextsAndNames(*ReadFile(saved)->drawing), TextsAndNames(*ReadFile(Fixture(c.kind))->drawing)) << c.kind;
    ExpectSavesAgainTheSame(saved);
  }
}

// A drawing merged from files of different code pages keeps every text's characters, and a
// second save of it reads back the same.
TEST_F(CodePageDxf, ADrawingMergedFromSeveralCodePagesKeepsEveryText) {
  std::vector<fs::path> originals;
  for (const char* kind : {"r12_ansi_1251", "r2013_utf8", "r12_ansi_1252", "r2018_utf8"}) originals.push_back(Fixture(kind));
  const auto merged = ReadFile(originals[0]);
  std::vector<std::unique_ptr<Read>> others;
  for (size_t i = 1; i < originals.size(); ++i) {
    others.push_back(ReadFile(originals[i]));
    merged->drawing->Merge(*others.back()->drawing);
  }
  const fs::path saved = dir_ / "merged.dxf";
  SaveToFile(*merged->drawing, saved);
  std::string command = "/usr/bin/python3 " + Quoted(kScripts / "dxf_save_compare.py");
  for (const fs::path& original : originals) command += " " + Quoted(original);
  std::string differences;
  EXPECT_TRUE(test::RunCommand(command + " " + Quoted(saved) + " 2>&1", differences)) << differences;
  // Our reader takes the save for the same drawing, and saves it as it was (the layers, which
  // each save writes last to first, back in order after two more saves).
  const auto back = ReadFile(saved);
  EXPECT_EQ(ListCounts(*back->drawing), ListCounts(*merged->drawing));
  const fs::path again = dir_ / "merged_again.dxf";
  const fs::path third = dir_ / "merged_third.dxf";
  SaveToFile(*back->drawing, again);
  SaveToFile(*ReadFile(again)->drawing, third);
  EXPECT_TRUE(FileText(third) == FileText(saved)) << "a third save differs from the first";
}

// A file that writes a backslash as "\U+005C" holds texts that read "\U+0000", "\U+D800" or
// "\U+D83D\U+DE00" as they stand. Other readers take any such form for its character, so a
// save writes each of those backslashes as "\U+005C" again: ezdxf's recovering reader, which
// decodes every form, reads the texts, attribute tags and values and layer names as they were.
TEST_F(SavedDxf, ATextThatReadsAsAnEscapeFormIsSavedAsText) {
  struct Literal {
    std::string inFile;  // with its backslashes as "\U+005C"
    std::string read;    // as ezdxf's escapes show what the text says
  };
  const Literal literals[] = {
      {"\\U+005CU+0000", "\\\\U+0000"},
      {"\\U+005CU+D800", "\\\\U+D800"},
      {"\\U+005CU+DFFF", "\\\\U+DFFF"},
      {"\\U+005CU+D83D\\U+005CU+DE00", "\\\\U+D83D\\\\U+DE00"},
      {"\\U+005CU+0041", "\\\\U+0041"},
      {"\\U+005Cu+00e9", "\\\\u+00e9"},
      {"a\\U+005CU+001Fb", "a\\\\U+001Fb"},
  };
  std::string text;
  auto pairs = [&](std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) (text += line) += "\r\n";
  };
  pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "9", "$DWGCODEPAGE", "3", "ANSI_1251",
         "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "70", "2", "10", "0", "20", "0",
         "0", "ATTDEF", "8", "0", "10", "0", "20", "0", "40", "1", "1", "", "3", "?", "2", "T", "70", "0",
         "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  std::vector<std::string> expected;
  for (const Literal& l : literals) {
    const std::string tag = "T" + l.inFile;
    pairs({"0", "TEXT", "8", l.inFile, "10", "0", "20", "0", "40", "1", "1", l.inFile});
    pairs({"0", "INSERT", "8", "0", "66", "1", "2", "B", "10", "0", "20", "0"});
    pairs({"0", "ATTRIB", "8", "0", "10", "0", "20", "0", "40", "1", "1", l.inFile, "2", tag, "70", "0"});
    pairs({"0", "SEQEND", "8", "0"});
    expected.insert(expected.end(), {"LAYER\t" + l.read, "TEXT\t" + l.read, "LAYER\t0", "TAG\tT" + l.read,
                                     "VALUE\t" + l.read});
  }
  pairs({"0", "ENDSEC", "0", "EOF"});
  const fs::path original = dir_ / "literal.dxf";
  std::ofstream(original, std::ios::binary) << text;
  auto ezdxfReads = [](const fs::path& dxf) {
    std::string out;
    EXPECT_TRUE(test::RunCommand("/usr/bin/python3 " + Quoted(kScripts / "dxf_texts.py") + " " + Quoted(dxf), out));
    std::vector<std::string> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  };
  ASSERT_EQ(ezdxfReads(original), expected) << "the file as made";

  const auto read = ReadFile(original);
  const fs::path saved = dir_ / "literal_saved.dxf";
  SaveToFile(*read->drawing, saved);
  std::vector<std::string> rows = ezdxfReads(saved);
  // A save writes the layer table last to first, and entities by layer: compare as sets.
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(ListCounts(*ReadFile(saved)->drawing), ListCounts(*read->drawing)) << "read back here";
}

TEST(SharedDxfFilesR2000, NoLongerComeOutEmpty) {
  const fs::path file = fs::path(PV_SHARED_DATA_DIR) / "dxf" / "librecad_dim_sample_r2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "shared test data not found: " << file;
  const auto read = ReadFile(file);
  EXPECT_TRUE(read->busy.Notes().empty() || read->busy.Notes() == std::vector<std::string>{"File contained no Max/Min extents. Scanning..."});
  EXPECT_EQ(FindList(*read->drawing, "0", "Line_")->Count(), 5u);
  EXPECT_EQ(FindList(*read->drawing, "0", "Block_")->Count(), 24u);
  // The entities this reader does not know are listed once each time they are met.
  EXPECT_NE(std::find(read->skipped.begin(), read->skipped.end(), "DIMENSION"), read->skipped.end());
  EXPECT_NE(std::find(read->skipped.begin(), read->skipped.end(), "MTEXT"), read->skipped.end());
}

}  // namespace
}  // namespace pv::viewer
