#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "TestSupport.h"

namespace pv::viewer {
namespace {

using test::ReadDxfText;
using test::UnitMap;
using Strings = std::vector<std::string>;

// Expected texts are compared whole: a message tied to a place is the message, then kAt, then the
// number of the line the reader cites, so kAt's wording and CRLFs must match the reader's exactly.
const std::string kAt = "\r\nError occured at or near line number ";
const std::string kUndefinedBlock = "Cannot reference an undefined BLOCK\r\n\r\n(File may not have been saved with BLOCKs)\r\n";
const std::string kNoHeader = "No Header or invalid Header section in DXF file";
const std::string kNoTables = "No Layers or invalid Tables section in DXF file";
const std::string kNoBlocks = "No Blocks or invalid Blocks section in DXF file";
const std::string kNoEntities = "No Entities or invalid Entities section in DXF file";
// Noted when the header gives no usable extents and the box is worked out from the entities
// instead.
const std::string kScanning = "File contained no Max/Min extents. Scanning...";

// DXF text built pair by pair, counting lines as the reader does.
class DxfText {
 public:
  // Appends one group as two lines, the code then the value, so each call adds 2 to Lines();
  // returning *this lets the calls chain into a whole file.
  DxfText& P(int code, std::string_view value) {
    lines_.push_back(std::to_string(code));
    lines_.emplace_back(value);
    return *this;
  }
  // Adds a single line, for code lines in a form P would not write (padded or malformed) and for
  // pairs split by hand.
  DxfText& Raw(std::string_view line) {
    lines_.emplace_back(line);
    return *this;
  }
  DxfText& Section(std::string_view name) { return P(0, "SECTION").P(2, name); }
  DxfText& EndSec() { return P(0, "ENDSEC"); }
  // Writes a LINE with both Z values 0: eight pairs, 16 lines, which the tests that count lines
  // rely on.
  DxfText& Line(std::string_view layer, double x1, double y1, double x2, double y2) {
    return P(0, "LINE").P(8, layer).P(10, Num(x1)).P(20, Num(y1)).P(30, "0").P(11, Num(x2)).P(21, Num(y2)).P(31, "0");
  }
  // Always 22 lines: 4 for the section start, 8 for each of $EXTMIN and $EXTMAX, and 2 for ENDSEC;
  // the min point is (lo, lo, 0) and the max (hi, hi, 0). EntitiesFile and the conversion test
  // count on this.
  DxfText& Extents(double lo, double hi) {
    return Section("HEADER").P(9, "$EXTMIN").P(10, Num(lo)).P(20, Num(lo)).P(30, "0").P(9, "$EXTMAX").P(10, Num(hi))
        .P(20, Num(hi)).P(30, "0").EndSec();
  }
  DxfText& Eof() { return P(0, "EOF"); }
  // Line numbers start at 1, so Lines() is the number of the last line written and Lines() + 2 is
  // the value line of the pair written next.
  int Lines() const { return static_cast<int>(lines_.size()); }
  // Ends every line, the last one too, with eol, so texts built apart can be concatenated; eol
  // lets tests feed LF, CR or CRLF files.
  std::string Text(std::string_view eol = "\n") const {
    std::string out;
    for (const auto& l : lines_) out += l + std::string(eol);
    return out;
  }
  // Formats with std::to_string, which gives six decimals: 1.5 becomes "1.500000" and -4 becomes
  // "-4.000000".
  static std::string Num(double v) {
    std::string s = std::to_string(v);
    return s;
  }

 private:
  // One string per file line, codes and values alike, in output order.
  std::vector<std::string> lines_;
};

// A file of one ENTITIES section around the given entity pairs, with header extents so that
// no scanning note is shown.
std::string EntitiesFile(const DxfText& entities) {
  // Extents of -100..100 keep the header valid, so no scanning note is raised; 26 lines come
  // before the entities.
  DxfText t;
  t.Extents(-100, 100).Section("ENTITIES");
  return t.Text() + entities.Text() + DxfText().EndSec().Eof().Text();
}

TEST(DXF_Reader, LineEndingsReadAlike) {
  // Each line ending must yield the same single line on layer A; the size of eol labels a failure.
  for (std::string_view eol : {"\n", "\r", "\r\n"}) {
    DxfText t;
    t.Extents(-10, 10).Section("ENTITIES").Line("A", 1.5, 2, 3, -4).EndSec().Eof();
    const auto r = ReadDxfText(t.Text(eol));
    ASSERT_EQ(r->Count("A", "Line_"), 1u) << static_cast<int>(eol.size());
    const auto* line = r->Entity<Line_>("A", "Line_", 0);
    EXPECT_EQ(line->GetPoint().x, 1.5);
    EXPECT_EQ(line->EndPoint().y, -4.0);
    EXPECT_TRUE(r->prompts.errors.empty());
    // The file has only HEADER and ENTITIES: the missing TABLES and BLOCKS are noted, not reported
    // as errors.
    EXPECT_EQ(r->busy.Notes(), (Strings{kNoTables, kNoBlocks}));
  }
}

TEST(DXF_Reader, GroupCodeLines) {
  // Leading blanks are fine.
  DxfText padded;
  // "  0" is taken as code 0; the LINE carries only a layer and still counts.
  padded.Extents(-10, 10).Section("ENTITIES").Raw("  0").Raw("LINE").P(8, "A").EndSec().Eof();
  EXPECT_EQ(ReadDxfText(padded.Text())->Count("A", "Line_"), 1u);
  // A trailing blank makes the code line invalid: reading stops there as at the end, and the
  // record it cuts short builds nothing.
  DxfText trailing;
  // The first LINE is complete when the broken code line is met. The second is the record cut
  // short, so only one line is counted, and ENDSEC is never reached, so the entities section
  // fails.
  trailing.Extents(-10, 10).Section("ENTITIES").Line("A", 0, 0, 1, 1).Line("A", 0, 0, 2, 2).Raw("0 ").Raw("LINE");
  trailing.P(8, "A").EndSec();
  const auto r = ReadDxfText(trailing.Text());
  EXPECT_EQ(r->Count("A", "Line_"), 1u);
  EXPECT_EQ(r->prompts.errors, Strings{kNoEntities});
}

TEST(DXF_Reader, MissingSectionsAreNotedAndEntitiesStillRead) {
  DxfText t;
  t.Section("ENTITIES").Line("A", 5, 5, 6, 7).EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  // With no HEADER there are no extents either, so there are four notes in this order, and each
  // comes with a recorded pause of 1500.
  EXPECT_EQ(r->busy.Notes(), (Strings{kNoHeader, kNoTables, kNoBlocks, kScanning}));
  EXPECT_EQ(r->prompts.pauses, (std::vector<int>{1500, 1500, 1500, 1500}));
  // The first busy call shows the box with its bar, and the last one hides it.
  EXPECT_EQ(r->busy.calls.front(), "ShowThinkingWithBar Reading DXF file...");
  EXPECT_EQ(r->busy.calls.back(), "HideThinking");
  EXPECT_EQ(r->Count("A", "Line_"), 1u);
  // The scanned box starts from the origin.
  EXPECT_EQ(r->drawing->GetMinExtents().x, 0.0);
  EXPECT_EQ(r->drawing->GetMaxExtents().x, 6.0);
  EXPECT_EQ(r->drawing->GetMaxExtents().y, 7.0);
}

TEST(DXF_Reader, NoEntitiesSectionIsAReadError) {
  DxfText t;
  // The header is valid and the file ends at EOF, yet without ENTITIES the read fails with
  // kNoEntities while the file is still taken as DXF.
  t.Extents(-1, 1).Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->prompts.errors, Strings{kNoEntities});
  EXPECT_TRUE(r->isDxf);
}

TEST(DXF_Reader, NotDxfGetsOneClearError) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // The binary case needs its explicit length of 24 because its bytes hold NULs that would end a C
  // string; the other inputs all get the generic message.
  const Case cases[] = {
      {std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24), "Binary DXF files cannot be read: save the drawing as ASCII DXF"},
      {"\x89PNG\r\n\x1a\n", "The file is not a DXF file"},
      {"hello world\n", "The file is not a DXF file"},
      {"", "The file is not a DXF file"},
  };
  for (const Case& c : cases) {
    const auto r = ReadDxfText(c.bytes);
    // Rejected input gives exactly one error and nothing else: no notes, no pauses and no layers.
    EXPECT_FALSE(r->isDxf);
    EXPECT_EQ(r->prompts.errors, Strings{c.error});
    EXPECT_TRUE(r->busy.Notes().empty());
    EXPECT_TRUE(r->prompts.pauses.empty());
    EXPECT_EQ(r->drawing->LayerCount(), 0);
  }
}

