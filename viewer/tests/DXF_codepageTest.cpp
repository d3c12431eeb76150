// The code page of a drawing's strings: which one a header makes, decoding file bytes into the
// model's UTF-8 and encoding them again, the "\U+XXXX" form both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DXF_codepage.h"
#include "DXF_groups.h"
#include "DXF_points.h"
#include "TestSupport.h"

namespace pv::viewer {
namespace {

DxfCodePage Named(std::string_view name) {
  DxfCodePage page = DxfCodePage::Utf8();
  EXPECT_TRUE(DxfCodePage::FromName(name, page)) << name;
  return page;
}

TEST(DxfCodePage, TheHeaderDecidesTheCodePage) {
  struct Case {
    std::string acadVer, dwgCodePage, expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", "ANSI_1251"},                  // declares neither
           {"AC1009", "", "ANSI_1251"},            // a release before UTF-8, no code page
           {"AC1009", "ANSI_1252", "ANSI_1252"},
           {"AC1015", "ansi_1250", "ANSI_1250"},   // names in any case
           {"", "ANSI_1253", "ANSI_1253"},
           {"AC1018", "ANSI_932", "ANSI_1251"},    // no table: read as the platform's
           {"AC1018", "DOS866", "ANSI_1251"},
           {"AC1018", "ANSI_", "ANSI_1251"},
           {"AC1021", "ANSI_1252", "UTF-8"},       // from AC1021 on, UTF-8 whatever is declared
           {"AC1032", "", "UTF-8"},
           {"AC1024", "ANSI_1251", "UTF-8"}}) {
    EXPECT_EQ(DxfCodePage::FromHeader(c.acadVer, c.dwgCodePage).Name(), c.expected) << c.acadVer << " " << c.dwgCodePage;
  }
}

TEST(DxfCodePage, DecodesFileBytesIntoTheModelsText) {
  struct Case {
    std::string page, bytes, text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ANSI_1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
           {"ANSI_1251", "\xA8\xEB\xEA\xE0 \xB9" "5", "Ёлка №5"},
           {"ANSI_1252", "Fa\xE7" "ade", "Façade"},
           {"ANSI_1253", "\xD9", "Ω"},
           {"UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8", "При"},
           {"UTF-8", "\xE4\xB8\xAD", "中"},
           // A byte outside well-formed UTF-8 is taken as its ANSI_1251 character.
           {"UTF-8", "\xCF\xF0\xE8", "При"},
           {"UTF-8", "A\xD0", "AР"},
           // The "\U+XXXX" form in any code page, hex digits of either case.
           {"ANSI_1251", "\\U+03A9 \\U+4e2d", "Ω 中"},
           {"ANSI_1252", "\\U+0416", "Ж"},
           {"UTF-8", "x\\U+00E9y", "xéy"},
           {"ANSI_1251", "\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},  // two surrogates: one character
           // What is not that form stays as it stands.
           {"ANSI_1251", "C:\\Users\\U+12", "C:\\Users\\U+12"},
           {"ANSI_1251", "\\U+12G4 \\U-0041 \\U+0000", "\\U+12G4 \\U-0041 \\U+0000"},
           {"ANSI_1251", "\\U+D83D", "\\U+D83D"},
           {"ANSI_1251", "plain", "plain"}}) {
    const DxfCodePage page = c.page == "UTF-8" ? DxfCodePage::Utf8() : Named(c.page);
    EXPECT_EQ(page.Decode(c.bytes), c.text) << c.page << " " << c.text;
  }
}

TEST(DxfCodePage, EncodesTheModelsTextForTheFile) {
  struct Case {
    std::string page, text, bytes;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ANSI_1251", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
           {"ANSI_1251", "Ω 中 é", "\\U+03A9 \\U+4E2D \\U+00E9"},
           {"ANSI_1251", "\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},
           {"ANSI_1252", "Façade Ж", "Fa\xE7" "ade \\U+0416"},
           {"ANSI_1251", "C:\\Users", "C:\\Users"},
           // A backslash that would read back as the start of the form is written as one.
           {"ANSI_1251", "\\U+0041", "\\U+005CU+0041"},
           // Also where what follows is no character here: other readers take it for one.
           {"ANSI_1251", "\\U+0000", "\\U+005CU+0000"},
           {"ANSI_1251", "\\U+D800 \\U+DFFF", "\\U+005CU+D800 \\U+005CU+DFFF"},
           {"ANSI_1251", "\\U+D83D\\U+DE00", "\\U+005CU+D83D\\U+005CU+DE00"},
           {"UTF-8", "\\u+12ab\\U+12345", "\\U+005Cu+12ab\\U+005CU+12345"},
           {"ANSI_1251", "\\U+12G4 \\U+ 123 \\U-0041 \\U+12", "\\U+12G4 \\U+ 123 \\U-0041 \\U+12"},
           {"ANSI_1251", "bad\xFF", "bad?"}}) {
    const DxfCodePage page = c.page == "UTF-8" ? DxfCodePage::Utf8() : Named(c.page);
    EXPECT_EQ(page.Encode(c.text), c.bytes) << c.page << " " << c.text;
    if (c.text != "bad\xFF") {
      EXPECT_EQ(page.Decode(page.Encode(c.text)), c.text) << c.page;
    }
  }
}

// Whatever four hex digits follow "\U+" (either case of them and of the "U"), a backslash that
// starts them is written "\U+005C", and the text reads back as it stands.
TEST(DxfCodePage, EveryBackslashOfAFormIsWrittenAsOne) {
  const DxfCodePage page = Named("ANSI_1251");
  std::vector<std::string> wrong;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    for (const char* format : {"\\U+%04X", "\\u+%04x"}) {
      char text[8];
      std::snprintf(text, sizeof text, format, value);
      const std::string encoded = page.Encode(text);
      if (encoded != "\\U+005C" + std::string(text + 1) || page.Decode(encoded) != text) wrong.push_back(text);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " forms, the first: " << wrong.front();
}

// A code page without a table here is read as ANSI_1251, and a save, whose bytes are those
// read, names the code page the file declared.
TEST(DxfCodePage, ASaveDeclaresTheCodePageTheFileDeclared) {
  struct Case {
    std::string acadVer, dwgCodePage, readAs, declared;
  };
  for (const Case& c : std::initializer_list<Case>{{"AC1015", "ANSI_932", "ANSI_1251", "ANSI_932"},
                                                   {"AC1009", "ANSI_936", "ANSI_1251", "ANSI_936"},
                                                   {"AC1018", "DOS866", "ANSI_1251", "DOS866"},
                                                   {"AC1015", "ansi_1252", "ANSI_1252", "ANSI_1252"},
                                                   {"", "", "ANSI_1251", "ANSI_1251"},
                                                   {"AC1027", "ANSI_932", "UTF-8", "ANSI_1251"}}) {
    const DxfCodePage page = DxfCodePage::FromHeader(c.acadVer, c.dwgCodePage);
    EXPECT_EQ(page.Name(), c.readAs) << c.dwgCodePage;
    EXPECT_EQ(page.ForSaving().DeclaredName(), c.declared) << c.dwgCodePage;
  }
}

TEST(DxfCodePage, ASaveOfAUtf8DrawingIsWrittenInAnsi1251) {
  EXPECT_EQ(DxfCodePage::Utf8().ForSaving().Name(), "ANSI_1251");
  EXPECT_EQ(Named("ANSI_1252").ForSaving().Name(), "ANSI_1252");
}

// Text written in pieces of any size comes out as one encoding of the whole, characters cut by
// the buffer's end included; a failing target makes the stream fail.
TEST(DxfEncodingBuf, EncodesTextWrittenInPiecesOfAnySize) {
  std::string text;
  for (int i = 0; text.size() < 50000; ++i) text += (i % 3 ? "Привет, Ω \\U+0041 " : "plain text\r\n");
  const DxfCodePage page = Named("ANSI_1251");
  for (const size_t piece : {1, 2, 3, 7, 4096, 16383, 16384, 16385, 50000}) {
    std::ostringstream target;
    {
      DxfEncodingBuf buffer(*target.rdbuf(), page);
      std::ostream out(&buffer);
      for (size_t at = 0; at < text.size(); at += piece) out << text.substr(at, piece);
      out.flush();
      EXPECT_TRUE(out.good());
    }
    EXPECT_TRUE(target.str() == page.Encode(text)) << "pieces of " << piece;
  }
}

// What the encoder makes of a backslash depends on what follows it, up to the 14 bytes of a
// surrogate pair's two forms: whatever stands at the buffer's end is encoded as in the whole.
TEST(DxfEncodingBuf, EncodesWhatStandsAtTheBuffersEndAsInTheWhole) {
  const DxfCodePage page = Named("ANSI_1251");
  for (const std::string& tail : {std::string("\\U+D83D\\U+DE00"), std::string("\\U+0041"), std::string("\\U+D800"),
                                 std::string("\\U+0000"), std::string("😀"),
                                 MarkControlCharacters("\n"), std::string("\\")}) {
    for (size_t before = 16384 - 20; before <= 16384 + 2; ++before) {
      const std::string text = std::string(before, 'x') + tail + "!";
      std::ostringstream target;
      {
        DxfEncodingBuf buffer(*target.rdbuf(), page);
        std::ostream out(&buffer);
        out << text;
        out.flush();
      }
      ASSERT_TRUE(target.str() == page.Encode(text)) << "after " << before << " bytes: " << page.Encode(tail);
    }
  }
}

TEST(DxfEncodingBuf, AFailingTargetFailsTheStream) {
  struct Refusing : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
  } refusing;
  DxfEncodingBuf buffer(refusing, DxfCodePage());
  std::ostream out(&buffer);
  out << "Привет";
  out.flush();
  EXPECT_FALSE(out.good());
}

// A string value keeps 255 characters, however many bytes its code page needs for them; other
// values keep 255 bytes as before.
TEST(DxfGroupReader, KeepsTheFirst255CharactersOfAStringWhateverItsBytes) {
  struct Case {
    const char* what;
    DxfCodePage page;
    std::string one;   // one character as the file holds it
    std::string held;  // and as the model does
  };
  for (const Case& c : std::initializer_list<Case>{{"ANSI_1251", DxfCodePage(), "\xC6", "Ж"},
                                                   {"UTF-8", DxfCodePage::Utf8(), "\xE4\xB8\xAD", "中"},
                                                   {"escapes", DxfCodePage(), "\\U+03A9", "Ω"},
                                                   {"surrogates", DxfCodePage(), "\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
                                                   {"ASCII", DxfCodePage(), "a", "a"}}) {
    std::string line;
    for (int i = 0; i < 300; ++i) line += c.one;
    auto source = DxfMemorySource("1\n" + line + "\n40\n" + std::string(300, '1') + "\n");
    DxfGroupReader groups(*source, nullptr);
    groups.SetCodePage(c.page);
    ASSERT_EQ(groups.NextGroupCode(), 1) << c.what;
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += c.held;
    EXPECT_EQ(groups.Value(), expected) << c.what;
    ASSERT_EQ(groups.NextGroupCode(), 40) << c.what;
    EXPECT_EQ(groups.Value().size(), 255u) << c.what;
  }
}

// The reader takes the code page from the header, in whichever order its variables come, and
// names a code page it has no table for among the skipped names.
TEST(DXF_Reader, ReadsStringsInTheCodePageTheHeaderMakes) {
  struct Case {
    const char* what;
    std::vector<std::string> header;  // pairs, without SECTION and ENDSEC
    std::string bytes;                // the text and layer name as the file holds them
    std::string text;                 // as the drawing holds them
    std::string codePage;             // the drawing's
    std::vector<std::string> skipped;
  };
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const std::string utf8 = "Привет";
  for (const Case& c : std::initializer_list<Case>{
           {"no header", {}, cp1251, utf8, "ANSI_1251", {}},
           {"no code page", {"9", "$ACADVER", "1", "AC1009"}, cp1251, utf8, "ANSI_1251", {}},
           {"ANSI_1252", {"9", "$ACADVER", "1", "AC1009", "9", "$DWGCODEPAGE", "3", "ANSI_1252"}, "\xE9t\xE9", "été",
            "ANSI_1252", {}},
           {"UTF-8 release", {"9", "$ACADVER", "1", "AC1021", "9", "$DWGCODEPAGE", "3", "ANSI_1252"}, utf8, utf8,
            "UTF-8", {}},
           {"release after the code page", {"9", "$DWGCODEPAGE", "3", "ANSI_1252", "9", "$ACADVER", "1", "AC1032"},
            utf8, utf8, "UTF-8", {}},
           {"unknown code page", {"9", "$ACADVER", "1", "AC1015", "9", "$DWGCODEPAGE", "3", "ANSI_932"}, cp1251, utf8,
            "ANSI_1251", {"ANSI_932"}},
           {"escapes", {"9", "$DWGCODEPAGE", "3", "ANSI_1252"}, "\\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442", utf8,
            "ANSI_1252", {}}}) {
    SCOPED_TRACE(c.what);
    std::string file;
    if (!c.header.empty()) {
      file += "0\nSECTION\n2\nHEADER\n";
      for (const std::string& line : c.header) file += line + "\n";
      file += "0\nENDSEC\n";
    }
    file += "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" + c.bytes + "\n10\n0\n20\n0\n40\n1\n1\n" + c.bytes +
            "\n0\nENDSEC\n0\nEOF\n";
    const auto read = test::ReadDxfText(file);
    EXPECT_EQ(read->drawing->CodePage().Name(), c.codePage);
    const Text_* text = read->Entity<Text_>(c.text, "Text_", 0);
    ASSERT_NE(text, nullptr) << "no layer " << c.text;
    EXPECT_EQ(text->Text(), c.text);
    std::vector<std::string> skipped;
    for (const std::string& name : read->skipped) {
      if (name.rfind("ANSI", 0) == 0) skipped.push_back(name);
    }
    EXPECT_EQ(skipped, c.skipped);
  }
}

}  // namespace
}  // namespace pv::viewer
