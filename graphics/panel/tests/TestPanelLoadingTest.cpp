// The document panel that the model tests and the document fuzzer use in place of this one must
// read a text as this panel reads it: a difference would hide faults from them or invent some.
// Each text is written by hand and read by both; both must save the same text, and that text
// must read back to itself in both.

#include <gtest/gtest.h>

#include <string>

#include "document/testing/TestVexaPanel.h"
#include "panel/tests/SavedText.h"
#include "panelwindow/NullPanelWindow.h"

namespace pv::graphics {
namespace {

std::string LoadedByPanel(const std::string& text, TLoadMode mode) {
  panelwindow::TNullPanelWindow window{400, 300};
  TVexaPanel panel(window, true);
  TMemoryStream stream(text);
  std::unique_ptr<TVexaFiler> filer = panel.CreateFiler(stream, TVexaFilerProcess::ppLoad);
  panel.LoadDocumentFromFiler(*filer, mode);
  return test::SavedText(panel);
}

std::string LoadedByTestPanel(const std::string& text, TLoadMode mode) {
  test::TTestVexaPanel panel;
  panel.NewDocument();
  panel.LoadText(text, mode);
  return panel.SaveText();
}

// A document whose layer Fixed holds its controls still, with the document's size given so that
// the panels' defaults for a new one do not show.
std::string Document(const std::string& layers, const std::string& controls) {
  return "document Doc\r\n"
         "  Height = 600000\r\n"
         "  Width = 800000\r\n" +
         layers +
         "  object Scheme1: TVexaScheme\r\n"
         "    Default = True\r\n"
         "    ID = 5\r\n" +
         controls +
         "  end\r\n"
         "end\r\n";
}

const std::string kFixed =
    "  object Fixed: TVexaLayer\r\n"
    "    ID = 4\r\n"
    "    Moveable = False\r\n"
    "  end\r\n";

std::string Box(const std::string& indent, const std::string& name, const std::string& idLine, int left, int top,
                int width) {
  return indent + "object " + name + ": TVexaControl\r\n" + indent + "  Height = 1000\r\n" + idLine + indent +
         "  Layer = Fixed\r\n" + indent + "  Left = " + std::to_string(left) + "\r\n" + indent +
         "  Top = " + std::to_string(top) + "\r\n" + indent + "  Width = " + std::to_string(width) + "\r\n" + indent +
         "end\r\n";
}

std::string Group(const std::string& indent, const std::string& name, int id, const std::string& body) {
  return indent + "object " + name + ": TVexaGroup\r\n" + indent + "  Height = 3000\r\n" + indent +
         "  ID = " + std::to_string(id) + "\r\n" + indent + "  Layer = Fixed\r\n" + indent + "  Left = 1000\r\n" +
         indent + "  Top = 2000\r\n" + indent + "  Width = 4000\r\n" + body + indent + "end\r\n";
}

// The same with the layer read after the controls that name it.
std::string LayerLast(const std::string& controls) {
  std::string text = Document("", controls);
  return text.insert(text.size() - std::string("end\r\n").size(), kFixed);
}

struct TCase {
  const char* what;
  std::string text;
};

TEST(TestPanelLoading, ReadsFixedGroupsAsThePanelDoes) {
  const std::string six = "        ID = 12\r\n";
  const std::string eight = "          ID = 14\r\n";
  const TCase cases[] = {
      {"a group wider than its child", Document(kFixed, Group("    ", "g", 11, Box("      ", "k", six, 500, 700, 1000)))},
      {"an empty group", Document(kFixed, Group("    ", "g", 11, ""))},
      {"a child read without an ID",
       Document(kFixed, Group("    ", "g", 11, Box("      ", "k", six, 0, 0, 4000) + Box("      ", "m", "", 500, 500, 1000)))},
      {"a nested group",
       Document(kFixed, Group("    ", "g", 11, Group("      ", "h", 13, Box("        ", "k", eight, 0, 0, 2000))))},
      {"the fixed layer after the scheme", LayerLast(Group("    ", "g", 11, Box("      ", "k", six, 500, 700, 1000)))},
      {"a child that takes its group's ID, named by a clone",
       Document(kFixed, Group("    ", "g", 11, Box("      ", "k", "        ID = 11\r\n", 0, 0, 4000)) +
                            "    object c: TVexaClone\r\n"
                            "      ID = 20\r\n"
                            "      Left = 9000\r\n"
                            "      Source = \\11:g\r\n"
                            "    end\r\n")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string byPanel = LoadedByPanel(c.text, TLoadMode::Document);
    const std::string byTestPanel = LoadedByTestPanel(c.text, TLoadMode::Document);
    EXPECT_EQ(byTestPanel, byPanel);
    EXPECT_EQ(LoadedByPanel(byPanel, TLoadMode::Document), byPanel);
    EXPECT_EQ(LoadedByTestPanel(byTestPanel, TLoadMode::Document), byTestPanel);
  }
}

}  // namespace
}  // namespace pv::graphics