TEST(DXF_Reader, VertexLimit) {
  // Builds a POLYLINE with the given number of VERTEX records, followed by a LINE on the same
  // layer. lineOfError receives the value line of the pair after the 8193rd vertex (i == 8192),
  // which is where the reader reports the limit.
  auto polyline = [](int vertices, int& lineOfError) {
    DxfText t;
    t.Extents(-1, 1).Section("ENTITIES").P(0, "POLYLINE").P(8, "P").P(66, "1").P(70, "0");
    for (int i = 0; i < vertices; ++i) {
      t.P(0, "VERTEX").P(10, std::to_string(i)).P(20, "0");
      if (i == 8192) lineOfError = t.Lines() + 2;  // the pair after the record is read with it
    }
    t.P(0, "SEQEND").Line("P", 0, 0, 1, 1).EndSec().Eof();
    return t.Text();
  };
  int line = 0;
  // 8192 vertices is exactly at the limit and still builds a polyline holding every point.
  const auto full = ReadDxfText(polyline(8192, line));
  ASSERT_EQ(full->Count("P", "Polyline_"), 1u);
  EXPECT_EQ(full->Entity<Polyline_>("P", "Polyline_", 0)->Points().size(), 8192u);
  // One vertex over gives a warning and drops the polyline. line is set only by this call, because
  // the first call's loop never reaches i == 8192.
  const auto over = ReadDxfText(polyline(8193, line));
  EXPECT_EQ(over->prompts.warnings, Strings{"Polyline contained more than 8192 vertices" + kAt + std::to_string(line)});
  EXPECT_EQ(over->Count("P", "Polyline_"), 0u);
  EXPECT_EQ(over->Count("P", "Line_"), 1u);  // OK goes on with the next entity
}

TEST(DXF_Reader, PolygonAndPolyfaceMeshes) {
  DxfText t;
  // Writes a VERTEX with its flags as group 70: 64 marks a mesh vertex, 192 (128 + 64) a polyface
  // vertex, and 128 alone a face record whose groups 71 to 74 number its corners.
  auto vertex = [&](int flags, double x, double y) {
    t.P(0, "VERTEX").P(8, "M").P(10, DxfText::Num(x)).P(20, DxfText::Num(y)).P(70, std::to_string(flags));
  };
  t.Extents(-1, 1).Section("ENTITIES");
  // 2 x 3 mesh: M from 71, N from 72, rows of N vertices.
  t.P(0, "POLYLINE").P(8, "M").P(66, "1").P(70, "16").P(71, "2").P(72, "3");
  // Vertex i sits at column i % 3 and row i / 3, so vertex 3 is (0, 1), the first of the second
  // row.
  for (int i = 0; i < 6; ++i) vertex(64, i % 3, i / 3);
  t.P(0, "SEQEND");
  // 2 x 2 announced, 3 given: silently left out.
  t.P(0, "POLYLINE").P(8, "M").P(70, "16").P(71, "2").P(72, "2");
  // Three vertices against the 2 x 2 = 4 announced: no mesh is built and no warning is raised, so
  // only the first mesh is counted.
  for (int i = 0; i < 3; ++i) vertex(64, i, 0);
  t.P(0, "SEQEND");
  // A polyface with a quadrilateral and then a triangle.
  t.P(0, "POLYLINE").P(8, "M").P(70, "64");
  for (int i = 0; i < 4; ++i) vertex(192, i, i);
  // Face numbers are 1-based, so 1, 2, 3, 4 become indices 0 to 3.
  t.P(0, "VERTEX").P(8, "M").P(70, "128").P(71, "1").P(72, "2").P(73, "3").P(74, "4");
  // Only three corners are given, the second one negative, to check both the sign handling and a
  // missing group 74.
  t.P(0, "VERTEX").P(8, "M").P(70, "128").P(71, "1").P(72, "-3").P(73, "4");
  t.P(0, "SEQEND");
  // A mesh vertex without flag 64 fails the POLYLINE.
  t.P(0, "POLYLINE").P(8, "M").P(70, "16").P(71, "1").P(72, "1");
  vertex(0, 0, 0);
  // The failure is reported at the value line of the group after the bad vertex, here SEQEND's.
  const int failLine = t.Lines() + 2;
  t.P(0, "SEQEND").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  ASSERT_EQ(r->Count("M", "Polygon_mesh_"), 1u);
  const auto* mesh = r->Entity<Polygon_mesh_>("M", "Polygon_mesh_", 0);
  EXPECT_EQ(mesh->M(), 2);
  EXPECT_EQ(mesh->N(), 3);
  EXPECT_EQ(mesh->Points()[3].y, 1.0);  // the second row starts at vertex N
  ASSERT_EQ(r->Count("M", "Polyface_mesh_"), 1u);
  const auto& faces = r->Entity<Polyface_mesh_>("M", "Polyface_mesh_", 0)->Faces();
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0], (Polyface_mesh_::Face{0, 1, 2, 3}));
  EXPECT_EQ(faces[1], (Polyface_mesh_::Face{0, 2, 3, -1}));  // |-3| - 1, and -1 for the absent fourth
  // Only the fourth POLYLINE warns; the short mesh before it left no trace.
  EXPECT_EQ(r->prompts.warnings, Strings{"Error reading POLYLINE entity" + kAt + std::to_string(failLine)});
}

TEST(DXF_Reader, LayersFromTableAndFromEntities) {
  DxfText t;
  // The table announces 2 entries with group 70, and both LAYER records follow.
  t.Extents(-1, 1).Section("TABLES").P(0, "TABLE").P(2, "LAYER").P(70, "2");
  t.P(0, "LAYER").P(2, "0").P(70, "0").P(62, "7");
  // Bookkeeping groups before the name, colour before the name: the entry keeps both.
  t.P(0, "LAYER").P(5, "1F").P(330, "2").P(100, "AcDbSymbolTableRecord").P(62, "-3").P(2, "DOORS").P(70, "0");
  t.P(0, "ENDTAB").EndSec();
  t.Section("ENTITIES").Line("DOORS", 0, 0, 1, 0).Line("WALLS", 0, 0, 1, 1);
  // A LINE on DOORS with colour 256 and no coordinates; it is DOORS' second line, index 1, and
  // takes its colour index from the layer.
  t.Raw("0").Raw("LINE").P(8, "DOORS").P(62, "256").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  // Layer 0 and DOORS come from the table in its order; WALLS is added when an entity names it.
  ASSERT_EQ(r->drawing->LayerCount(), 3);
  EXPECT_EQ(r->drawing->Layer(0)->Colour(), 7);
  EXPECT_EQ(r->drawing->Layer(1)->Name(), "DOORS");
  EXPECT_EQ(r->drawing->Layer(1)->Colour(), -3);
  EXPECT_EQ(r->drawing->Layer(2)->Name(), "WALLS");  // not in the table: appended with colour 0
  EXPECT_EQ(r->drawing->Layer(2)->Colour(), 0);
  const auto* byLayer = r->Entity<Line_>("DOORS", "Line_", 1);
  // The entity's index is DOORS' -3, sign included.
  EXPECT_EQ(byLayer->ColorIndex(), -3);
  EXPECT_EQ(byLayer->Color(), 0x00FF00);
  // TABLES is present here, so only BLOCKS is noted as missing.
  EXPECT_EQ(r->busy.Notes(), Strings{kNoBlocks});
}

