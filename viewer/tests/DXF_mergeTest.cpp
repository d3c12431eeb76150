// A drawing loaded into another keeps one block definition per name, and every insert draws
// after the merge, and after a save and a reload (by us and by ezdxf), what it drew before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DXF_codepage.h"
#include "DXF_merge.h"
#include "DXF_write.h"
#include "TestSupport.h"

namespace pv::viewer {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = VIEWER_TEST_SCRIPTS;

std::string Repeated(int n, std::string_view s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(BlockNames, ATakenNameGetsTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> taken;
    std::string name;
    std::string expected;
  };
  const std::string longName(255, 'L');
  const Case cases[] = {
      {{"PART"}, "PART", "PART_2"},
      {{"PART", "part_2"}, "PART", "PART_3"},  // names are told apart without regard to case
      {{"door"}, "DOOR", "DOOR_2"},
      {{"PART_2", "PART_2_2"}, "PART_2", "PART_2_3"},
      {{"*U1", "*u7", "*D9", "*U12X"}, "*U1", "*U8"},  // after the highest of its kind
      {{"*D3"}, "*D3", "*D4"},
      {{"*X"}, "*X", "*X1"},
      {{longName}, longName, std::string(253, 'L') + "_2"},  // within a DXF line
      {{"Дверь"}, "ДВЕРЬ", "ДВЕРЬ_2"},  // every letter, not only ASCII
      {{"ΘΎΡΑ", "θύρα_2"}, "θύρα", "θύρα_3"},
      {{"ΟΔΟΣ"}, "οδος", "οδος_2"},
      // Cut to 255 characters, however many bytes they take, never inside one.
      {{Repeated(200, "Ж")}, Repeated(200, "Ж"), Repeated(200, "Ж") + "_2"},
      {{Repeated(255, "Я")}, Repeated(255, "Я"), Repeated(253, "Я") + "_2"},
      {{"A" + Repeated(254, "€")}, "A" + Repeated(254, "€"), "A" + Repeated(252, "€") + "_2"},
      {{Repeated(255, "😀")}, Repeated(255, "😀"), Repeated(253, "😀") + "_2"},
  };
  for (const Case& c : cases) {
    BlockNames names;
    for (const auto& t : c.taken) names.Take(t);
    EXPECT_EQ(names.NewName(c.name), c.expected) << c.name;
  }
}

TEST(BlockNames, NamesReadersTakeForOneAreOne) {
  struct Case {
    std::string taken;
    std::string name;
    bool same;
  };
  const Case cases[] = {
      {"Дверь", "ДВЕРЬ", true},
      {"Дверь", "Дверъ", false},
      {"Tür", "TÜR", true},
      {"ŻABA", "żaba", true},
      {"Դուռ", "ԴՈՒՌ", true},
      {"ΟΔΟΣ", "οδος", true},  // a final sigma
      {"ΟΔΟΣ", "οδοσ", true},  // the same in upper case
      {"KAPI", "kapı", true},
      {"İ", "i\u0307", true},  // a capital whose lower case is two characters
      {"\u212A", "k", true},    // the Kelvin sign
      {"ǅ", "Ǆ", true},
      {"Ꭰ", "ꭰ", true},
      {"STRASSE", "straße", false},  // readers do not fold "ß" into "ss"
      {"Ж", "Ж\u0301", false},
      {"\xC0" "Door", "\xC0" "DOOR", true},  // a byte that is no character stays a byte
      {"\xC0" "Door", "\xC1" "Door", false},
  };
  for (const Case& c : cases) {
    BlockNames names;
    names.Take(c.taken);
    EXPECT_EQ(names.Taken(c.name), c.same) << c.taken << " / " << c.name;
  }
}

// Whatever pair of names ezdxf takes for one block (it compares their lower cases, as Python
// makes them), or readers that compare upper cases do, is one name here too.
TEST(BlockNames, EveryCaseReadersIgnoreIsIgnored) {
  if (!test::EzdxfAvailable()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
  std::string out;
  ASSERT_TRUE(test::RunCommand("/usr/bin/python3 '" + (kScripts / "letter_cases.py").string() + "'", out));
  std::istringstream in(out);
  int pairs = 0;
  std::vector<std::string> apart;
  for (std::string line; std::getline(in, line); ++pairs) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    BlockNames names;
    names.Take(line.substr(0, tab));
    if (!names.Taken(line.substr(tab + 1))) apart.push_back(line);
  }
  EXPECT_GT(pairs, 2000);
  EXPECT_TRUE(apart.empty()) << apart.size() << " pairs apart, the first: " << apart.front();
}

// Names read as ANSI_1251 for want of their code page's table: different bytes are different
// names, whatever ANSI_1251 makes of them; ASCII letters still in either case.
TEST(BlockNames, NamesReadWithoutTheirTableAreOneOnlyWhenSpelledAlike) {
  struct Case {
    std::string taken;
    std::string name;
    bool same;
  };
  const Case cases[] = {
      {"‰ж", "‰Ж", false},    // 画 and 家 of ANSI_932 (89 E6, 89 C6)
      {"ОД", "Од", false},    // 文 and 武 of ANSI_936 (CE C4, CE E4)
      {"Ђ1", "ђ1", false},    // "А1" and "Р1" of DOS866 (80 31, 90 31)
      {"‰ж", "‰ж", true},
      {"Door", "DOOR", true},
      {"‰жDoor", "‰жdoor", true},
      {"$Model_Space", "*MODEL_SPACE", true},
  };
  for (const Case& c : cases) {
    BlockNames names(NameCase::AsSpelled);
    names.Take(c.taken);
    EXPECT_EQ(names.Taken(c.name), c.same) << c.taken << " / " << c.name;
  }
  BlockNames names(NameCase::AsSpelled);
  for (const char* taken : {"‰ж", "‰Ж_2", "door"}) names.Take(taken);
  EXPECT_EQ(names.NewName("‰ж"), "‰ж_2");  // "‰Ж_2" is another name
  EXPECT_EQ(names.NewName("DOOR"), "DOOR_2");
  // Within a DXF line, cut between characters.
  names.Take(Repeated(255, "Ж"));
  EXPECT_EQ(names.NewName(Repeated(255, "Ж")), Repeated(253, "Ж") + "_2");
  EXPECT_FALSE(names.Taken(Repeated(253, "ж") + "_2"));
}

TEST(BlockNames, NewNamesOfOneStemNeverRepeat) {
  BlockNames names;
  for (const char* taken : {"A", "A_2", "A_4", "*U2"}) names.Take(taken);
  std::vector<std::string> made;
  for (int i = 0; i < 4; ++i) made.push_back(names.NewName("A"));
  for (int i = 0; i < 2; ++i) made.push_back(names.NewName("*U2"));
  EXPECT_EQ(made, (std::vector<std::string>{"A_3", "A_5", "A_6", "A_7", "*U3", "*U4"}));
  for (const auto& m : made) EXPECT_TRUE(names.Taken(m)) << m;
}

TEST(BlockNames, LayoutBlocks) {
  const std::pair<const char*, bool> cases[] = {
      {"*Model_Space", true}, {"*MODEL_SPACE", true}, {"$Model_Space", true}, {"*Paper_Space", true},
      {"*Paper_Space12", true}, {"$PAPER_SPACE", true}, {"*Paper_SpaceX", false}, {"Model_Space", false},
      {"*U1", false}, {"*Model_Space2", false},
  };
  for (const auto& [name, layout] : cases) EXPECT_EQ(IsLayoutBlockName(name), layout) << name;
}

// ---- Drawings merged, saved and read back -------------------------------------------------

std::unique_ptr<DXF_Object> ReadFile(const fs::path& file) {
  test::RecordingPrompts prompts;
  test::RecordingBusyBox busy;
  auto drawing = DXF_Object::CreateFromFile(file, nullptr, busy, prompts);
  EXPECT_TRUE(prompts.errors.empty()) << file << ": " << (prompts.errors.empty() ? "" : prompts.errors[0]);
  EXPECT_TRUE(prompts.warnings.empty()) << file << ": " << (prompts.warnings.empty() ? "" : prompts.warnings[0]);
  return drawing;
}

// A hundredth of a unit per pixel, so that the small blocks show their shapes.
canvas::TPoint FineMap(void*, const Point3D& p, const Matrix4x4* m) {
  const Point3D q = m ? DXF_Utils::TransformPoint(*m, p) : p;
  return {static_cast<int32_t>(DXF_Utils::RoundHalfEven(q.x * 100)),
          static_cast<int32_t>(DXF_Utils::RoundHalfEven(-q.y * 100))};
}

// What each top-level insert draws, one text per insert, sorted.
std::vector<std::string> InsertPrints(const DXF_Object& drawing) {
  std::vector<std::string> prints;
  for (int i = 0; i < drawing.LayerCount(); ++i) {
    const DXF_Layer* layer = drawing.Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) {
        auto* insert = dynamic_cast<Insert_*>(e.get());
        if (!insert) continue;
        canvas::RecordingCanvas canvas;
        insert->Draw(canvas, nullptr, FineMap, nullptr);
        std::string print = DXF_Utils::PointToText(insert->GetPoint()) + ":";
        for (const auto& command : test::Drawn(canvas)) print += " " + command;
        prints.push_back(print);
      }
    }
  }
  std::sort(prints.begin(), prints.end());
  return prints;
}

