/*
 * Tests the DXF writer and the number texts it writes. DxfRealText and DxfGeneralText turn doubles
 * into a fixed or a general form, and every text they give must parse back to the same double.
 * Most writer tests read DXF text with ReadDxfText, build layer views with LayerViews, and write
 * them through DXF_Writer (via Written). They then compare the bytes, the group pairs of one
 * record, or a second reading against the first. TempDir and FailingBuffer supply a scratch folder
 * and a stream that breaks, so the SaveAsDxf and write-failure paths can be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "DXF_numbers.h"
#include "DXF_write.h"
#include "TestSupport.h"

namespace pv::viewer {
namespace {

using test::Dxf;
using test::ReadDxfText;

// Binary mode keeps the "\r\n" line ends as they are on disk, so the golden comparison is byte for
// byte.
std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs one whole write into memory. The default DxfCodePage is the one the empty-drawing test
// shows declaring ANSI_1251 in the header.
std::string Written(const std::vector<DxfLayerView>& layers, const DxfCodePage& codePage = DxfCodePage()) {
  std::ostringstream out;
  DXF_Writer writer(out, layers, codePage);
  writer.WriteDxfFile();
  return out.str();
}

// A scratch folder of the test's own, removed afterwards.
class TempDir {
 public:
  // Creates the folder when constructed and throws std::runtime_error if it cannot, so a test
  // never runs without its own folder.
  TempDir() {
    // mkdtemp makes a new folder or fails: two tests (or two checkouts) never share one.
    std::string pattern = (std::filesystem::temp_directory_path() / "planview-write-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so the mutable data() of the
    // string is passed and then holds the path it made.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder: " + pattern);
    path_ = pattern;
  }
  // The error_code overload of remove_all does not throw, so a folder that cannot be removed never
  // throws from the destructor. The permissions test restores write access first so the removal
  // can succeed.
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every kind of entity the model holds, on two layers, with a block and an insert of it.
const std::string kAllEntities = Dxf({
    "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
    "0", "LAYER", "2", "0", "62", "7",
    "0", "LAYER", "2", "WALLS", "62", "1",
    "0", "ENDTAB", "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS",
    "0", "BLOCK", "8", "0", "2", "DOOR", "10", "1.0", "20", "2.0", "30", "0.0",
    "0", "LINE", "8", "0", "62", "3", "10", "0.0", "20", "0.0", "30", "0.0", "11", "1.0", "21", "0.0", "31", "0.0",
    "0", "ENDBLK", "8", "0",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "POINT", "8", "WALLS", "10", "1.5", "20", "2.25", "30", "0.0",
    "0", "LINE", "8", "WALLS", "62", "5", "10", "5432100.123", "20", "-0.1", "30", "0.0",
    "11", "123456789.5", "21", "1e-7", "31", "0.0",
    "0", "CIRCLE", "8", "WALLS", "10", "10.0", "20", "10.0", "30", "0.0", "40", "2.5",
    "0", "ARC", "8", "WALLS", "10", "0.0", "20", "0.0", "30", "0.0", "40", "3.0", "50", "350.0", "51", "10.0",
    "0", "TEXT", "8", "WALLS", "10", "1.0", "20", "1.0", "30", "0.0", "40", "0.5", "1", "Hello", "72", "1",
    "11", "2.0", "21", "1.0", "31", "0.0",
    "0", "3DFACE", "8", "WALLS", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
    "12", "1", "22", "1", "32", "0", "13", "1", "23", "1", "33", "0",
    "0", "SOLID", "8", "WALLS", "39", "2.0", "10", "0", "20", "0", "30", "0", "11", "2", "21", "0", "31", "0",
    "12", "0", "22", "2", "32", "0", "13", "2", "23", "2", "33", "0",
    "0", "POLYLINE", "8", "WALLS", "66", "1", "70", "1",
    "0", "VERTEX", "8", "WALLS", "10", "0", "20", "0", "30", "0",
    "0", "VERTEX", "8", "WALLS", "10", "4", "20", "0", "30", "0",
    "0", "VERTEX", "8", "WALLS", "10", "4", "20", "3", "30", "0",
    "0", "SEQEND", "8", "WALLS",
    "0", "INSERT", "8", "0", "66", "1", "2", "DOOR", "10", "20.0", "20", "5.0", "30", "0.0",
    "41", "2.0", "42", "2.0", "43", "1.0", "50", "90.0",
    "0", "ATTRIB", "8", "0", "10", "20.0", "20", "5.0", "30", "0.0", "40", "0.25", "1", "D1", "2", "TAG", "70", "0",
    "0", "SEQEND", "8", "0",
    "0", "ENDSEC", "0", "EOF"});

// The fixed form has at least three decimals and more when needed to round-trip, as 1/3 shows with
// 16 digits. -0.0 loses its sign and 1e-7 stays fixed. Once the magnitude passes the fixed range,
// the value takes an upper-case E with a signed two-digit exponent: 9999999.0 stays fixed, but
// -12345678.0 gives -1.2345678E+07. The mantissa keeps six decimals (1.000000E+10) or more
// (1.234567895E+08).
TEST(DxfNumbers, RealsKeepEveryDigitInTheFixedForm) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0.000"},           {-0.0, "0.000"},         {1.5, "1.500"},
      {0.1, "0.100"},           {-2.25, "-2.250"},       {5432100.123, "5432100.123"},
      {123456.789, "123456.789"}, {1e-7, "0.0000001"},   {1.0 / 3.0, "0.3333333333333333"},
      {9999999.0, "9999999.000"}, {123456789.5, "1.234567895E+08"}, {1e10, "1.000000E+10"},
      {-12345678.0, "-1.2345678E+07"},
  };
  for (const Case& c : cases) EXPECT_EQ(DxfRealText(c.x), c.text) << c.x;
}

// Whole values lose their point, even large ones such as 1e10. Values too large or too small, such
// as 1e20 or 1.5e-7, take an E with no plus sign and no padded exponent.
TEST(DxfNumbers, GeneralFormDropsTrailingZerosAndThePointOfWholeValues) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1e10, "10000000000"}, {-1e10, "-10000000000"}, {2.5, "2.5"}, {0.0, "0"},
      {-3.0, "-3"},          {1e20, "1E20"},          {1.5e-7, "1.5E-7"}, {5432100.123, "5432100.123"},
  };
  for (const Case& c : cases) EXPECT_EQ(DxfGeneralText(c.x), c.text) << c.x;
}

// The fixed seed makes any failure repeat. Magnitudes range from about 1e-12 to 1e12, so both the
// fixed and the exponent branches of each form are reached.
TEST(DxfNumbers, EveryWrittenRealReadsBackAsTheSameDouble) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, exponent(random));
    // Both forms are checked for each value; from_chars must accept either text and give back
    // exactly x.
    for (const std::string& text : {DxfRealText(x), DxfGeneralText(x)}) {
      double back = 0;
      const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(r.ec, std::errc()) << text;
      ASSERT_EQ(back, x) << text;
    }
  }
}

// The whole file is compared against a stored golden file under the source tree named by
// PV_SOURCE_DIR.
TEST(DXF_Writer, WritesTheGoldenFileByteForByte) {
  auto read = ReadDxfText(kAllEntities);
  ASSERT_TRUE(read->prompts.errors.empty());
  const std::string written = Written(LayerViews(*read->drawing));
  const std::filesystem::path golden = std::filesystem::path(PV_SOURCE_DIR) / "viewer/tests/golden/all_entities.dxf";
  // With PV_UPDATE_GOLDEN set, the golden file is rewritten from this run before the comparison,
  // so the test then passes and the new file is what gets checked in.
  if (std::getenv("PV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
  EXPECT_EQ(written, ReadFileText(golden));
}

// With no entities, the minimum extents hold 1e10 and the maximum hold -1e10, written in the
// general form. Each table and section is still written, empty.
TEST(DXF_Writer, AnEmptyDrawingWritesTheStartingExtentsAndEmptySections) {
  DXF_Object empty;
  const std::string written = Written(LayerViews(empty));
  // The expected text is joined with "\r\n", the line end the writer uses. The VPORT 41 value is
  // padded with two spaces as the writer writes it.
  EXPECT_EQ(written, Dxf({"0", "SECTION", "2", "HEADER", "9", "$DWGCODEPAGE", "3", "ANSI_1251", "9", "$EXTMIN", "10", "10000000000", "20", "10000000000",
                          "30", "10000000000", "9", "$EXTMAX", "10", "-10000000000", "20", "-10000000000", "30",
                          "-10000000000", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "VPORT",
                          "0", "VPORT", "2", "*ACTIVE", "41", "  1.000000", "0", "ENDTAB", "0", "TABLE", "2",
                          "LAYER", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0",
                          "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"},
                         "\r\n"));
}

// Shows that a save loses no entity and rounds no value, even though the layer order flips.
TEST(DXF_Writer, ReadingBackGivesTheSameRecordsWithTheLayersReversed) {
  auto first = ReadDxfText(kAllEntities);
  const std::string once = Written(LayerViews(*first->drawing));
  auto second = ReadDxfText(once);
  ASSERT_TRUE(second->prompts.errors.empty());
  ASSERT_EQ(second->drawing->LayerCount(), first->drawing->LayerCount());
  // The layer table lists the layers last first, so they come back reversed.
  const int n = first->drawing->LayerCount();
  // With n = 2, the second reading's layer 0 must be the first reading's layer 1, and its layer 1
  // the first reading's layer 0.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(second->drawing->Layer(static_cast<size_t>(i))->Name(),
              first->drawing->Layer(static_cast<size_t>(n - 1 - i))->Name());
  }
  // Same lists, same entities, same records: nothing was lost or rounded.
  for (int i = 0; i < n; ++i) {
    const DXF_Layer* a = first->drawing->Layer(static_cast<size_t>(i));
    DXF_Layer* b = second->Layer(a->Name());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ListCount(), a->ListCount()) << a->Name();
    for (int j = 0; j < a->ListCount(); ++j) {
      const Entity_List* la = a->List(static_cast<size_t>(j));
      const Entity_List* lb = b->ListByName(la->Name());
      ASSERT_EQ(lb->Count(), la->Count()) << la->Name();
      for (size_t k = 0; k < la->Count(); ++k) {
        std::ostringstream ra, rb;
        // Both entities are written under the same layer name "L", so the comparison covers only
        // each record's own groups.
        la->Entity(k)->WriteToDxf(ra, "L");
        lb->Entity(k)->WriteToDxf(rb, "L");
        EXPECT_EQ(rb.str(), ra.str()) << la->Name() << " " << k;
      }
    }
  }
  // This is the line read from "5432100.123" in kAllEntities. Exact equality shows the fixed form
  // kept every digit.
  const auto* line = second->Entity<Line_>("WALLS", "Line_", 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetPoint().x, 5432100.123);
  // Only the size is compared: the second save writes the layers in the other order again, so the
  // same records come out in a different order.
  EXPECT_EQ(Written(LayerViews(*second->drawing)).size(), once.size());
}

// A layer table naming "0" (and another layer) twice, with a block and an insert of it: the
// entries are one layer each, coloured by their first entry, and a save keeps the block.
TEST(DXF_Writer, ALayerNamedTwiceInTheTableKeepsItsBlocksOnSave) {
  // The table lists layers 0 and WALLS twice, with colours 7, 1, 3 and 5. The block and the insert
  // both sit on layer 0.
  const std::string text = Dxf({
      "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
      "0", "LAYER", "2", "0", "62", "7",
      "0", "LAYER", "2", "WALLS", "62", "1",
      "0", "LAYER", "2", "0", "62", "3",
      "0", "LAYER", "2", "WALLS", "62", "5",
      "0", "ENDTAB", "0", "ENDSEC",
      "0", "SECTION", "2", "BLOCKS",
      "0", "BLOCK", "8", "0", "2", "DOOR", "10", "0.0", "20", "0.0", "30", "0.0",
      "0", "LINE", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0", "11", "1.0", "21", "0.0", "31", "0.0",
      "0", "ENDBLK", "8", "0",
      "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "INSERT", "8", "0", "2", "DOOR", "10", "10.0", "20", "0.0", "30", "0.0",
      "0", "LINE", "8", "WALLS", "10", "0.0", "20", "5.0", "30", "0.0", "11", "4.0", "21", "5.0", "31", "0.0",
      "0", "ENDSEC", "0", "EOF"});
  auto first = ReadDxfText(text);
  ASSERT_TRUE(first->prompts.errors.empty());
  // Four table entries give only two layers.
  EXPECT_EQ(first->drawing->LayerCount(), 2);
  // The first entry's colour, 7, is kept; the later 3 is not.
  EXPECT_EQ(first->Layer("0")->Colour(), 7);
  EXPECT_EQ(first->Layer("WALLS")->Colour(), 1);
  // The line has no 62 of its own and reports 1, the colour of the first WALLS entry.
  EXPECT_EQ(first->Entity<Line_>("WALLS", "Line_", 0)->ColorIndex(), 1);

  auto second = ReadDxfText(Written(LayerViews(*first->drawing)));
  // The streamed front() is only evaluated when the expectation fails, which is when warnings is
  // not empty.
  EXPECT_TRUE(second->prompts.warnings.empty()) << second->prompts.warnings.front();
  EXPECT_EQ(second->drawing->LayerCount(), 2);
  DXF_Layer* zero = second->Layer("0");
  ASSERT_NE(zero, nullptr);
  // After the save, layer 0 still holds one block and one insert.
  ASSERT_EQ(zero->ListByName("Block_")->Count(), 1u);
  ASSERT_EQ(zero->ListByName("Insert_")->Count(), 1u);
  EXPECT_EQ(second->Entity<Block_>("0", "Block_", 0)->Entities().size(), 1u);
  auto* insert = second->Entity<Insert_>("0", "Insert_", 0);
  // Drawing the insert on a RecordingCanvas yields one LineTo, the block's single line, so the
  // insert still finds its block after the save.
  canvas::RecordingCanvas c;
  insert->Draw(c, nullptr, test::UnitMap, nullptr);
  EXPECT_EQ(c.Count(canvas::CanvasOp::LineTo), 1u);
  EXPECT_EQ(zero->Colour(), 7);
  EXPECT_EQ(second->Entity<Line_>("WALLS", "Line_", 0)->ColorIndex(), 1);
}

TEST(DXF_Writer, ASolidKeepsItsExtrusionAndAFaceWritesNone) {
  // The solid carries an extrusion of (0, 0, -1); the face has none.
  auto first = ReadDxfText(Dxf({"0", "SECTION", "2", "ENTITIES",
                                "0", "SOLID", "8", "K", "10", "1", "20", "1", "11", "3", "21", "1", "12", "1", "22",
                                "2", "13", "3", "23", "2", "210", "0", "220", "0", "230", "-1",
                                "0", "3DFACE", "8", "K", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31",
                                "0", "12", "0", "22", "1", "32", "0",
                                "0", "ENDSEC", "0", "EOF"}));
  ASSERT_TRUE(first->prompts.errors.empty());
  const std::string written = Written(LayerViews(*first->drawing));
  // The group codes of the 3DFACE record, up to the next record.
  std::istringstream lines(written);
  std::vector<std::string> pairs;
  for (std::string line; std::getline(lines, line);) {
    // Each line is trimmed of spaces and "\r", since some values are written padded.
    line.erase(0, line.find_first_not_of(" \r"));
    line.erase(line.find_last_not_of(" \r") + 1);
    pairs.push_back(line);
  }
  std::vector<std::string> faceCodes;
  // The walk steps two lines at a time, so only even lines are treated as codes. After a "0
  // 3DFACE" pair, the face's codes are collected up to the next code 0.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == "0" && pairs[i + 1] == "3DFACE") {
      for (size_t j = i + 2; j + 1 < pairs.size() && pairs[j] != "0"; j += 2) faceCodes.push_back(pairs[j]);
    }
  }
  ASSERT_FALSE(faceCodes.empty());
  // The face must be written without any 210 group.
  EXPECT_EQ(std::count(faceCodes.begin(), faceCodes.end(), "210"), 0);
  auto second = ReadDxfText(written);
  const auto* solid = second->Entity<Solid_>("K", "Solid_", 0);
  ASSERT_NE(solid, nullptr);
  // The extrusion survives the save with z at -1, and the solid still has an OCS after reading
  // back.
  EXPECT_EQ(solid->Extrusion().z, -1.0);
  ASSERT_NE(solid->OCS(), nullptr);
  const auto* before = first->Entity<Solid_>("K", "Solid_", 0);
  ASSERT_EQ(solid->Points().size(), before->Points().size());
  // Points are compared in x and y only, exactly, against the first reading.
  for (size_t i = 0; i < solid->Points().size(); ++i) {
    EXPECT_EQ(solid->Points()[i].x, before->Points()[i].x) << i;
    EXPECT_EQ(solid->Points()[i].y, before->Points()[i].y) << i;
  }
}

// The pairs (code, value) of one entity's record as written, up to its next record.
std::vector<std::pair<std::string, std::string>> RecordPairs(const DXF_Entity& e) {
  std::ostringstream out;
  e.WriteToDxf(out, "L");
  std::istringstream lines(out.str());
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::string code, value; std::getline(lines, code) && std::getline(lines, value);) {
    code.erase(code.find_last_not_of('\r') + 1);
    value.erase(value.find_last_not_of('\r') + 1);
    if (code == "0" && !pairs.empty()) break;
    pairs.emplace_back(code, value);
  }
  return pairs;
}

// Collects every value of one code in order, repeats included, so a test can tell a group written
// once from one written twice.
std::vector<std::string> ValuesOf(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  std::string_view code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : pairs) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// The groups a text keeps (its rotation) are written once, after its own; the alignment point
// it was read with (the origin) is written back until the text is moved, then the moved one.
TEST(DXF_Writer, AMovedTextWritesItsOwnValuesOnceBesideTheKeptOnes) {
  // The text sits at (3, 4) with rotation 30 and an alignment point at the origin.
  auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "ENTITIES",
                               "0", "TEXT", "8", "T", "10", "3", "20", "4", "30", "0", "40", "1", "1", "A",
                               "50", "30", "72", "1", "11", "0", "21", "0", "31", "0",
                               "0", "ENDSEC", "0", "EOF"}));
  auto* text = read->Entity<Text_>("T", "Text_", 0);
  ASSERT_NE(text, nullptr);
  auto pairs = RecordPairs(*text);
  // The rotation is written once, in the general form of its degrees.
  EXPECT_EQ(ValuesOf(pairs, "50"), std::vector<std::string>{"30"});
  // Before any move, the alignment point is written back as it was read, (0, 0), not as the
  // insertion point.
  EXPECT_EQ(ValuesOf(pairs, "11"), std::vector<std::string>{"0.000"});
  EXPECT_EQ(ValuesOf(pairs, "21"), std::vector<std::string>{"0.000"});
  // After moving the text's world point to (13, 14), groups 10/20 and 11/21 are both written at
  // the moved position. The kept rotation is still written only once.
  ASSERT_TRUE(text->MovePoint(text->WorldPoint(), {13.0, 14.0, 0.0}));
  pairs = RecordPairs(*text);
  EXPECT_EQ(ValuesOf(pairs, "10"), std::vector<std::string>{"13.000"});
  EXPECT_EQ(ValuesOf(pairs, "11"), std::vector<std::string>{"13.000"});
  EXPECT_EQ(ValuesOf(pairs, "21"), std::vector<std::string>{"14.000"});
  EXPECT_EQ(ValuesOf(pairs, "50"), std::vector<std::string>{"30"});
}

// An open polyline that ends where it starts is closed without its last vertex: the groups of
// that vertex go with it, the others stay with their vertices.
TEST(DXF_Writer, APolylineClosedOnReadingDropsTheGroupsOfItsLastVertex) {
  // The polyline is flagged open (70 0), and its fourth vertex repeats the first at (0, 0). Each
  // vertex carries one group of its own, so it can be tracked.
  auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "ENTITIES",
                               "0", "POLYLINE", "8", "P", "66", "1", "70", "0", "39", "2",
                               "0", "VERTEX", "10", "0", "20", "0", "42", "0.5",
                               "0", "VERTEX", "10", "4", "20", "0", "42", "0.25",
                               "0", "VERTEX", "10", "4", "20", "3", "40", "1.5",
                               "0", "VERTEX", "10", "0", "20", "0", "42", "9",
                               "0", "SEQEND", "0", "ENDSEC", "0", "EOF"}));
  const auto* polyline = read->Entity<Polyline_>("P", "Polyline_", 0);
  ASSERT_NE(polyline, nullptr);
  // The repeated last vertex is dropped on reading, leaving three points.
  ASSERT_EQ(polyline->Points().size(), 3u);
  std::ostringstream out;
  polyline->WriteToDxf(out, "P");
  const std::string written = out.str();
  // The head is written with the closed flag 70 1 and keeps its 39 2.
  EXPECT_NE(written.find("POLYLINE\r\n8\r\nP\r\n62\r\n0\r\n70\r\n1\r\n66\r\n1\r\n39\r\n2\r\n"),
            std::string::npos)
      << written;
  // Each kept group must stay directly before the record that follows its vertex. The third
  // vertex's 40 1.5 is followed by SEQEND because its vertex is now the last.
  EXPECT_NE(written.find("42\r\n0.5\r\n0\r\nVERTEX"), std::string::npos) << written;
  EXPECT_NE(written.find("42\r\n0.25\r\n0\r\nVERTEX"), std::string::npos) << written;
  EXPECT_NE(written.find("40\r\n1.5\r\n0\r\nSEQEND"), std::string::npos) << written;
  // The dropped vertex's 42 9 must not appear anywhere.
  EXPECT_EQ(written.find("42\r\n9\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("70\r\n32"), std::string::npos) << written;  // a 2D polyline's vertices
}

// A 2D polyline's elevation goes with its vertices' z when the polyline is moved or rounded,
// so other readers, which place it by its elevation, see it moved as the view does.
TEST(DXF_Writer, AMovedTwoDimensionalPolylineWritesItsElevationMovedWithIt) {
  // The head record gives the polyline an elevation of 5.25 in group 30.
  auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "ENTITIES",
                               "0", "POLYLINE", "8", "P", "66", "1", "70", "0", "10", "0", "20", "0", "30", "5.25",
                               "0", "VERTEX", "10", "0", "20", "0",
                               "0", "VERTEX", "10", "4", "20", "0",
                               "0", "SEQEND", "0", "ENDSEC", "0", "EOF"}));
  auto* polyline = read->Entity<Polyline_>("P", "Polyline_", 0);
  ASSERT_NE(polyline, nullptr);
  // Reads the elevation back from the first 30 group of the head record as written, and gives 0
  // when none is written.
  auto elevation = [&] {
    const auto values = ValuesOf(RecordPairs(*polyline), "30");
    return values.empty() ? 0.0 : std::stod(values.front());
  };
  EXPECT_EQ(elevation(), 5.25);
  // A translation of 3 in z moves the elevation from 5.25 to 8.25.
  polyline->Translate({1.0, 2.0, 3.0});
  EXPECT_EQ(elevation(), 8.25);
  // Rounding takes the written elevation from 8.25 to 8.
  polyline->RoundCoords(4, 1.0);
  EXPECT_EQ(elevation(), 8.0);
}

// A stream that fails once it has taken `limit` characters.
class FailingBuffer : public std::streambuf {
 public:
  // No put area is ever set, so every character reaches overflow. Calls up to limit succeed by
  // returning c; the one after returns eof, which the ostream treats as a failed write.
  explicit FailingBuffer(size_t limit) : limit_(limit) {}

 protected:
  int_type overflow(int_type c) override { return ++taken_ > limit_ ? traits_type::eof() : c; }

 private:
  size_t limit_;
  size_t taken_ = 0;
};

// The values of the angle codes (50, 51) of a DXF text, in order.
std::vector<std::string> AngleValues(const std::string& file) {
  std::vector<std::string> values;
  std::istringstream lines(file);
  std::string code, value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    if (!code.empty() && code.back() == '\r') code.pop_back();
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (code == "50" || code == "51") values.push_back(value);
  }
  return values;
}

// The model keeps angles in radians; an angle read in degrees is written back as it was read.
TEST(DXF_Writer, AnglesAreWrittenBackAsTheyWereRead) {
  // The texts are in the fixed form with three decimals, the same form the writer uses for
  // degrees.
  const std::vector<std::string> angles{"0.000", "30.000", "45.000", "90.000", "180.000", "270.000", "359.950"};
  std::string text = Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "10", "0.0", "20", "0.0",
                          "30", "0.0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  std::vector<std::string> expected;
  for (size_t i = 0; i < angles.size(); ++i) {
    // Each arc ends at the next angle, wrapping around: the last arc, starting at 359.950, ends at
    // 0.000.
    const std::string& end = angles[(i + 1) % angles.size()];
    text += Dxf({"0", "ARC", "8", "A", "10", "1.000", "20", "2.000", "30", "0.000", "40", "3.000", "50", angles[i],
                 "51", end});
    expected.insert(expected.end(), {angles[i], end});
  }
  for (size_t i = 1; i < angles.size(); ++i) {  // a rotation of 0 is not written
    text += Dxf({"0", "INSERT", "8", "A", "2", "B", "10", "0.000", "20", "0.000", "30", "0.000", "50", angles[i]});
    expected.push_back(angles[i]);
  }
  text += Dxf({"0", "ENDSEC", "0", "EOF"});
  // Checks that the expected list matches the input before the save is compared with it.
  ASSERT_EQ(AngleValues(text), expected);
  const auto read = ReadDxfText(text);
  // The file is saved twice, through two readings, and both saves must give the same degree texts
  // as the input.
  const std::string saved = Written(LayerViews(*read->drawing));
  EXPECT_EQ(AngleValues(saved), expected);
  const auto again = ReadDxfText(saved);
  EXPECT_EQ(AngleValues(Written(LayerViews(*again->drawing))), expected);
}

// Angles that need more than twelve digits are saved with every digit they need: a drawing
// saved and read again holds the same radians, and saving it again writes the same text.
TEST(DXF_Writer, AnglesKeepEveryDigitTheyNeed) {
  // Each angle needs more digits than the three-decimal form gives; some need up to seventeen
  // significant digits.
  const std::vector<std::string> angles{"33.333333333333336", "-47.11111111111111", "0.123456789012345",
                                        "359.99999999999994", "0.000000001", "271.00000000000006"};
  std::string text = Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "10", "0.0", "20", "0.0",
                          "30", "0.0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  for (const std::string& angle : angles) {
    text += Dxf({"0", "ARC", "8", "A", "10", "1.000", "20", "2.000", "30", "0.000", "40", "3.000", "50", angle,
                 "51", "90.000"});
    text += Dxf({"0", "INSERT", "8", "A", "2", "B", "10", "0.000", "20", "0.000", "30", "0.000", "50", angle});
  }
  text += Dxf({"0", "ENDSEC", "0", "EOF"});
  const auto read = ReadDxfText(text);
  const std::string saved = Written(LayerViews(*read->drawing));
  const auto again = ReadDxfText(saved);
  for (size_t i = 0; i < angles.size(); ++i) {
    const auto* arc = again->Entity<Arc_>("A", "Arc_", i);
    const auto* insert = again->Entity<Insert_>("A", "Insert_", i);
    ASSERT_NE(arc, nullptr) << angles[i];
    ASSERT_NE(insert, nullptr) << angles[i];
    // Exact equality of the radians shows the degree text written was precise enough to convert
    // back to the same double.
    EXPECT_EQ(arc->StartAngle(), read->Entity<Arc_>("A", "Arc_", i)->StartAngle()) << angles[i];
    EXPECT_EQ(insert->Rotation(), read->Entity<Insert_>("A", "Insert_", i)->Rotation()) << angles[i];
  }
  // A third save must give the same angle texts as the second, so the texts are stable once
  // written.
  EXPECT_EQ(AngleValues(Written(LayerViews(*again->drawing))), AngleValues(saved));
}

// The entities per layer and list, as read.
std::map<std::string, size_t> ListCounts(const DXF_Object& d) {
  std::map<std::string, size_t> counts;
  for (int i = 0; i < d.LayerCount(); ++i) {
    const DXF_Layer* layer = d.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      counts[layer->Name() + "/" + layer->List(static_cast<size_t>(j))->Name()] += layer->List(static_cast<size_t>(j))->Count();
    }
  }
  return counts;
}

// A value's control characters are written "\U+XXXX", so that none of them ends its line: texts,
// layer and block names, attribute values and kept groups read back as they were, and nothing
// else is made of them.
TEST(DXF_Writer, ControlCharactersOfAValueEndNoLineAndReadBack) {
  struct Case {
    const char* what;
    std::string escaped;  // as the file holds it
    std::string held;     // as the drawing does
  };
  // The "last" case uses a lower-case escape, so the reader must accept both cases, while the
  // writer's output is checked only by reading it back.
  for (const Case& c : std::initializer_list<Case>{{"line feed", "\\U+000A", "\n"},
                                                   {"carriage return", "\\U+000D", "\r"},
                                                   {"both", "\\U+000D\\U+000A", "\r\n"},
                                                   {"tab", "\\U+0009", "\t"},
                                                   {"first", "\\U+0001", "\x01"},
                                                   {"last", "\\u+001f", "\x1F"},
                                                   {"delete", "\\U+007F", "\x7F"}}) {
    SCOPED_TRACE(c.what);
    // The value puts "  0" and "LINE" between the control characters. A raw line break written
    // inside it would make the rest look like a new 0 LINE record.
    const std::string value = "a" + c.escaped + "  0" + c.escaped + "LINE" + c.escaped + "b";
    const std::string held = "a" + c.held + "  0" + c.held + "LINE" + c.held + "b";
    // The same value is used as a layer name, a block name and description, a text, a block
    // reference and an attribute value.
    auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "BLOCKS",
                                 "0", "BLOCK", "8", "0", "2", value, "3", value, "4", value, "10", "0", "20", "0",
                                 "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1",
                                 "0", "ENDBLK", "0", "ENDSEC",
                                 "0", "SECTION", "2", "ENTITIES",
                                 "0", "TEXT", "8", value, "10", "0", "20", "0", "40", "1", "1", value,
                                 "0", "INSERT", "8", value, "66", "1", "2", value, "10", "0", "20", "0",
                                 "0", "ATTRIB", "8", value, "10", "0", "20", "0", "40", "1", "1", value, "2", "T",
                                 "0", "SEQEND", "0", "ENDSEC", "0", "EOF"}));
    const auto* text = read->Entity<Text_>(held, "Text_", 0);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Text(), held);
    const std::string once = Written(LayerViews(*read->drawing));
    std::string lines = once;
    // Removes every "\r\n" pair; any "\r" or "\n" still left could only have come from inside a
    // value.
    for (size_t end; (end = lines.find("\r\n")) != std::string::npos;) lines.erase(end, 2);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](char ch) { return ch == '\r' || ch == '\n'; }));

    auto back = ReadDxfText(once);
    EXPECT_TRUE(back->prompts.errors.empty());
    EXPECT_TRUE(back->prompts.warnings.empty());
    // Equal list counts show the escaped text made no extra entity, list or layer.
    EXPECT_EQ(ListCounts(*back->drawing), ListCounts(*read->drawing));
    const auto* textBack = back->Entity<Text_>(held, "Text_", 0);
    ASSERT_NE(textBack, nullptr);
    EXPECT_EQ(textBack->Text(), held);
    const auto* insert = back->Entity<Insert_>(held, "Insert_", 0);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->BlockName(), held);
    ASSERT_EQ(insert->Attribs().size(), 1u);
    EXPECT_EQ(insert->Attribs()[0]->Text(), held);
    const auto* block = back->Entity<Block_>("0", "Block_", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Name(), held);
    // The groups the block kept (its name again, its description) as well.
    const auto pairs = RecordPairs(*block);
    ASSERT_EQ(ValuesOf(pairs, "2").size(), 1u);
    EXPECT_EQ(ValuesOf(pairs, "3"), ValuesOf(pairs, "2"));
    EXPECT_EQ(ValuesOf(pairs, "4"), ValuesOf(pairs, "2"));
    // Saved twice more (the layers back in order), the file is the same.
    EXPECT_TRUE(Written(LayerViews(*ReadDxfText(Written(LayerViews(*back->drawing)))->drawing)) == once);
  }
}

// What an insert draws beyond the double range is held at the range's end in the header's
// extents, as the reader holds it: "INF" is no number to other readers.
TEST(DXF_Writer, ExtentsBeyondTheDoubleRangeAreWrittenAsNumbers) {
  // The block's line reaches 1e300, and the insert scales it by 1e300 more, beyond the double
  // range.
  auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "BLOCKS",
                               "0", "BLOCK", "8", "0", "2", "FAR", "10", "0", "20", "0",
                               "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1e300", "21", "-1e300",
                               "0", "ENDBLK", "0", "ENDSEC",
                               "0", "SECTION", "2", "ENTITIES",
                               "0", "INSERT", "8", "F", "2", "FAR", "10", "0", "20", "0", "41", "1e300", "42", "1e300",
                               "0", "ENDSEC", "0", "EOF"}));
  const std::string written = Written(LayerViews(*read->drawing));
  std::vector<std::string> lines;
  // Splits the file on "\r\n" only.
  for (size_t at = 0, end; (end = written.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(written.substr(at, end - at));
  }
  std::vector<double> extents;
  for (const char* name : {"$EXTMIN", "$EXTMAX"}) {
    const auto at = std::find(lines.begin(), lines.end(), name);
    // Each header name is followed by code 10, x, code 20, y, code 30, z, so the values sit at
    // offsets 2, 4 and 6.
    ASSERT_LT(at + 6, lines.end()) << name;
    for (int i = 2; i <= 6; i += 2) {
      const std::string& text = *(at + i);
      double v = 0.0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must parse as a finite double, with nothing left over.
      EXPECT_TRUE(error == std::errc() && end == text.data() + text.size() && std::isfinite(v)) << name << " " << text;
      extents.push_back(v);
    }
  }
  const Point3D& min = read->drawing->GetMinExtents();
  const Point3D& max = read->drawing->GetMaxExtents();
  // The written extents must equal, exactly, the extents the reader holds for the drawing.
  EXPECT_EQ(extents, (std::vector<double>{min.x, min.y, min.z, max.x, max.y, max.z}));
}

// A drawing in a code page this program has no table for (a double-byte one, a DOS one) is read
// as ANSI_1251; its save declares the code page it came in and holds its bytes as they were, so
// other readers still read them in that code page.
TEST(DXF_Writer, ACodePageWithoutATableIsSavedUnderItsNameWithTheBytesRead) {
  struct Case {
    std::string declared, bytes;
  };
  for (const Case& c : {Case{"ANSI_932", "\x93\xfa\x96\x7b\x8c\xea\x83\x5c"},  // 日本語ソ, "\" a second byte
                        Case{"ANSI_936", "\xd6\xd0\xce\xc4"},                  // 中文
                        Case{"DOS866", "\x8f\xe0\xa8\xa2\xa5\xe2"}}) {         // Привет
    SCOPED_TRACE(c.declared);
    auto read = ReadDxfText(Dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015",
                                 "9", "$DWGCODEPAGE", "3", c.declared, "0", "ENDSEC",
                                 "0", "SECTION", "2", "ENTITIES",
                                 "0", "TEXT", "8", c.bytes, "10", "0", "20", "0", "40", "1", "1", c.bytes,
                                 "0", "ENDSEC", "0", "EOF"}));
    // The drawing's own code page is passed to the writer, unlike Written's default.
    const std::string once = Written(LayerViews(*read->drawing), read->drawing->CodePage());
    // The header declares the name the file was read with.
    EXPECT_NE(once.find("\r\n$DWGCODEPAGE\r\n3\r\n" + c.declared + "\r\n"), std::string::npos);
    // The layer name (8) and the text (1) are written with the same bytes that were read.
    EXPECT_NE(once.find("\r\n8\r\n" + c.bytes + "\r\n"), std::string::npos);
    EXPECT_NE(once.find("\r\n1\r\n" + c.bytes + "\r\n"), std::string::npos);
    auto back = ReadDxfText(once);
    // A second reading keeps the declared name, and its save is identical, so the bytes survive
    // any number of saves.
    EXPECT_EQ(back->drawing->CodePage().DeclaredName(), c.declared);
    EXPECT_TRUE(Written(LayerViews(*back->drawing), back->drawing->CodePage()) == once);
  }
}

// Later releases give an attribute a subclass of its own, in which 71 is the kind of attribute
// (1 single line, 2 multi-line, 4 multi-line definition), followed by a 72 0 of their own: an
// attribute's mirroring (71) is that of its text subclass, its alignment (72) that of its text
// subclass or one its own subclass holds without such a 71, and the save writes those only.
TEST(DXF_Writer, AnAttributeWritesOnlyItsTextsMirroringAndAlignment) {
  using Groups = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* kind;  // ATTRIB (of an insert) or ATTDEF
    Groups groups;     // after the layer, point, height, value and tag
    Groups mirroring, alignment;  // the values of 71 and 72 written
  };
  // The cases: R12 keeps 71 2 and 72 1. In "single line", the 72 0 after the subclass's own 71 is
  // dropped and only the text subclass's 72 1 is written. In "multi-line", the text subclass's 71
  // 4 is written, and the 72 groups after the subclass's 71 are not. A lone 72 2 in the
  // attribute's subclass is kept. The definition writes neither.
  for (const Case& c : std::initializer_list<Case>{
           {"R12", "ATTRIB", {"71", "2", "72", "1", "11", "5", "21", "0"}, {"2"}, {"1"}},
           {"single line", "ATTRIB",
            {"100", "AcDbText", "72", "1", "11", "5", "21", "0", "100", "AcDbAttribute", "280", "0", "70", "0", "71",
             "1", "72", "0", "11", "5", "21", "0"},
            {}, {"1"}},
           {"multi-line, mirrored", "ATTRIB",
            {"100", "AcDbText", "71", "4", "100", "AcDbAttribute", "70", "0", "74", "3", "71", "2", "72", "0", "101",
             "Embedded Object", "71", "1", "72", "5"},
            {"4"}, {}},
           {"alignment in the attribute's subclass", "ATTRIB",
            {"100", "AcDbText", "100", "AcDbAttribute", "70", "0", "72", "2", "11", "5", "21", "0"}, {}, {"2"}},
           {"definition", "ATTDEF",
            {"100", "AcDbText", "100", "AcDbAttributeDefinition", "3", "prompt", "70", "0", "71", "4", "72", "0"},
            {}, {}}}) {
    SCOPED_TRACE(c.what);
    std::string file = Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "10", "0", "20", "0",
                            "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
    // An ATTRIB is only read as part of an insert, so it gets an INSERT before it and a SEQEND
    // after it.
    if (std::string_view(c.kind) == "ATTRIB") file += Dxf({"0", "INSERT", "8", "L", "66", "1", "2", "B", "10", "0", "20", "0"});
    file += Dxf({"0", c.kind, "8", "L", "10", "1", "20", "2", "40", "1", "1", "value", "2", "TAG"});
    // Extra groups are appended line by line after the layer, point, height, value and tag.
    for (const std::string& line : c.groups) file += line + "\n";
    if (std::string_view(c.kind) == "ATTRIB") file += Dxf({"0", "SEQEND"});
    file += Dxf({"0", "ENDSEC", "0", "EOF"});
    auto read = ReadDxfText(file);
    const DXF_Entity* attribute = nullptr;
    if (std::string_view(c.kind) == "ATTDEF") {
      attribute = read->Entity<Attdef_>("L", "Attdef_", 0);
    } else if (const auto* insert = read->Entity<Insert_>("L", "Insert_", 0); insert && !insert->Attribs().empty()) {
      attribute = insert->Attribs()[0].get();
    }
    ASSERT_NE(attribute, nullptr);
    const auto pairs = RecordPairs(*attribute);
    EXPECT_EQ(ValuesOf(pairs, "71"), c.mirroring);
    EXPECT_EQ(ValuesOf(pairs, "72"), c.alignment);
  }
}

TEST(DXF_Writer, AFailedWriteThrows) {
  auto read = ReadDxfText(kAllEntities);
  // 500 characters is far less than the full file, so the failure comes in the middle of the
  // write.
  FailingBuffer buffer(500);
  std::ostream out(&buffer);
  DXF_Writer writer(out, LayerViews(*read->drawing));
  // The writer must report the failed stream by throwing, not return as if the write succeeded.
  EXPECT_THROW(writer.WriteDxfFile(), std::ios_base::failure);
}

// Gathers every list of every layer as pointers into the drawing, so a save of the whole drawing
// can be checked.
selection_lists ChooseAll(const DXF_Object& drawing) {
  selection_lists selection;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) selection.lists.push_back(layer->List(static_cast<size_t>(j)));
  }
  return selection;
}

// Where every list is: its layer, its place there and its owner.
std::vector<std::tuple<const DXF_Layer*, int, const Entity_List*, const DXF_Layer*>> Placement(const DXF_Object& d) {
  std::vector<std::tuple<const DXF_Layer*, int, const Entity_List*, const DXF_Layer*>> out;
  for (int i = 0; i < d.LayerCount(); ++i) {
    const DXF_Layer* layer = d.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      out.emplace_back(layer, j, layer->List(static_cast<size_t>(j)), layer->List(static_cast<size_t>(j))->Owner());
    }
  }
  return out;
}

TEST(SaveAsDxf, WritesTheChosenListsAndLeavesEveryListInItsLayer) {
  TempDir dir;
  auto read = ReadDxfText(kAllEntities);
  const auto before = Placement(*read->drawing);
  selection_lists selection;
  // Only two of the WALLS lists are chosen, so the saved file holds one layer with exactly those
  // two lists.
  selection.lists.push_back(read->Layer("WALLS")->ListByName("Circle_"));
  selection.lists.push_back(read->Layer("WALLS")->ListByName("Line_"));
  const auto file = dir.path() / "plan.dxf";
  SaveAsDxf(selection, file);
  // The save must leave every list where it was in the drawing.
  EXPECT_EQ(Placement(*read->drawing), before);

  auto back = ReadDxfText(ReadFileText(file));
  ASSERT_EQ(back->drawing->LayerCount(), 1);
  EXPECT_EQ(back->drawing->Layer(0)->Name(), "WALLS");
  EXPECT_EQ(back->drawing->Layer(0)->ListCount(), 2);
  EXPECT_EQ(back->Count("WALLS", "Circle_"), 1u);
  EXPECT_EQ(back->Count("WALLS", "Line_"), 1u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(SaveAsDxf, AFailedSaveReportsTheFileAndLeavesTheOldFileAndTheListsAlone) {
  TempDir dir;
  auto read = ReadDxfText(kAllEntities);
  const auto before = Placement(*read->drawing);
  const selection_lists selection = ChooseAll(*read->drawing);
  const auto file = dir.path() / "plan.dxf";
  // An existing file stands in the target's place, so the test can show it survives a failed save.
  std::ofstream(file) << "old drawing";
  // The temporary file cannot be made: the folder takes no new file.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
  try {
    SaveAsDxf(selection, file);
    FAIL() << "the save should have failed";
  } catch (const std::runtime_error& e) {
    // The message must name the target path after "Cannot write ".
    EXPECT_NE(std::string(e.what()).find("Cannot write " + file.string()), std::string::npos) << e.what();
  }
  // Write access is restored so the file can be read and TempDir can remove the folder.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFileText(file), "old drawing");
  EXPECT_EQ(Placement(*read->drawing), before);

  // A folder in the file's place is not replaced, and no temporary file is left.
  const auto folder = dir.path() / "folder.dxf";
  // The folder holds a file, so the test can show that its contents survive the failed save.
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "inside") << "x";
  EXPECT_THROW(SaveAsDxf(selection, folder), std::runtime_error);
  EXPECT_TRUE(std::filesystem::exists(folder / "inside"));
  // Two entries remain, plan.dxf and folder.dxf, so the failed save left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace pv::viewer