TEST(DXF_Reader, UnknownEntitiesAreSkippedWhole) {
  DxfText t;
  t.Extents(-1, 1).Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0");
  // MTEXT inside the block is skipped whole, its groups included, so the LINE after it is the
  // block's only entity.
  t.P(0, "MTEXT").P(8, "0").P(1, "text").P(10, "1").Line("0", 0, 0, 1, 0).P(0, "ENDBLK").EndSec();
  // LWPOLYLINE, with its repeated 10/20 groups, is skipped up to the next code 0, which starts the
  // LINE.
  t.Section("ENTITIES").P(0, "LWPOLYLINE").P(8, "A").P(90, "2").P(10, "0").P(20, "0").P(10, "1").P(20, "1");
  t.Line("A", 0, 0, 2, 2).P(0, "HATCH").P(8, "A").P(2, "SOLID").Line("A", 0, 0, 3, 3).EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  // skipped lists the unknown names in the order they are met, those in the blocks first.
  EXPECT_EQ(r->skipped, (Strings{"MTEXT", "LWPOLYLINE", "HATCH"}));
  EXPECT_EQ(r->Count("A", "Line_"), 2u);
  ASSERT_EQ(r->Count("0", "Block_"), 1u);
  EXPECT_EQ(r->Entity<Block_>("0", "Block_", 0)->Entities().size(), 1u);
}

TEST(DXF_Reader, NumbersThatDoNotConvert) {
  struct Case {
    const char* code;
    const char* value;
    std::string text;
  };
  // Each bad value is the third group of a LINE. Floats must be finite and use a dot, and integers
  // must be whole, so a comma, letters, 1e999, nan, inf, 1.5 and 99999999999 all fail.
  const Case cases[] = {
      {"10", "1,5", "Invalid Floating point conversion"}, {"10", "abc", "Invalid Floating point conversion"},
      {"10", "1e999", "Invalid Floating point conversion"}, {"10", "nan", "Invalid Floating point conversion"},
      {"10", "inf", "Invalid Floating point conversion"}, {"62", "1.5", "Invalid Integer conversion"},
      {"62", "99999999999", "Invalid Integer conversion"},
  };
  for (const Case& c : cases) {
    DxfText e;
    // std::atoi turns the case's code text into the group code for P.
    e.P(0, "LINE").P(8, "A").P(std::atoi(c.code), c.value);
    const auto r = ReadDxfText(EntitiesFile(e));
    // HEADER is 22 lines, then 4 for the section start: the value is on line 32.
    EXPECT_EQ(r->prompts.warnings, Strings{c.text + kAt + "32"}) << c.value;
  }
  DxfText fine;
  // Blanks around a value, a leading plus sign and a bare leading dot are all accepted.
  fine.P(0, "LINE").P(8, "A").P(10, " +2.5 ").P(62, "  7").P(20, ".5");
  const auto r = ReadDxfText(EntitiesFile(fine));
  EXPECT_TRUE(r->prompts.warnings.empty());
  EXPECT_EQ(r->Entity<Line_>("A", "Line_", 0)->GetPoint().x, 2.5);
  EXPECT_EQ(r->Entity<Line_>("A", "Line_", 0)->GetPoint().y, 0.5);
}

// What CAD programs since R13 write: CLASSES and OBJECTS sections, handles, owners and subclass
// markers everywhere, an "*Active" viewport named after its handles.
TEST(DXF_Reader, LaterReleasesAreNoLongerEmpty) {
  DxfText t;
  // 999 is a comment group, placed before the header; the read must pass over it.
  t.P(999, "written by a later release").Extents(-1, 1);
  // CLASSES must be passed over without a note, an error or a skipped name.
  t.Section("CLASSES").P(0, "CLASS").P(1, "ACDBDICTIONARYWDFLT").P(2, "AcDbDictionaryWithDefault").EndSec();
  // Handles (5), owners (330) and subclass markers (100) sit in table and record headers and must
  // not disturb the table.
  t.Section("TABLES").P(0, "TABLE").P(2, "VPORT").P(5, "8").P(330, "0").P(100, "AcDbSymbolTable").P(70, "1");
  t.P(0, "VPORT").P(5, "29").P(330, "8").P(100, "AcDbSymbolTableRecord").P(100, "AcDbViewportTableRecord");
  t.P(2, "*Active").P(70, "0").P(0, "ENDTAB");
  // A pair of 102 groups brackets an extension dictionary reference inside the table header.
  t.P(0, "TABLE").P(2, "LAYER").P(5, "2").P(102, "{ACAD_XDICTIONARY").P(360, "3").P(102, "}").P(70, "1");
  t.P(0, "LAYER").P(5, "10").P(330, "2").P(100, "AcDbSymbolTableRecord").P(100, "AcDbLayerTableRecord");
  // The linetype, lineweight and plot style groups after the colour must leave the layer's colour
  // at 7.
  t.P(2, "0").P(70, "0").P(62, "7").P(6, "CONTINUOUS").P(370, "-3").P(390, "F").P(0, "ENDTAB");
  // BLOCK_RECORD is the table that is not read: its name is the one skipped entry expected below.
  t.P(0, "TABLE").P(2, "BLOCK_RECORD").P(5, "1").P(0, "BLOCK_RECORD").P(2, "*Model_Space").P(0, "ENDTAB").EndSec();
  t.Section("BLOCKS").P(0, "BLOCK").P(5, "20").P(330, "1F").P(100, "AcDbEntity").P(8, "0");
  t.P(100, "AcDbBlockBegin").P(2, "*Model_Space").P(70, "0").P(10, "0").P(20, "0").P(30, "0").P(3, "*Model_Space");
  t.P(0, "ENDBLK").P(5, "21").P(330, "1F").P(100, "AcDbEntity").P(8, "0").P(100, "AcDbBlockEnd").EndSec();
  t.Section("ENTITIES").P(0, "LINE").P(5, "30").P(330, "1F").P(100, "AcDbEntity").P(8, "0").P(100, "AcDbLine");
  // Extended data groups end the LINE; 1040 normally holds a real, and its value x must still
  // raise no conversion warning.
  t.P(10, "1").P(20, "2").P(30, "0").P(11, "3").P(21, "4").P(31, "0").P(1001, "APP").P(1000, "data").P(1040, "x");
  // OBJECTS comes after ENTITIES and must not affect the result.
  t.EndSec().Section("OBJECTS").P(0, "DICTIONARY").P(5, "C").P(3, "ACAD_GROUP").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_TRUE(r->busy.Notes().empty());
  EXPECT_TRUE(r->prompts.errors.empty());
  EXPECT_TRUE(r->prompts.warnings.empty());
  // The *Active viewport is not listed as skipped, unlike the named one in the next test.
  EXPECT_EQ(r->skipped, Strings{"BLOCK_RECORD"});
  EXPECT_EQ(r->Count("0", "Line_"), 1u);
  EXPECT_EQ(r->Count("0", "Block_"), 1u);
  EXPECT_EQ(r->Entity<Line_>("0", "Line_", 0)->EndPoint().y, 4.0);
  EXPECT_EQ(r->Layer("0")->Colour(), 7);
}