std::vector<std::string> EzdxfPrints(const fs::path& dxf) {
  std::string out;
  if (!test::RunCommand("/usr/bin/python3 '" + (kScripts / "dxf_insert_prints.py").string() + "' '" + dxf.string() + "'",
                        out)) {
    ADD_FAILURE() << "dxf_insert_prints.py failed on " << dxf;
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// The names of the BLOCK records of a file as written, in order, decoded from the code page
// the file declares; a record that repeats its name (code 3) must repeat the same one.
std::vector<std::string> BlockNamesIn(const fs::path& dxf) {
  std::ifstream in(dxf, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const auto declared = std::find(lines.begin(), lines.end(), "$DWGCODEPAGE");
  const DxfCodePage codePage =
      DxfCodePage::FromHeader("", lines.end() - declared > 2 ? std::string_view(*(declared + 2)) : std::string_view());
  std::vector<std::string> names;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] != "0" || lines[i + 1] != "BLOCK") continue;
    std::string name, repeated;
    for (size_t k = i + 2; k + 1 < lines.size() && lines[k] != "0"; k += 2) {
      if (lines[k] == "2") name = lines[k + 1];
      if (lines[k] == "3") repeated = lines[k + 1];
    }
    if (!repeated.empty()) {
      EXPECT_EQ(repeated, name) << "the name a BLOCK record repeats";
    }
    names.push_back(codePage.Decode(name));
  }
  return names;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class MergedDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf')";
    dir_ = fs::temp_directory_path() / ("dxf_merge_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string out;
    ASSERT_TRUE(test::RunCommand(
        "/usr/bin/python3 '" + (kScripts / "make_merge_fixture.py").string() + "' '" + dir_.string() + "'", out));
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(MergedDrawingTest, EveryInsertDrawsAfterASaveWhatItDrewBefore) {
  struct Case {
    const char* first;
    const char* second;
    // Block names of the saved file beyond those of the first file.
    std::vector<std::string> added;
  };
  const Case cases[] = {
      // PART and FRAME differ (FRAME's own record is the same, but its PART is not); SHARED
      // is the same; PART_2 is taken by the second drawing itself, so its PART becomes PART_3.
      {"first.dxf", "second.dxf", {"ASSY", "BOLT", "FRAME_2", "PART_2", "PART_3", "*U2"}},
      {"second.dxf", "first.dxf", {"FRAME_2", "PART_3", "*U2"}},
      // Its layout blocks are the first's, named with "*" for "$".
      {"first.dxf", "second_r2000.dxf", {"ASSY", "BOLT", "FRAME_2", "PART_2", "PART_3", "*U2"}},
      // Names that differ only in the case of other letters than ASCII's are renamed; long
      // names are cut to make room for the number, between characters.
      {"letters_first.dxf",
       "letters_second.dxf",
       {"ДВЕРЬ_2", "θύρα_2", "οδος_2", "ԴՈՒՌ_2", "ŻABA_2", Repeated(200, "ж") + "_2", Repeated(253, "Я") + "_2"}},
      {"letters_second.dxf",
       "letters_first.dxf",
       {"Дверь_2", "ΘΎΡΑ_2", "ΟΔΟΣ_2", "Դուռ_2", "Żaba_2", Repeated(200, "Ж") + "_2", Repeated(253, "Я") + "_2"}},
      {"first.dxf", "first.dxf", {}},  // the same file twice shares every definition
      {"second.dxf", "second.dxf", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.second);
    const fs::path first = dir_ / c.first;
    const fs::path second = dir_ / c.second;
    const auto expected = Joined(InsertPrints(*ReadFile(first)), InsertPrints(*ReadFile(second)));
    const auto expectedByEzdxf = Joined(EzdxfPrints(first), EzdxfPrints(second));
    ASSERT_FALSE(expectedByEzdxf.empty());

    auto drawing = ReadFile(first);
    drawing->Merge(*ReadFile(second));
    EXPECT_EQ(InsertPrints(*drawing), expected) << "merged";

    const fs::path saved = dir_ / "saved.dxf";
    SaveToFile(*drawing, saved);
    const std::vector<std::string> names = BlockNamesIn(saved);
    std::map<std::string, int> perName;
    // Readers take the "$" of an R12 layout block ("$Model_Space") for "*".
    for (const auto& n : names) ++perName[n.starts_with('$') ? "*" + Upper(n.substr(1)) : Upper(n)];
    for (const auto& [name, count] : perName) EXPECT_EQ(count, 1) << "definitions of " << name;
    std::vector<std::string> added;
    const std::vector<std::string> own = BlockNamesIn([&] {
      const fs::path alone = dir_ / "alone.dxf";
      SaveToFile(*ReadFile(first), alone);
      return alone;
    }());
    for (const auto& n : names) {
      if (std::find(own.begin(), own.end(), n) == own.end()) added.push_back(n);
    }
    std::sort(added.begin(), added.end());
    auto wanted = c.added;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(added, wanted);

    EXPECT_EQ(InsertPrints(*ReadFile(saved)), expected) << "read back";
    EXPECT_EQ(EzdxfPrints(saved), expectedByEzdxf) << "read back by ezdxf";
    // What was read back saves again as it was saved.
    const fs::path again = dir_ / "again.dxf";
    SaveToFile(*ReadFile(saved), again);
    EXPECT_EQ(InsertPrints(*ReadFile(again)), expected) << "saved again and read back";
    auto namesAgain = BlockNamesIn(again);
    auto namesOnce = names;
    std::sort(namesAgain.begin(), namesAgain.end());
    std::sort(namesOnce.begin(), namesOnce.end());
    EXPECT_EQ(namesAgain, namesOnce) << "block names saved again";

    // The viewer saves what is chosen, block definitions hidden: they come along with the inserts.
    selection_lists chosen;
    for (int i = 0; i < drawing->LayerCount(); ++i) {
      const DXF_Layer* layer = drawing->Layer(static_cast<size_t>(i));
      for (int j = 0; j < layer->ListCount(); ++j) {
        if (layer->List(static_cast<size_t>(j))->Name() != "Block_") chosen.lists.push_back(layer->List(static_cast<size_t>(j)));
      }
    }
    const fs::path savedChoice = dir_ / "chosen.dxf";
    SaveAsDxf(chosen, savedChoice);
    EXPECT_EQ(InsertPrints(*ReadFile(savedChoice)), expected) << "chosen lists read back";
    EXPECT_EQ(EzdxfPrints(savedChoice), expectedByEzdxf) << "chosen lists read back by ezdxf";
  }
}

std::vector<std::string> EzdxfLayerPrints(const fs::path& dxf) {
  std::string out;
  if (!test::RunCommand("/usr/bin/python3 '" + (kScripts / "dxf_layer_prints.py").string() + "' '" + dxf.string() + "'",
                        out)) {
    ADD_FAILURE() << "dxf_layer_prints.py failed on " << dxf;
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Drawings in a code page without a table here (read as ANSI_1251) whose layers and blocks are
// named with characters that ANSI_1251 reads as one letter in two cases (画 89 E6 and 家 89 C6,
// 文 CE C4 and 武 CE E4): to ezdxf, which reads them in their code page, every entity of the
// save lies on the layer it had and every insert draws its own block, which keeps its name.
TEST_F(MergedDrawingTest, NamesReadWithoutTheirTableKeepTheirOwnLayersAndBlocks) {
  const std::pair<const char*, const char*> cases[] = {
      {"partners_932_first.dxf", "partners_932_second.dxf"},
      {"partners_932_second.dxf", "partners_932_first.dxf"},
      {"partners_936_first.dxf", "partners_936_second.dxf"},
      {"partners_936_second.dxf", "partners_936_first.dxf"},
      {"partners_932_second.dxf", "partners_932_second.dxf"},  // into itself: one of each block
  };
  for (const auto& [firstName, secondName] : cases) {
    SCOPED_TRACE(std::string(firstName) + " + " + secondName);
    const fs::path first = dir_ / firstName;
    const fs::path second = dir_ / secondName;
    auto drawing = ReadFile(first);
    drawing->Merge(*ReadFile(second));
    const fs::path saved = dir_ / "saved.dxf";
    SaveToFile(*drawing, saved);

    const auto expected = Joined(EzdxfLayerPrints(first), EzdxfLayerPrints(second));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(EzdxfLayerPrints(saved), expected);
    EXPECT_EQ(EzdxfPrints(saved), Joined(EzdxfPrints(first), EzdxfPrints(second)));
    auto savedAlone = [&](const fs::path& original) {
      const fs::path alone = dir_ / "alone.dxf";
      SaveToFile(*ReadFile(original), alone);
      return BlockNamesIn(alone);
    };
    auto names = BlockNamesIn(saved);
    std::sort(names.begin(), names.end());
    auto own = Joined(savedAlone(first), savedAlone(second));
    own.erase(std::unique(own.begin(), own.end()), own.end());
    EXPECT_EQ(names, own) << "no block renamed, none defined twice";
    EXPECT_EQ(InsertPrints(*ReadFile(saved)), Joined(InsertPrints(*ReadFile(first)), InsertPrints(*ReadFile(second))))
        << "read back";
  }
}

// Both drawings' paper space (one of an R12 file, named with "$"): one block holding what each
// drew there.
TEST(MergedLayoutBlocks, ContentsJoinTheFirstDrawingsLayoutBlock) {
  auto drawing = [](const char* layout, std::initializer_list<std::string_view> contents) {
    std::vector<std::string_view> lines = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", layout,
                                           "70", "0", "10", "0", "20", "0", "30", "0"};
    lines.insert(lines.end(), contents);
    for (std::string_view l : {"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}) {
      lines.push_back(l);
    }
    std::string text;
    for (auto l : lines) (text += l) += "\n";
    return test::ReadDxfText(text);
  };
  const auto first = drawing("*Paper_Space", {"0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1", "31", "0"});
  const auto second = drawing("$PAPER_SPACE", {"0", "CIRCLE", "8", "0", "10", "5", "20", "5", "30", "0", "40", "1"});
  const auto same = drawing("*Paper_Space", {"0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1", "31", "0"});
  first->drawing->Merge(*same->drawing);
  first->drawing->Merge(*second->drawing);
  Entity_List* blocks = first->drawing->LayerByName("0")->ListByName("Block_");
  ASSERT_EQ(blocks->Count(), 1u);
  const auto& paper = dynamic_cast<const Block_&>(*blocks->Entity(0));
  EXPECT_EQ(paper.Name(), "*Paper_Space");
  std::vector<std::string> kinds;
  for (const auto& e : paper.Entities()) kinds.push_back(e->ClassName());
  // A paper space like the first drawing's is shared; the other drawing's circle joins it.
  EXPECT_EQ(kinds, (std::vector<std::string>{"Line_", "Circle_"}));
}


// A drawing whose lines lie on these layers, one line each, in a UTF-8 drawing.
std::unique_ptr<test::ReadResult> LinesOnLayers(std::initializer_list<std::string_view> layers) {
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (std::string_view layer : layers) {
    text += "0\nLINE\n8\n" + std::string(layer) + "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
  }
  return test::ReadDxfText(text + "0\nENDSEC\n0\nEOF\n");
}

// Layers whose names differ only in case are one layer to other readers: a loaded drawing's
// layer joins the first drawing's, as one of the very same name does, unless the first
// drawing has one of the very same name too.
TEST(MergedLayers, ALayerJoinsTheFirstDrawingsLayerThatDiffersOnlyInCase) {
  struct Case {
    std::initializer_list<std::string_view> first;
    std::string_view second;
    std::string_view joined;
  };
  const Case cases[] = {
      {{"Walls"}, "WALLS", "Walls"},
      {{"Стены"}, "СТЕНЫ", "Стены"},
      {{"ΤΟΙΧΟΣ"}, "τοιχος", "ΤΟΙΧΟΣ"},
      {{"Walls", "WALLS"}, "WALLS", "WALLS"},
      {{"Walls", "WALLS"}, "walls", "Walls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.second));
    const auto first = LinesOnLayers(c.first);
    const auto second = LinesOnLayers({c.second});
    first->drawing->Merge(*second->drawing);
    std::vector<std::string> names;
    DXF_Layer* joined = nullptr;
    for (int i = 0; i < first->drawing->LayerCount(); ++i) {
      DXF_Layer* layer = first->drawing->Layer(static_cast<size_t>(i));
      if (layer->Name() != "0") names.push_back(layer->Name());  // where a merge keeps blocks
      if (layer->Name() == c.joined) joined = layer;
    }
    EXPECT_EQ(names, std::vector<std::string>(c.first.begin(), c.first.end()));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->ListByName("Line_")->Count(), 2u);
  }
}

// A drawing of one line on a layer of that name (the file's bytes), in a file of that code
// page (UTF-8 when none is named).
std::unique_ptr<test::ReadResult> LineOnLayerIn(std::string_view codePage, std::string_view layer) {
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n";
  text += codePage.empty() ? "AC1021\n" : "AC1015\n9\n$DWGCODEPAGE\n3\n" + std::string(codePage) + "\n";
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + std::string(layer) +
          "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
  return test::ReadDxfText(text);
}

// Where either drawing's code page has no table here, its names are the file's bytes read as
// ANSI_1251, and two layers join only when the files spell them alike (ASCII letters in either
// case); drawings whose code pages have tables still join layers of every script by case.
TEST(MergedLayers, NamesReadWithoutTheirTableJoinOnlyWhenSpelledAlike) {
  struct Case {
    std::string_view firstPage, first, secondPage, second;
    bool joined;
  };
  const Case cases[] = {
      {"ANSI_932", "\x89\xE6", "ANSI_932", "\x89\xC6", false},  // 画, 家
      {"ANSI_936", "\xCE\xC4", "ANSI_936", "\xCE\xE4", false},  // 文, 武
      {"DOS866", "\x80" "1", "DOS866", "\x90" "1", false},        // А1, Р1
      {"ANSI_932", "\x89\xE6", "ANSI_932", "\x89\xE6", true},
      {"ANSI_932", "Walls", "ANSI_932", "WALLS", true},
      {"ANSI_936", "\xCE\xC4" "a", "ANSI_936", "\xCE\xC4" "A", true},
      {"ANSI_932", "\x89\xE6", "ANSI_936", "\x89\xC6", false},  // two code pages without a table
      {"ANSI_1251", "\xC6", "ANSI_932", "\xE6", false},          // a table on one side only
      {"ANSI_932", "\xC6", "ANSI_1251", "\xE6", false},
      {"ANSI_932", "\xC6", "", "Ж", true},                       // the same spelling
      {"ANSI_1251", "\xC6", "ANSI_1251", "\xE6", true},          // Ж, ж
      {"ANSI_1253", "\xD3", "", "σ", true},                      // Σ, σ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstPage) + " " + std::string(c.first) + " / " + std::string(c.secondPage) + " " +
                 std::string(c.second));
    const auto first = LineOnLayerIn(c.firstPage, c.first);
    const auto second = LineOnLayerIn(c.secondPage, c.second);
    first->drawing->Merge(*second->drawing);
    std::vector<size_t> lines;
    for (int i = 0; i < first->drawing->LayerCount(); ++i) {
      DXF_Layer* layer = first->drawing->Layer(static_cast<size_t>(i));
      if (layer->Name() != "0") lines.push_back(layer->ListByName("Line_")->Count());
    }
    const std::vector<size_t> expected = c.joined ? std::vector<size_t>{2} : std::vector<size_t>{1, 1};
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace pv::viewer