TEST(DXF_Reader, ViewportTableEndsAtItsEndtab) {
  DxfText t;
  // A named VPORT entry is recorded as skipped; its ENDTAB must close the table so that the next
  // TABLE is seen.
  t.Extents(-1, 1).Section("TABLES").P(0, "TABLE").P(2, "VPORT").P(0, "VPORT").P(2, "MYVIEW").P(0, "ENDTAB");
  t.P(0, "TABLE").P(2, "VPORT").P(0, "ENDTAB");  // empty
  // The layer table that follows two viewport tables must still be read.
  t.P(0, "TABLE").P(2, "LAYER").P(0, "LAYER").P(2, "KEPT").P(62, "3").P(0, "ENDTAB").EndSec();
  t.Section("ENTITIES").Line("KEPT", 0, 0, 1, 1).EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->busy.Notes(), Strings{kNoBlocks});
  EXPECT_EQ(r->skipped, Strings{"MYVIEW"});
  EXPECT_EQ(r->Layer("KEPT")->Colour(), 3);
  EXPECT_EQ(r->Count("KEPT", "Line_"), 1u);
}

TEST(DXF_Reader, AFailedSectionResumesAfterItsEndsec) {
  DxfText t;
  t.Extents(-1, 1).Section("TABLES").P(0, "TABLE").P(2, "LAYER").P(0, "LAYER").P(2, "FIRST").P(62, "2");
  // The colour "red" fails integer conversion, which ends TABLES with an error rather than a
  // warning.
  t.P(0, "LAYER").P(2, "BROKEN").P(62, "red");
  // Taken right after the bad pair, so it holds the value line, the last one written, which is the
  // line the error cites.
  const int badLine = t.Lines();
  t.P(0, "ENDTAB").EndSec();
  t.Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(0, "ENDBLK").EndSec();
  t.Section("ENTITIES").Line("FIRST", 0, 0, 1, 1).EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->prompts.errors, Strings{"Invalid Integer conversion" + kAt + std::to_string(badLine)});
  // The failed TABLES is noted as missing, like an absent one; HEADER, with valid extents, adds no
  // note.
  EXPECT_EQ(r->busy.Notes(), Strings{kNoTables});
  EXPECT_EQ(r->Layer("FIRST")->Colour(), 2);  // read before the failure: kept
  // Reading resumes after TABLES' ENDSEC, so BLOCKS and ENTITIES are read as usual.
  EXPECT_EQ(r->Count("0", "Block_"), 1u);
  EXPECT_EQ(r->Count("FIRST", "Line_"), 1u);
}

TEST(DXF_Reader, SeqendIsConsumedExactly) {
  DxfText e;
  // INSERT announcing attributes but ending at once.
  e.P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1").P(0, "SEQEND").P(8, "A").Line("A", 0, 0, 1, 0);
  // INSERT with two attributes.
  e.P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1");
  // The second ATTRIB is on layer X and sets flag 1 in group 70, which is read below as not
  // visible.
  e.P(0, "ATTRIB").P(8, "A").P(1, "v1").P(2, "T1").P(40, "1").P(0, "ATTRIB").P(8, "X").P(1, "v2").P(2, "T2");
  e.P(70, "1").P(0, "SEQEND").Line("A", 0, 0, 2, 0);
  // INSERT announcing attributes with the next entity right after it.
  e.P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1").Line("A", 0, 0, 3, 0);
  // POLYLINE without vertices.
  e.P(0, "POLYLINE").P(8, "A").P(70, "1").P(0, "SEQEND").Line("A", 0, 0, 4, 0);
  DxfText t;
  // Block B exists so that every INSERT finds it and is kept.
  t.Extents(-1, 1).Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(0, "ENDBLK").EndSec();
  t.Section("ENTITIES");
  const auto r = ReadDxfText(t.Text() + e.Text() + DxfText().EndSec().Eof().Text());
  EXPECT_TRUE(r->prompts.warnings.empty());
  // There are four lines, each right after one of the records, so none was taken as the end of a
  // sequence.
  EXPECT_EQ(r->Count("A", "Line_"), 4u);
  ASSERT_EQ(r->Count("A", "Insert_"), 3u);
  // Index 1 is the second INSERT, the one with two attributes.
  const auto* withAttribs = r->Entity<Insert_>("A", "Insert_", 1);
  ASSERT_EQ(withAttribs->Attribs().size(), 2u);
  EXPECT_EQ(withAttribs->Attribs()[1]->Tag(), "T2");
  EXPECT_FALSE(withAttribs->Attribs()[1]->Visible());
  EXPECT_NE(r->Layer("X"), nullptr);  // an attribute's layer is made, the insert stays on its own
  ASSERT_EQ(r->Count("A", "Polyline_"), 1u);
  EXPECT_TRUE(r->Entity<Polyline_>("A", "Polyline_", 0)->Points().empty());
}

TEST(DXF_Reader, BlocksMayInsertLaterBlocksAndThemselves) {
  DxfText t;
  t.Extents(-1, 1).Section("BLOCKS");
  t.P(0, "BLOCK").P(8, "0").P(2, "A").P(10, "0").P(20, "0");
  t.P(0, "INSERT").P(8, "0").P(2, "B").P(10, "10").P(20, "0");  // B is defined below
  t.P(0, "INSERT").P(8, "0").P(2, "A").P(10, "1").P(20, "0");   // A inserts itself
  t.P(0, "INSERT").P(8, "0").P(2, "MISSING").P(10, "0").P(20, "0");
  // The undefined block is reported at the value line of the group after its INSERT, which is
  // ENDBLK's.
  const int missingLine = t.Lines() + 2;
  t.P(0, "ENDBLK");
  // B's line runs from x 0 to x 1.
  t.P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").Line("0", 0, 0, 1, 0).P(0, "ENDBLK").EndSec();
  t.Section("ENTITIES").P(0, "INSERT").P(8, "0").P(2, "A").P(10, "100").P(20, "0").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->prompts.warnings, Strings{kUndefinedBlock + kAt + std::to_string(missingLine)});
  const auto* a = r->Entity<Block_>("0", "Block_", 0);
  EXPECT_EQ(a->Entities().size(), 2u);  // the insert of a missing block is taken out
  auto* top = r->Entity<Insert_>("0", "Insert_", 0);
  canvas::RecordingCanvas c;
  // The top insert at x 100 draws A, whose insert of B at x 10 draws B's line ending at 100 + 10 +
  // 1 = 111; A's insert of itself adds no second LineTo.
  top->Draw(c, nullptr, UnitMap, nullptr);
  EXPECT_EQ(c.Count(canvas::CanvasOp::LineTo), 1u);
  EXPECT_EQ(c.Commands().back().ToString(), "LineTo 111,0");
}

// Other readers find an insert's block whatever the case of its letters, in every script;
// an exact name still goes first, so a block that differs only in case stays apart.
TEST(DXF_Reader, AnInsertFindsItsBlockWhateverTheCaseOfItsName) {
  struct Case {
    // block is the defined name, insert the name used, and found the name the insert must resolve
    // to.
    std::string_view acadVer, codePage, block, insert, found;
  };
  const Case cases[] = {
      {"AC1009", "ANSI_1252", "Door", "DOOR", "Door"},
      {"AC1009", "ANSI_1251", "\xC4\xE2\xE5\xF0\xFC", "\xC4\xC2\xC5\xD0\xDC", "Дверь"},  // Дверь, ДВЕРЬ
      {"AC1009", "ANSI_1253", "\xD0\xFC\xF1\xF4\xE1", "\xD0\xBC\xD1\xD4\xC1", "Πόρτα"},  // Πόρτα, ΠΌΡΤΑ
      {"AC1021", "", "Дверь", "дверь", "Дверь"},
      {"AC1021", "", "ΟΔΟΣ", "οδος", "ΟΔΟΣ"},  // a final sigma
      {"AC1021", "", "Ǆa", "ǆA", "Ǆa"},      // a letter of three cases
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.insert));
    DxfText t;
    t.Section("HEADER").P(9, "$ACADVER").P(1, c.acadVer);
    // An empty codePage writes no $DWGCODEPAGE group at all.
    if (!c.codePage.empty()) t.P(9, "$DWGCODEPAGE").P(3, c.codePage);
    t.EndSec().Section("BLOCKS");
    t.P(0, "BLOCK").P(8, "0").P(2, c.block).P(10, "0").P(20, "0").Line("0", 0, 0, 1, 0).P(0, "ENDBLK");
    // Two blocks whose names differ only in case: each insert finds the one it names exactly.
    t.P(0, "BLOCK").P(8, "0").P(2, "OTHER").P(10, "0").P(20, "0").Line("0", 0, 0, 0, 5).P(0, "ENDBLK");
    t.P(0, "BLOCK").P(8, "0").P(2, "Other").P(10, "0").P(20, "0").Line("0", 0, 0, 0, 7).P(0, "ENDBLK").EndSec();
    // The first block's line runs 0..1, so an insert at x 100 that finds it ends its drawing at
    // (101, 0).
    t.Section("ENTITIES").P(0, "INSERT").P(8, "0").P(2, c.insert).P(10, "100").P(20, "0");
    t.P(0, "INSERT").P(8, "0").P(2, "Other").P(10, "0").P(20, "0");
    t.P(0, "INSERT").P(8, "0").P(2, "OTHER").P(10, "0").P(20, "0").EndSec().Eof();
    const auto r = ReadDxfText(t.Text());
    EXPECT_EQ(r->prompts.warnings, Strings{});
    ASSERT_EQ(r->Count("0", "Insert_"), 3u);
    auto* insert = r->Entity<Insert_>("0", "Insert_", 0);
    ASSERT_NE(insert->FoundBlock(), nullptr);
    EXPECT_EQ(insert->FoundBlock()->Name(), c.found);
    canvas::RecordingCanvas drawn;
    insert->Draw(drawn, nullptr, UnitMap, nullptr);
    EXPECT_EQ(drawn.Commands().back().ToString(), "LineTo 101,0");
    // Exact names win: "Other" and "OTHER" each find their own block, even though either would
    // match the other without regard to case.
    EXPECT_EQ(r->Entity<Insert_>("0", "Insert_", 1)->FoundBlock()->Name(), "Other");
    EXPECT_EQ(r->Entity<Insert_>("0", "Insert_", 2)->FoundBlock()->Name(), "OTHER");
  }
}

// In a code page without a table here, names are the file's bytes read as ANSI_1251: an insert
// finds a block spelled as it is, ASCII letters in either case, never one whose bytes ANSI_1251
// makes the other case of its letters (an undefined block, as to readers of that code page).
TEST(DXF_Reader, AnInsertReadWithoutItsTableFindsOnlyItsSpelling) {
  struct Case {
    // found tells whether the insert must resolve: if it does there is no warning, otherwise there
    // is one warning and no insert.
    std::string_view codePage, block, insert;
    bool found;
  };
  const Case cases[] = {
      {"ANSI_932", "\x89\xE6", "\x89\xC6", false},  // 画, 家
      {"ANSI_936", "\xCE\xC4", "\xCE\xE4", false},  // 文, 武
      {"DOS866", "\x80" "1", "\x90" "1", false},      // А1, Р1
      {"ANSI_932", "\x89\xE6" "Door", "\x89\xE6" "DOOR", true},
      {"ANSI_932", "\x89\xE6", "\x89\xE6", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + std::string(c.insert));
    DxfText t;
    t.Section("HEADER").P(9, "$ACADVER").P(1, "AC1015").P(9, "$DWGCODEPAGE").P(3, c.codePage).EndSec();
    t.Section("BLOCKS");
    t.P(0, "BLOCK").P(8, "0").P(2, c.block).P(10, "0").P(20, "0").Line("0", 0, 0, 1, 0).P(0, "ENDBLK").EndSec();
    t.Section("ENTITIES").P(0, "INSERT").P(8, "0").P(2, c.insert).P(10, "100").P(20, "0").EndSec().Eof();
    const auto r = ReadDxfText(t.Text());
    EXPECT_EQ(r->prompts.warnings.size(), c.found ? 0u : 1u);
    ASSERT_EQ(r->Count("0", "Insert_"), c.found ? 1u : 0u);
    if (c.found) {
      // The block's name is stored decoded, so it is compared with DxfCodePage's decoding of its
      // bytes.
      EXPECT_EQ(r->Entity<Insert_>("0", "Insert_", 0)->FoundBlock()->Name(), DxfCodePage().Decode(c.block));
    }
  }
}

TEST(DXF_Reader, UndefinedBlocksCancelAndOtherEntityErrors) {
  DxfText e;
  e.P(0, "INSERT").P(8, "A").P(2, "NOWHERE");
  // 26 lines come before e in EntitiesFile, and + 2 gives the value line of the pair after the
  // INSERT, the CIRCLE's 0 group.
  const int insertLine = e.Lines() + 26 + 2;
  e.P(0, "CIRCLE").P(8, "A").P(40, "1").P(210, "0").P(220, "0").P(230, "0");
  // This is again the value line of the group after the record, here the LINE's 0 group.
  const int circleLine = e.Lines() + 26 + 2;
  e.Line("A", 0, 0, 1, 1);
  // Both records warn and are dropped, and reading goes on to the LINE.
  const auto ok = ReadDxfText(EntitiesFile(e));
  EXPECT_EQ(ok->prompts.warnings, (Strings{kUndefinedBlock + kAt + std::to_string(insertLine),
                                           "Error reading CIRCLE entity" + kAt + std::to_string(circleLine)}));
  // The second-to-last busy call shows the box with its bar again after the warnings.
  EXPECT_EQ(ok->busy.calls[ok->busy.calls.size() - 2], "ShowThinkingWithBar Reading DXF file...");
  EXPECT_EQ(ok->Count("A", "Line_"), 1u);
  EXPECT_EQ(ok->Count("A", "Insert_"), 0u);
  EXPECT_EQ(ok->Count("A", "Circle_"), 0u);

  // With false passed, the first warning is also the last: the read stops with a User aborted
  // error and keeps no lines.
  const auto cancelled = ReadDxfText(EntitiesFile(e), false);
  EXPECT_EQ(cancelled->prompts.warnings.size(), 1u);
  EXPECT_EQ(cancelled->prompts.errors, Strings{"User aborted"});
  EXPECT_EQ(cancelled->Count("A", "Line_"), 0u);

  DxfText many;
  many.P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1");
  // 17 ATTRIBs, one more than the limit stated in the message.
  for (int i = 0; i < 17; ++i) many.P(0, "ATTRIB").P(8, "A").P(2, "T");
  many.P(0, "SEQEND").Line("A", 0, 0, 1, 1);
  const auto refused = ReadDxfText(EntitiesFile(many));
  // This is a message, not a warning: the insert is dropped, and the LINE after SEQEND is still
  // read.
  EXPECT_EQ(refused->prompts.messages, Strings{"This version only handles 16 ATTRIBs"});
  EXPECT_EQ(refused->Count("A", "Line_"), 1u);

  // The same insert inside a block is told alike and leaves out only itself: the rest of the
  // block, the blocks after it and the entities are read.
  DxfText blocks;
  blocks.Extents(-100, 100).Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0");
  blocks.P(0, "ENDBLK").P(0, "BLOCK").P(8, "0").P(2, "C").P(10, "0").P(20, "0");
  // Block C holds the text of many: the refused INSERT, its ATTRIBs and SEQEND, then the LINE.
  // Block D follows, and ENTITIES has an INSERT of D.
  const std::string inBlock = blocks.Text() + many.Text() +
                              DxfText().P(0, "ENDBLK").P(0, "BLOCK").P(8, "0").P(2, "D").P(10, "0").P(20, "0")
                                  .Line("0", 0, 0, 2, 2).P(0, "ENDBLK").EndSec().Section("ENTITIES")
                                  .P(0, "INSERT").P(8, "A").P(2, "D").Line("A", 0, 0, 3, 3).EndSec().Eof().Text();
  const auto inside = ReadDxfText(inBlock);
  EXPECT_TRUE(inside->isDxf);
  EXPECT_EQ(inside->prompts.messages, Strings{"This version only handles 16 ATTRIBs"});
  EXPECT_EQ(inside->prompts.errors, Strings{});
  EXPECT_EQ(inside->prompts.warnings, Strings{});
  // B, C and D are all read, so the refused insert does not end BLOCKS.
  ASSERT_EQ(inside->Count("0", "Block_"), 3u);
  const auto* c = inside->Entity<Block_>("0", "Block_", 1);
  ASSERT_EQ(c->Entities().size(), 1u);  // the line after the insert
  EXPECT_NE(dynamic_cast<const Line_*>(c->Entities()[0].get()), nullptr);
  // Only the insert of D counts; the refused insert built none on layer A.
  EXPECT_EQ(inside->Count("A", "Insert_"), 1u);
  EXPECT_EQ(inside->Count("A", "Line_"), 1u);
}

// Later releases put a multi-line attribute's text in an embedded object (from code 101 to
// the end of the record), with codes of its own that mean other things there (72 is its
// flow direction, 1 its formatted text): the attribute keeps what its own codes say.
TEST(DXF_Reader, AnEmbeddedObjectDoesNotOverwriteItsAttribute) {
  DxfText t;
  t.Extents(-100, 100).Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(0, "ENDBLK");
  t.EndSec().Section("ENTITIES").P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1").P(10, "1").P(20, "2");
  t.P(0, "ATTRIB").P(8, "A").P(100, "AcDbText").P(10, "3").P(20, "4").P(40, "2").P(1, "first line");
  t.P(11, "5").P(21, "4").P(100, "AcDbAttribute").P(2, "TAG").P(70, "0").P(72, "1");
  // The embedded object repeats 10, 20, 40, 72 and 1 and adds 71, all with other values; none of
  // them may reach the attribute.
  t.P(101, "Embedded Object").P(10, "30").P(20, "40").P(40, "9").P(71, "1").P(72, "5").P(1, "first line\\Psecond");
  // The 11 and 21 after the object belong to it too, so the alignment point stays (5, 4).
  t.P(11, "7").P(21, "8").P(0, "SEQEND").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->prompts.warnings, Strings{});
  ASSERT_EQ(r->Count("A", "Insert_"), 1u);
  const auto& attribs = r->Entity<Insert_>("A", "Insert_", 0)->Attribs();
  ASSERT_EQ(attribs.size(), 1u);
  const Attrib_& a = *attribs[0];
  EXPECT_EQ(a.Text(), "first line");
  EXPECT_EQ(a.Alignment(), 1);
  EXPECT_EQ(a.Height(), 2.0);
  EXPECT_EQ(a.GetPoint().x, 3.0);
  EXPECT_EQ(a.GetPoint().y, 4.0);
  EXPECT_EQ(a.AlignmentPoint().x, 5.0);
  EXPECT_EQ(a.AlignmentPoint().y, 4.0);
}

// A multi-line attribute of a later release carries a record of its own (subclass AcDbXrecord)
// with its kind, lock, an alignment point, a scale and its tag again: the attribute keeps its
// own flags, point, height and tag, and its save writes none of the record's groups.
TEST(DXF_Reader, AnAttributesOwnRecordDoesNotOverwriteIt) {
  DxfText t;
  t.Extents(-100, 100).Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(0, "ENDBLK");
  t.EndSec().Section("ENTITIES").P(0, "INSERT").P(8, "A").P(2, "B").P(66, "1").P(10, "1").P(20, "2");
  t.P(0, "ATTRIB").P(8, "A").P(100, "AcDbText").P(10, "3").P(20, "4").P(40, "2").P(1, "first line");
  t.P(100, "AcDbAttribute").P(2, "TAG").P(70, "0").P(71, "2").P(72, "0");
  // The record's 70 groups, its point (30, 40), its scale 0.5 and the tag OTHER must neither
  // change the attribute nor be written back.
  t.P(100, "AcDbXrecord").P(280, "1").P(70, "2").P(70, "1").P(70, "1").P(10, "30").P(20, "40").P(30, "0");
  // Here the embedded object follows the record.
  t.P(40, "0.5").P(2, "OTHER").P(101, "Embedded Object").P(10, "3").P(20, "4").P(1, "first line\\Psecond");
  t.P(0, "SEQEND").EndSec().Eof();
  const auto r = ReadDxfText(t.Text());
  EXPECT_EQ(r->prompts.warnings, Strings{});
  ASSERT_EQ(r->Count("A", "Insert_"), 1u);
  const auto& attribs = r->Entity<Insert_>("A", "Insert_", 0)->Attribs();
  ASSERT_EQ(attribs.size(), 1u);
  const Attrib_& a = *attribs[0];
  EXPECT_EQ(a.Tag(), "TAG");
  EXPECT_TRUE(a.Visible());
  EXPECT_EQ(a.Height(), 2.0);
  EXPECT_EQ(a.GetPoint().x, 3.0);
  EXPECT_EQ(a.GetPoint().y, 4.0);
  std::ostringstream written;
  a.WriteToDxf(written, "A");
  // Each 70 pattern is a whole group written as CRLF lines, so a 70 or a 2 elsewhere in the text
  // does not match.
  for (const char* kept : {"\n70\r\n2\r\n", "\n70\r\n1\r\n", "OTHER", "30.000", "0.500"}) {
    EXPECT_EQ(written.str().find(kept), std::string::npos) << kept << " in " << written.str();
  }
}

TEST(DXF_Reader, ExtentsFromHeaderOrFromEntities) {
  DxfText valid;
  // Valid header extents are kept as given: max x is 50 although the line ends at 2.
  valid.Extents(-5, 50).Section("ENTITIES").Line("A", 1, 1, 2, 2).EndSec().Eof();
  auto r = ReadDxfText(valid.Text());
  EXPECT_EQ(r->busy.Notes(), (Strings{kNoTables, kNoBlocks}));
  EXPECT_EQ(r->drawing->GetMaxExtents().x, 50.0);
  // An empty box (min above max) is computed from the entities, without the origin.
  DxfText inverted;
  // 1e20 and -1e20 put the min above the max.
  inverted.Extents(1e20, -1e20).Section("ENTITIES").Line("A", 10, 20, 30, 40).EndSec().Eof();
  r = ReadDxfText(inverted.Text());
  EXPECT_EQ(r->busy.Notes().back(), kScanning);
  EXPECT_EQ(r->drawing->GetMinExtents().x, 10.0);
  EXPECT_EQ(r->drawing->GetMinExtents().y, 20.0);
  EXPECT_EQ(r->drawing->GetMaxExtents().y, 40.0);
  // Z stays 0 because the line lies in that plane.
  EXPECT_EQ(r->drawing->GetMaxExtents().z, 0.0);
  // Extents of one point, as some writers leave them, are computed from the entities too.
  DxfText onePoint;
  // The min equals the max, both at (7, 7).
  onePoint.Extents(7, 7).Section("ENTITIES").Line("A", 10, 20, 30, 40).EndSec().Eof();
  r = ReadDxfText(onePoint.Text());
  EXPECT_EQ(r->busy.Notes().back(), kScanning);
  EXPECT_EQ(r->drawing->GetMinExtents().x, 10.0);
  EXPECT_EQ(r->drawing->GetMaxExtents().x, 30.0);
  EXPECT_EQ(r->drawing->GetMaxExtents().y, 40.0);
}

// Header extents that are not finite numbers are not taken, not even in part: the extents come
// from the entities (and the origin, as for missing ones), and the header is not an error. The
// extents worked out from the entities are finite too.
TEST(DXF_Reader, HeaderExtentsThatAreNotFiniteAreNotTaken) {
  struct Case {
    std::string minX, minY, maxX, maxY;
    Point3D min, max;
  };
  // Each of $EXTMIN and $EXTMAX stands or falls on its own: a point with any non-finite coordinate
  // is dropped, and the other point is kept. So -5,-5 with 1e999,50 keeps the min (-5,-5) and
  // takes the max (30,40) from the line, while -1e308,nan with 50,50 keeps the max (50,50) and
  // gets the min (0,0) from the origin.
  const Case cases[] = {
      {"nan", "nan", "nan", "nan", {0, 0, 0}, {30, 40, 0}},
      {"-1e308", "nan", "50", "50", {0, 0, 0}, {50, 50, 0}},
      {"-inf", "-inf", "inf", "inf", {0, 0, 0}, {30, 40, 0}},
      {"-5", "-5", "1e999", "50", {-5, -5, 0}, {30, 40, 0}},
      {" NaN ", "-1", "2", "+infinity", {0, 0, 0}, {30, 40, 0}},
      {"-1e308", "-1e308", "1e308", "1e308", {-1e308, -1e308, 0}, {1e308, 1e308, 0}},  // finite: taken
  };
  for (const Case& c : cases) {
    DxfText t;
    t.Section("HEADER").P(9, "$EXTMIN").P(10, c.minX).P(20, c.minY).P(30, "0");
    t.P(9, "$EXTMAX").P(10, c.maxX).P(20, c.maxY).P(30, "0").EndSec();
    t.Section("ENTITIES").Line("A", 10, 20, 30, 40).EndSec().Eof();
    const auto r = ReadDxfText(t.Text());
    const std::string what = c.minX + " " + c.minY + " " + c.maxX + " " + c.maxY;
    // A non-finite header value is not an error, although the same text in an entity is.
    EXPECT_TRUE(r->prompts.errors.empty()) << what << ": " << (r->prompts.errors.empty() ? "" : r->prompts.errors[0]);
    for (const auto& [got, want] : {std::pair{r->drawing->GetMinExtents(), c.min}, std::pair{r->drawing->GetMaxExtents(), c.max}}) {
      EXPECT_EQ(got.x, want.x) << what;
      EXPECT_EQ(got.y, want.y) << what;
      EXPECT_EQ(got.z, want.z) << what;
    }
  }
  // Extents worked out from an insert that scales its block beyond the double range are held
  // at the range's ends.
  DxfText scaled;
  scaled.Section("BLOCKS").P(0, "BLOCK").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(30, "0");
  // The block's line reaches (1e300, -1e300).
  scaled.P(0, "LINE").P(8, "0").P(10, "0").P(20, "0").P(30, "0").P(11, "1e300").P(21, "-1e300").P(31, "0");
  scaled.P(0, "ENDBLK").EndSec();
  scaled.Section("ENTITIES").P(0, "INSERT").P(8, "0").P(2, "B").P(10, "0").P(20, "0").P(30, "0");
  // Scales of 1e300 push its end to 1e600 and -1e600, past the double range, so it is held at
  // DBL_MAX and -DBL_MAX; min x stays 0 from the line's start.
  scaled.P(41, "1e300").P(42, "1e300").EndSec().Eof();
  const auto far = ReadDxfText(scaled.Text());
  EXPECT_EQ(far->drawing->GetMaxExtents().x, DBL_MAX);
  EXPECT_EQ(far->drawing->GetMinExtents().y, -DBL_MAX);
  EXPECT_EQ(far->drawing->GetMinExtents().x, 0.0);
  // Text that is no number at all stays an error of the header.
  DxfText garbage;
  garbage.Section("HEADER").P(9, "$EXTMIN").P(10, "abc").P(20, "0").EndSec();
  garbage.Section("ENTITIES").Line("A", 10, 20, 30, 40).EndSec().Eof();
  const auto r = ReadDxfText(garbage.Text());
  ASSERT_EQ(r->prompts.errors.size(), 1u);
  // rfind at position 0 checks that the error starts with this text, ahead of the place suffix.
  EXPECT_EQ(r->prompts.errors[0].rfind("Invalid Floating point conversion", 0), 0u);
}

TEST(DXF_Reader, AnEntityWithoutALayerIsOnLayerZero) {
  DxfText e;
  // There is no group 8: the POINT goes to layer "0", and no layer with an empty name is made.
  e.P(0, "POINT").P(10, "1").P(20, "2").P(30, "0");
  e.P(0, "CIRCLE").P(8, "A").P(10, "1").P(20, "2").P(30, "0").P(40, "3");
  const auto r = ReadDxfText(EntitiesFile(e));
  EXPECT_EQ(r->Count("0", "Point_"), 1u);
  EXPECT_EQ(r->Layer(""), nullptr);
  EXPECT_EQ(r->Count("A", "Circle_"), 1u);
}

// A gigabyte of 'x' without a line end, counting the bytes served.
class Endless : public DxfByteSource {
 public:
  // served is shared with the test and counts every byte returned, across seeks as well.
  explicit Endless(uint64_t* served) : served_(served) {}
  long Read(char* buffer, size_t size) override {
    // Serves up to size bytes but never past kSize, and returns 0 once the end is reached.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, kSize - position_));
    std::memset(buffer, 'x', n);
    position_ += n;
    *served_ += n;
    return static_cast<long>(n);
  }
  bool Seek(uint64_t position) override {
    // Positions past the end clamp to kSize, and every seek succeeds.
    position_ = std::min(position, kSize);
    return true;
  }
  uint64_t Size() const override { return kSize; }

 private:
  // 1 << 30 bytes, all of them 'x'.
  static constexpr uint64_t kSize = 1ull << 30;
  uint64_t position_ = 0;
  uint64_t* served_;
};

// A file without line ends is told apart from DXF after a line's worth of bytes, not after
// reading all of it.
TEST(DXF_Reader, ALongFileWithoutLineEndsIsNotReadThrough) {
  uint64_t served = 0;
  test::RecordingPrompts prompts;
  test::RecordingBusyBox busy;
  // The reader takes ownership of the source and reports to the recording busy box and prompts.
  DXF_Reader reader(std::make_unique<Endless>(&served), busy, prompts);
  EXPECT_FALSE(reader.ReadDxfFile());
  EXPECT_EQ(prompts.errors, Strings{"The file is not a DXF file"});
  // At most two blocks are read before the verdict, out of 2^30 bytes.
  EXPECT_LE(served, 2 * DxfGroupReader::kBlockSize);
}

TEST(DXF_Reader, EveryEntityKind) {
  DxfText e;
  e.P(0, "POINT").P(8, "K").P(10, "1").P(20, "2").P(30, "3");
  // The height comes from 40, the alignment from 72, and the alignment point from 11/21.
  e.P(0, "TEXT").P(8, "K").P(10, "1").P(20, "1").P(40, "2.5").P(1, "Hello").P(72, "2").P(11, "5").P(21, "1");
  e.P(0, "CIRCLE").P(8, "K").P(10, "1").P(20, "1").P(40, "3");
  e.P(0, "ARC").P(8, "K").P(10, "1").P(20, "1").P(40, "3").P(50, "90").P(51, "180");
  // The fourth corner equals the third, and the face is expected to hold three points.
  e.P(0, "3DFACE").P(8, "K").P(10, "0").P(20, "0").P(11, "1").P(21, "0").P(12, "1").P(22, "1").P(13, "1").P(23, "1");
  // A SOLID with thickness 2 from group 39 and four distinct corners.
  e.P(0, "SOLID").P(8, "K").P(39, "2").P(10, "0").P(20, "0").P(11, "1").P(21, "0").P(12, "0").P(22, "1").P(13, "1")
      .P(23, "1");
  // Flag 1 in group 70 makes the ATTDEF invisible.
  e.P(0, "ATTDEF").P(8, "K").P(10, "0").P(20, "0").P(40, "1").P(1, "default").P(2, "TAG").P(3, "Prompt?").P(70, "1");
  e.P(0, "ATTRIB").P(8, "K").P(10, "0").P(20, "0").P(40, "1").P(1, "value").P(2, "TAG");
  // Flag 1 closes it, and the extrusion (0, 0, -2), other than (0, 0, 1), also gives it an OCS.
  e.P(0, "POLYLINE").P(8, "K").P(70, "1").P(210, "0").P(220, "0").P(230, "-2");
  e.P(0, "VERTEX").P(10, "0").P(20, "0").P(0, "VERTEX").P(10, "1").P(20, "0").P(0, "SEQEND");
  const auto r = ReadDxfText(EntitiesFile(e));
  EXPECT_TRUE(r->prompts.warnings.empty());
  EXPECT_EQ(r->Entity<Point_>("K", "Point_", 0)->GetPoint().z, 3.0);
  const auto* text = r->Entity<Text_>("K", "Text_", 0);
  EXPECT_EQ(text->Text(), "Hello");
  EXPECT_EQ(text->Alignment(), 2);
  EXPECT_EQ(text->AlignmentPoint().x, 5.0);
  EXPECT_EQ(text->Height(), 2.5);
  EXPECT_EQ(r->Entity<Circle_>("K", "Circle_", 0)->Radius(), 3.0);
  // ARC angles are written in degrees and read as radians, so 180 becomes π.
  EXPECT_NEAR(r->Entity<Arc_>("K", "Arc_", 0)->EndAngle(), M_PI, 1e-15);
  EXPECT_EQ(r->Entity<Face3D_>("K", "Face3D_", 0)->Points().size(), 3u);
  EXPECT_EQ(r->Entity<Solid_>("K", "Solid_", 0)->Points().size(), 4u);
  EXPECT_EQ(r->Entity<Solid_>("K", "Solid_", 0)->Thickness(), 2.0);
  const auto* attdef = r->Entity<Attdef_>("K", "Attdef_", 0);
  EXPECT_EQ(attdef->Prompt(), "Prompt?");
  EXPECT_EQ(attdef->Text(), "default");
  EXPECT_FALSE(attdef->Visible());
  EXPECT_EQ(r->Entity<Attrib_>("K", "Attrib_", 0)->Text(), "value");
  const auto* poly = r->Entity<Polyline_>("K", "Polyline_", 0);
  EXPECT_TRUE(poly->Closed());
  EXPECT_EQ(poly->Extrusion().z, -1.0);  // normalised
  ASSERT_NE(poly->OCS(), nullptr);
}

TEST(DXF_Reader, ProgressBarAndFiles) {
  // A directory named after the process id, so concurrent runs do not collide.
  const auto dir = std::filesystem::temp_directory_path() / ("dxf_read_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  DxfText t;
  t.Extents(-1, 1).Section("ENTITIES");
  for (int i = 0; i < 500; ++i) t.Line("A", i, 0, i, 1);
  t.EndSec().Eof();
  const auto file = dir / "plan.dxf";
  // Written in binary mode with CRLF lines, so the file's size, and therefore the bar maximum, is
  // exactly that of the text.
  std::ofstream(file, std::ios::binary) << t.Text("\r\n");
  test::RecordingPrompts prompts;
  test::RecordingBusyBox busy;
  std::vector<std::string> skipped;
  auto drawing = DXF_Object::CreateFromFile(file, &skipped, busy, prompts);
  EXPECT_EQ(drawing->Name(), "plan.dxf");
  EXPECT_EQ(drawing->LayerByName("A")->ListByName("Line_")->Count(), 500u);
  // The header's max x of 1 is kept although the lines reach x = 499.
  EXPECT_EQ(drawing->GetMaxExtents().x, 1.0);
  // The bar counts 4096-byte blocks, with integer division rounding down.
  EXPECT_EQ(busy.barMaximum, static_cast<int32_t>(std::filesystem::file_size(file) / 4096));
  // At least one step per block, plus one.
  EXPECT_GE(busy.steps, busy.barMaximum + 1);
  EXPECT_TRUE(skipped.empty());  // nothing after the ENDSEC of ENTITIES is read
  // A missing file throws std::system_error.
  EXPECT_THROW(DXF_Object::CreateFromFile(dir / "missing.dxf", nullptr, busy, prompts), std::system_error);
  std::filesystem::remove_all(dir);
}

TEST(ThinkingBox, BoundsAreCentred) {
  // The area is 801 wide and 601 tall.
  const canvas::TRect area{100, 200, 901, 801};
  const canvas::TRect box = ThinkingBoxBounds("Reading DXF file...", {8, 12}, false, area);
  // 19 characters at width 8, plus 12, gives 164.
  EXPECT_EQ(box.Width(), 19 * 8 + 12);
  EXPECT_EQ(box.Height(), 18);
  // Centred with integer division: 100 + (801 - 164) / 2 = 418, and the top is 200 + (601 - 18) /
  // 2 = 491.
  EXPECT_EQ(box.left, 100 + (801 - 164) / 2);
  EXPECT_EQ(box.top, 200 + (601 - 18) / 2);
  // With the bar flag set, the box grows to 42 tall.
  EXPECT_EQ(ThinkingBoxBounds("x", {8, 12}, true, area).Height(), 42);
  EXPECT_EQ(ThinkingBarBounds("abc", {8, 12}, box).Width(), 20);
}

}  // namespace
}  // namespace pv::viewer
