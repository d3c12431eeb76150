#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "DXF_write.h"
#include "Main_form.h"
#include "MainFormFixture.h"
#include "TestSupport.h"
#include "forms/Clipboard.h"
#include "forms/tests/QtTestApp.h"
#include "timer/TimerHost.h"

PV_QT_TEST_APPLICATION();

namespace pv::viewer {
namespace {

using forms::FileDialogResult;
using forms::ScriptedDialogs;
using test::kPlan;
using test::kShared;
using test::MainFormTest;

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What ezdxf counts per layer and entity list, from the helper script beside the tests.
std::map<std::string, size_t> EzdxfCounts(const std::filesystem::path& file, std::vector<std::string>* ents = nullptr) {
  std::string out;
  const std::string script = std::string(PV_SOURCE_DIR) + "/viewer/tests/dxf_expect.py";
  EXPECT_TRUE(test::RunCommand("/usr/bin/python3 " + script + " '" + file.string() + "'", out)) << file;
  std::map<std::string, size_t> counts;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind, layer, list;
    size_t n = 0;
    fields >> kind;
    if (kind == "COUNT") {
      std::getline(fields, layer, '\t');
      std::getline(fields, layer, '\t');
      std::getline(fields, list, '\t');
      fields >> n;
      counts[layer + "/" + list] = n;
    } else if (kind == "ENT" && ents) {
      ents->push_back(line);
    }
  }
  return counts;
}

TEST_F(MainFormTest, LoadsASharedFileAndListsItsLayersListsAndCounts) {
  SKIP_WITHOUT_SHARED_DATA("gear_r12.dxf");
  if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const auto file = kShared / "dxf" / "gear_r12.dxf";
  Load(file);
  ASSERT_NE(form->Drawing(), nullptr);
  const auto items = Items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], "gear_r12.dxf");
  EXPECT_NE(std::find(items.begin(), items.end(), "  SLD-0"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "    Polyline_"), items.end());
  // Every list is chosen, block definitions excepted, with ezdxf's counts.
  EXPECT_EQ(SelectedCounts(), EzdxfCounts(file));
  int vertices = 0, lines = 0, closed = 0;
  for (const Entity_List* list : form->Selection().lists) {
    vertices += list->VertexCount();
    lines += list->LineCount();
    closed += list->ClosedPolyCount();
  }
  EXPECT_EQ(form->vert_lab->text().toInt(), vertices);
  EXPECT_EQ(form->line_lab->text().toInt(), lines);
  EXPECT_EQ(form->polyc_lab->text().toInt(), closed);
  EXPECT_GT(vertices, 255);
  EXPECT_EQ(form->T_Objs->text().toInt(), DXF_Counters::objects.load());
  EXPECT_EQ(form->T_entities->text().toInt(), DXF_Counters::entities.load());
  EXPECT_GT(form->Messages->count(), 0);  // the tables the reader skips are noted
  EXPECT_TRUE(form->ZoomBox->Views().WindowSet());
}

TEST_F(MainFormTest, MergesASecondFileAndWidensTheView) {
  SKIP_WITHOUT_SHARED_DATA("square_with_hole_r12.dxf");
  if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const auto first = kShared / "dxf" / "square_with_hole_r12.dxf";
  const auto second = kShared / "dxf" / "gather3_r12.dxf";
  Load(first);
  const Point3D firstMax = form->FormMax();
  const int messages = form->Messages->count();
  Load(second);
  auto expected = EzdxfCounts(first);
  for (const auto& [key, n] : EzdxfCounts(second)) expected[key] += n;
  EXPECT_EQ(SelectedCounts(), expected);
  EXPECT_GE(form->FormMax().x, firstMax.x);
  EXPECT_GE(form->Messages->count(), messages);  // never emptied
  const auto items = Items();
  EXPECT_NE(std::find(items.begin(), items.end(), "  Layer_0"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "  DEFAULT"), items.end());
}

TEST_F(MainFormTest, BlockDefinitionsAreChosenOnlyWhenNotHidden) {
  Load(scratch.Write("plan.dxf", kPlan));
  auto hasBlocks = [&] {
    for (const Entity_List* list : form->Selection().lists) {
      if (list->Name() == "Block_") return true;
    }
    return false;
  };
  EXPECT_FALSE(hasBlocks());
  EXPECT_EQ(form->Selection().lists.size(), 3u);  // A/Polyline_, B/Line_, C/Insert_
  form->block_defs->setChecked(false);
  form->RebuildEntityList(true);
  EXPECT_TRUE(hasBlocks());
  form->ZoomBox->Repaint();  // block definitions draw at their base points
}

TEST_F(MainFormTest, APixelProbeFindsTheLineWhereTheMappingPutsIt) {
  Load(scratch.Write("plan.dxf", kPlan));
  const QImage& picture = form->ZoomBox->PaintBox().Picture();
  const canvas::TPoint middle = Screen({25, 0, 0});
  EXPECT_EQ(picture.pixel(middle.x, middle.y), qRgb(0, 0, 255));  // colour 5, blue
  EXPECT_EQ(picture.pixel(middle.x, middle.y - 3), qtcanvas::ToQColor(canvas::clBtnFace).rgb());
  const canvas::TPoint corner = Screen({10, 5, 0});  // the square's right edge, red
  EXPECT_EQ(picture.pixel(corner.x, corner.y), qRgb(255, 0, 0));
}

// A blue line runs through a red text drawn after it. Without "Fill closed" the brush is clear
// and the text leaves the line between its letters: every pixel of the line's row is the line
// or a letter. With it the brush is solid and the text's cell is filled over the line.
TEST_F(MainFormTest, TextsLeaveWhatIsUnderThemUnlessTheBrushIsSolid) {
  const std::string plan = test::Dxf({
      "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
      "0", "LAYER", "2", "A", "62", "5", "0", "LAYER", "2", "B", "62", "1",
      "0", "ENDTAB", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "LINE", "8", "A", "62", "5", "10", "-5", "20", "1", "30", "0", "11", "20", "21", "1", "31", "0",
      "0", "TEXT", "8", "B", "62", "1", "10", "0", "20", "0", "30", "0", "40", "2", "1", "I    I",
      "0", "ENDSEC", "0", "EOF"});
  Load(scratch.Write("text.dxf", plan));
  for (bool filled : {false, true}) {
    form->Fill_closed->setChecked(filled);
    form->ZoomBox->Repaint();
    const QImage& picture = form->ZoomBox->PaintBox().Picture();
    const int row = Screen({0, 1, 0}).y;
    int line = 0, letters = 0, other = 0;
    for (int x = Screen({-4, 1, 0}).x; x <= Screen({19, 1, 0}).x; ++x) {
      const QRgb at = picture.pixel(x, row);
      line += at == qRgb(0, 0, 255);
      letters += at == qRgb(255, 0, 0);
      other += at != qRgb(0, 0, 255) && at != qRgb(255, 0, 0);
    }
    EXPECT_GT(letters, 0) << "filled " << filled;
    EXPECT_GT(line, letters) << "filled " << filled;
    if (filled) {
      EXPECT_GT(other, letters) << "the text's cell covers the line";
    } else {
      EXPECT_EQ(other, 0) << "the text hides the line";
    }
  }
}

TEST_F(MainFormTest, TrackingReadsOutTheNearestPointAndTheContainingPolygon) {
  Load(scratch.Write("plan.dxf", kPlan));
  tracking->T_extended->click();
  StartTracking();
  EXPECT_TRUE(tracking->isVisible());

  TrackAt({29, 1, 0});  // nearest: the end of the line
  ASSERT_NE(form->TrackedEntity(), nullptr);
  EXPECT_STREQ(form->TrackedEntity()->ClassName(), "Line_");
  EXPECT_EQ(tracking->Tr_X->text(), "30");
  EXPECT_EQ(tracking->Tr_Y->text(), "0");
  EXPECT_EQ(tracking->Tr_P->text(), "2");
  EXPECT_TRUE(tracking->T_info_box->toPlainText().startsWith("Line_"));
  EXPECT_FALSE(form->Track_timer.Enabled());  // one step per move
  // The highlight: the line is drawn in its colour xor white, and keeps its colour index.
  const canvas::TPoint middle = Screen({25, 0, 0});
  EXPECT_EQ(form->ZoomBox->PaintBox().Picture().pixel(middle.x, middle.y), qRgb(255, 255, 0));
  EXPECT_EQ(form->TrackedEntity()->ColorIndex(), 5);
  EXPECT_EQ(form->TrackedEntity()->Color(), 0xFF0000);

  tracking->R_inside->click();
  TrackAt({4, 6, 0});  // inside the square
  ASSERT_NE(form->TrackedEntity(), nullptr);
  EXPECT_STREQ(form->TrackedEntity()->ClassName(), "Polyline_");
  EXPECT_EQ(tracking->Tr_P->text(), "4");
  EXPECT_EQ(tracking->Tr_X->text(), "0");
  EXPECT_EQ(tracking->Tr_Y->text(), "10");
  // The line got its own colour back when the highlight moved on.
  EXPECT_EQ(form->ZoomBox->PaintBox().Picture().pixel(middle.x, middle.y), qRgb(0, 0, 255));

  TrackAt({50, 50, 0});  // nothing contains it: X, Y and Z read 0, the square stays tracked
  EXPECT_EQ(tracking->Tr_X->text(), "0");
  EXPECT_EQ(tracking->Tr_Y->text(), "0");
  ASSERT_NE(form->TrackedEntity(), nullptr);
  EXPECT_STREQ(form->TrackedEntity()->ClassName(), "Polyline_");

  tracking->close();  // closing the window stops the tracking
  EXPECT_FALSE(form->Track_mouse->isChecked());
  EXPECT_FALSE(form->Track_timer.Enabled());
}

// A load and a click in the list box forget the tracked entity and put the tracked point at the
// origin. The first entity hovered afterwards may well have its point there: the tracking
// window shows that entity as the view highlights it, not what it showed before.
struct OriginCase {
  const char* name;
  bool inside;                    // "Inside Poly test", else "Nearest point test"
  bool listClick;                 // tracking forgotten by a click in the list box, else by the load
  std::optional<Point3D> before;  // tracked before the click
  Point3D at;                     // hovered: the square's point nearest to it is its corner (0, 0)
};

void PrintTo(const OriginCase& c, std::ostream* out) { *out << c.name; }

class TrackingAtTheOrigin : public MainFormTest, public ::testing::WithParamInterface<OriginCase> {
 protected:
  // A click on the square's list, as the user makes it: the list box chooses that list alone.
  void ClickTheSquaresList() {
    const auto items = Items();
    for (size_t i = 1; i < items.size(); ++i) {
      if (items[i] != "    Polyline_" || items[i - 1] != "  A") continue;
      QWidget* viewport = form->Files_listbox->viewport();
      const QPoint centre = form->Files_listbox->visualItemRect(form->Files_listbox->item(static_cast<int>(i))).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), viewport->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
      }
      QCoreApplication::processEvents();  // the selection is read after the list box's own handling
      return;
    }
    FAIL() << "no list A/Polyline_ in " << ::testing::PrintToString(items);
  }
};

TEST_P(TrackingAtTheOrigin, TheTrackingWindowShowsTheHighlightedEntity) {
  const OriginCase& c = GetParam();
  Load(scratch.Write("plan.dxf", kPlan));
  tracking->T_extended->click();
  StartTracking();
  if (c.inside) tracking->R_inside->click();
  if (c.listClick) {
    ASSERT_TRUE(c.before);
    TrackAt(*c.before);
    ASSERT_NE(tracking->Tr_X->text().toStdString(), "0");
    ClickTheSquaresList();
    ASSERT_EQ(form->Selection().lists.size(), 1u);
    ASSERT_EQ(form->TrackedEntity(), nullptr);
  }
  TrackAt(c.at);
  ASSERT_NE(form->TrackedEntity(), nullptr);
  ASSERT_STREQ(form->TrackedEntity()->ClassName(), "Polyline_");
  const canvas::TPoint edge = Screen({5, 0, 0});  // highlighted: red xor white
  EXPECT_EQ(form->ZoomBox->PaintBox().Picture().pixel(edge.x, edge.y), qRgb(0, 255, 255));
  EXPECT_EQ(tracking->Tr_X->text().toStdString(), "0");
  EXPECT_EQ(tracking->Tr_Y->text().toStdString(), "0");
  EXPECT_EQ(tracking->Tr_Z->text().toStdString(), "0");
  EXPECT_EQ(tracking->Tr_P->text().toStdString(), "4");
  EXPECT_TRUE(tracking->T_info_box->toPlainText().startsWith("Polyline_")) << tracking->T_info_box->toPlainText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingAtTheOrigin,
    ::testing::Values(OriginCase{"NearestAfterLoad", false, false, std::nullopt, {0.5, 0.5, 0}},
                      OriginCase{"InsideAfterLoad", true, false, std::nullopt, {1, 1, 0}},
                      OriginCase{"NearestAfterListClick", false, true, Point3D{29, 1, 0}, {0.5, 0.5, 0}},
                      OriginCase{"InsideAfterListClick", true, true, Point3D{9, 9, 0}, {1, 1, 0}}));

TEST_F(MainFormTest, ShiftDragMovesTheTrackedVertex) {
  Load(scratch.Write("plan.dxf", kPlan));
  StartTracking();
  TrackAt({29.5, 0.5, 0});
  ASSERT_NE(form->TrackedEntity(), nullptr);
  auto* line = dynamic_cast<Line_*>(form->TrackedEntity());
  ASSERT_NE(line, nullptr);
  const double scale = form->ZoomBox->Views().Current().scaleX;

  Mouse(QEvent::MouseButtonPress, Screen({30, 0, 0}), Qt::ShiftModifier, Qt::LeftButton);
  const canvas::TPoint release = Screen({33, 4, 0});
  Mouse(QEvent::MouseButtonRelease, release, Qt::ShiftModifier, Qt::LeftButton);
  const Point3D expected = DXF_Utils::RoundPoint(form->ZoomBox->ScreenToWorld(release.x, release.y), 1000);
  EXPECT_EQ(line->EndPoint().x, expected.x);
  EXPECT_EQ(line->EndPoint().y, expected.y);
  EXPECT_NEAR(line->EndPoint().x, 33, 1 / scale);
  EXPECT_DOUBLE_EQ(form->ZoomBox->Views().Current().scaleX, scale);  // a Shift drag does not zoom
  EXPECT_TRUE(dialogs.shown.empty());

  // Without Shift nothing is dragged.
  Mouse(QEvent::MouseButtonPress, Screen({20, 0, 0}), Qt::NoModifier, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, Screen({22, 5, 0}), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(line->GetPoint().x, 20);
}

// In a drawing large enough for the tracking to go through its index, a vertex dragged far
// away is tracked where it now is.
TEST_F(MainFormTest, AVertexDraggedFarIsTrackedWhereItLanded) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      text += "0\nPOINT\n8\nP\n10\n" + std::to_string(i * 10) + "\n20\n" + std::to_string(j * 10) + "\n30\n0\n";
    }
  }
  text += "0\nLINE\n8\nL\n10\n2\n20\n3\n30\n0\n11\n7\n21\n3\n31\n0\n0\nENDSEC\n0\nEOF\n";
  Load(scratch.Write("grid.dxf", text));
  StartTracking();
  TrackAt({7.2, 3.1, 0});
  auto* line = dynamic_cast<Line_*>(form->TrackedEntity());
  ASSERT_NE(line, nullptr);

  Mouse(QEvent::MouseButtonPress, Screen({7, 3, 0}), Qt::ShiftModifier, Qt::LeftButton);
  const canvas::TPoint release = Screen({45, 45, 0});
  Mouse(QEvent::MouseButtonRelease, release, Qt::ShiftModifier, Qt::LeftButton);
  const Point3D landed = line->EndPoint();
  ASSERT_NEAR(landed.x, 45, 1);
  ASSERT_NEAR(landed.y, 45, 1);

  TrackAt({40, 40, 0});  // another entity first, so that the line is found anew
  EXPECT_NE(form->TrackedEntity(), line);
  TrackAt(landed);
  EXPECT_EQ(form->TrackedEntity(), line);
}

TEST_F(MainFormTest, DeleteRemovesTheChosenListsButNotBlocksThatInsertsUse) {
  Load(scratch.Write("plan.dxf", kPlan));
  const int lists = DXF_Counters::lists.load();
  // Choose the line list only.
  for (int i = 0; i < form->Files_listbox->count(); ++i) {
    QListWidgetItem* item = form->Files_listbox->item(i);
    item->setSelected(item->text() == "    Line_" && form->Files_listbox->item(i - 1)->text() == "  B");
  }
  form->UpdateSelection();
  ASSERT_EQ(form->Selection().lists.size(), 1u);
  form->delete_->click();
  EXPECT_EQ(DXF_Counters::lists.load(), lists - 1);
  auto items = Items();
  EXPECT_EQ(std::find(items.begin(), items.end(), "  B"), items.end());  // its layer went with it
  EXPECT_TRUE(form->Selection().lists.empty());

  // The block definitions: refused while the insert on C uses them.
  form->block_defs->setChecked(false);
  for (int i = 0; i < form->Files_listbox->count(); ++i) {
    form->Files_listbox->item(i)->setSelected(form->Files_listbox->item(i)->text() == "    Block_");
  }
  form->UpdateSelection();
  ASSERT_EQ(form->Selection().lists.size(), 1u);
  form->delete_->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, kBlocksInUse);
  items = Items();
  EXPECT_NE(std::find(items.begin(), items.end(), "    Block_"), items.end());
  form->RebuildEntityList(true);
  form->ZoomBox->Repaint();  // the insert still finds its block

  // With the insert going too, both go.
  form->delete_->click();
  EXPECT_EQ(dialogs.shown.size(), 1u);
  items = Items();
  EXPECT_EQ(std::find(items.begin(), items.end(), "    Block_"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "    Insert_"), items.end());
}

TEST_F(MainFormTest, SavesTheChosenListsAndReadsThemBack) {
  SKIP_WITHOUT_SHARED_DATA("gear_r12.dxf");
  const auto original = kShared / "dxf" / "gear_r12.dxf";
  Load(original);
  dialogs.saveAnswers.push_back(FileDialogResult{(scratch.path() / "plan").string(), 1});
  form->SaveButton->click();
  const auto saved = scratch.path() / "plan.dxf";
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_FALSE(busy.isVisible());

  // Our reader: the same lists with the same records.
  test::RecordingPrompts prompts;
  NullBusyBox quiet;
  auto back = DXF_Object::CreateFromFile(saved, nullptr, quiet, prompts);
  EXPECT_TRUE(prompts.errors.empty());
  std::map<std::string, std::string> records;
  for (const Entity_List* list : form->Selection().lists) {
    std::ostringstream out;
    for (const auto& e : list->Entities()) e->WriteToDxf(out, list->Owner()->Name());
    records[list->Owner()->Name() + "/" + list->Name()] = out.str();
  }
  std::map<std::string, std::string> backRecords;
  for (int i = 0; i < back->LayerCount(); ++i) {
    const DXF_Layer* layer = back->Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      std::ostringstream out;
      for (const auto& e : layer->List(static_cast<size_t>(j))->Entities()) e->WriteToDxf(out, layer->Name());
      if (layer->List(static_cast<size_t>(j))->Count() > 0) backRecords[layer->Name() + "/" + layer->List(static_cast<size_t>(j))->Name()] = out.str();
    }
  }
  EXPECT_EQ(backRecords, records);

  // ezdxf: the same entities, values and colours as in the file we read.
  if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::vector<std::string> originalEnts, savedEnts;
  EXPECT_EQ(EzdxfCounts(saved, &savedEnts), EzdxfCounts(original, &originalEnts));
  std::sort(originalEnts.begin(), originalEnts.end());
  std::sort(savedEnts.begin(), savedEnts.end());
  EXPECT_EQ(savedEnts, originalEnts);

  // A name with the extension in capitals is kept as it is.
  dialogs.saveAnswers.push_back(FileDialogResult{(scratch.path() / "again.DXF").string(), 1});
  form->SaveButton->click();
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "again.DXF"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "again.DXF.dxf"));
}

// Block definitions are hidden by default, so not chosen: the inserts that use them still take
// them into the file, which reads back (by us and by ezdxf) with the same inserts.
TEST_F(MainFormTest, SavingWithHiddenBlocksKeepsTheBlocksTheInsertsUse) {
  Load(scratch.Write("plan.dxf", kPlan));
  ASSERT_TRUE(form->block_defs->isChecked());
  dialogs.saveAnswers.push_back(FileDialogResult{(scratch.path() / "saved.dxf").string(), 1});
  form->SaveButton->click();
  const auto saved = scratch.path() / "saved.dxf";
  ASSERT_TRUE(std::filesystem::exists(saved));

  test::RecordingPrompts prompts;
  NullBusyBox quiet;
  auto back = DXF_Object::CreateFromFile(saved, nullptr, quiet, prompts);
  EXPECT_TRUE(prompts.warnings.empty()) << prompts.warnings.front();
  EXPECT_TRUE(prompts.errors.empty());
  DXF_Layer* c = nullptr;
  DXF_Layer* zero = nullptr;
  for (int i = 0; i < back->LayerCount(); ++i) {
    if (back->Layer(static_cast<size_t>(i))->Name() == "C") c = back->Layer(static_cast<size_t>(i));
    if (back->Layer(static_cast<size_t>(i))->Name() == "0") zero = back->Layer(static_cast<size_t>(i));
  }
  ASSERT_NE(c, nullptr);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->ListByName("Block_")->Count(), 1u);
  ASSERT_EQ(c->ListByName("Insert_")->Count(), 1u);
  auto* insert = dynamic_cast<Insert_*>(c->ListByName("Insert_")->Entity(0));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->GetBlock()->Name(), "MARK");
  EXPECT_EQ(insert->GetBlock()->Entities().size(), 1u);

  if (!test::EzdxfAvailable()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::vector<std::string> savedEnts;
  const auto counts = EzdxfCounts(saved, &savedEnts);
  EXPECT_EQ(counts.at("C/Insert_"), 1u);
  std::string out;
  ASSERT_TRUE(test::RunCommand("/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                               "print(len(d.blocks.get('MARK')))\" '" + saved.string() + "'", out));
  EXPECT_EQ(out, "1\n");
}

TEST_F(MainFormTest, AFolderGivenAsTheFileIsNamedAsOne) {
  Load(scratch.path());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, scratch.path().string() + " is a folder, not a file");
  EXPECT_EQ(form->Drawing(), nullptr);
}

// The arcs of this file have extrusion (0, 0, -1): the view fits what is drawn, and tracking
// and dragging find them where they are drawn.
TEST_F(MainFormTest, MirroredArcsAreFittedTrackedAndDraggedWhereTheyAreDrawn) {
  SKIP_WITHOUT_SHARED_DATA("offset_self_intersect_r12.dxf");
  Load(kShared / "dxf" / "offset_self_intersect_r12.dxf");
  EXPECT_NEAR(form->FormMin().x, -1.5, 1e-6);  // as ezdxf's bounding box has it
  EXPECT_NEAR(form->FormMin().y, 0, 1e-6);
  EXPECT_NEAR(form->FormMax().x, 34, 1e-6);
  EXPECT_NEAR(form->FormMax().y, 25, 1e-6);
  StartTracking();
  TrackAt({32, 6, 0});
  ASSERT_NE(form->TrackedEntity(), nullptr);
  EXPECT_STREQ(form->TrackedEntity()->ClassName(), "Arc_");
  EXPECT_EQ(tracking->Tr_X->text(), "32");
  DXF_Entity* arc = form->TrackedEntity();

  Mouse(QEvent::MouseButtonPress, Screen({32, 6, 0}), Qt::ShiftModifier, Qt::LeftButton);
  const canvas::TPoint release = Screen({33, 8, 0});
  Mouse(QEvent::MouseButtonRelease, release, Qt::ShiftModifier, Qt::LeftButton);
  EXPECT_TRUE(dialogs.shown.empty());
  const Point3D expected = DXF_Utils::RoundPoint(form->ZoomBox->ScreenToWorld(release.x, release.y), 1000);
  const Point3D now = arc->ClosestPoint(expected);
  EXPECT_NEAR(now.x, expected.x, 1e-9);
  EXPECT_NEAR(now.y, expected.y, 1e-9);
}

TEST_F(MainFormTest, AFailedSaveIsReportedAndTheProgramGoesOn) {
  Load(scratch.Write("plan.dxf", kPlan));
  const size_t chosen = form->Selection().lists.size();
  dialogs.saveAnswers.push_back(FileDialogResult{(scratch.path() / "no such folder" / "plan.dxf").string(), 1});
  form->SaveButton->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("Cannot write"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_FALSE(busy.isVisible());
  EXPECT_EQ(form->Selection().lists.size(), chosen);
  form->ZoomBox->Repaint();
}

// A drawing its user marked read-only is not replaced by "Save Data", not even by root when
// the user said to replace it: the usual "Cannot write" box says why, and the file stays
// byte for byte and mode for mode.
TEST_F(MainFormTest, SavingOverAReadOnlyDrawingIsRefusedAndKeepsIt) {
  Load(scratch.Write("plan.dxf", kPlan));
  const std::string old = "0\r\nEOF\r\n";
  const auto target = scratch.Write("kept.dxf", old);
  std::filesystem::permissions(target, std::filesystem::perms(0444));
  dialogs.saveAnswers.push_back(FileDialogResult{target.string(), 1});
  dialogs.answers.push_back(forms::MsgResult::Yes);
  form->SaveButton->click();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, "kept.dxf already exists.\nDo you want to replace it?");
  EXPECT_EQ(dialogs.shown[1].text, "Cannot write " + target.string() + ": Permission denied");
  EXPECT_FALSE(busy.isVisible());
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"kept.dxf", "plan.dxf"}));
}

// "Save Data" and "Convert to TGD" add their extension to the name chosen: what is checked
// before a file is replaced is the name then written. A file there is replaced only on Yes;
// No, or a folder of that name, writes nothing and goes back to the dialog with the name typed.
enum class There { Nothing, File, Folder, DanglingLink };

struct ReplaceCase {
  const char* name;
  bool convert;             // "Convert to TGD", else "Save Data"
  const char* typed;        // in the save dialog, in the folder "Папка"
  const char* written;      // the name the command writes
  There there;              // what "Папка" holds under the written name
  forms::MsgResult answer;  // to the replace question, when asked
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class ReplacingAFile : public MainFormTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingAFile, IsAskedAboutTheNameWritten) {
  const ReplaceCase& c = GetParam();
  Load(scratch.Write("plan.dxf", kPlan));
  const auto folder = scratch.path() / "Папка";
  std::filesystem::create_directory(folder);
  const auto written = folder / c.written;
  const std::string old = "0\r\nEOF\r\n";
  if (c.there == There::File) std::ofstream(written, std::ios::binary) << old;
  if (c.there == There::Folder) {
    std::filesystem::create_directory(written);
    std::ofstream(written / "inside.dxf", std::ios::binary) << old;
  }
  // A link whose file is gone still takes the name: writing through it makes a file elsewhere.
  const auto linked = scratch.path() / "gone.dxf";
  if (c.there == There::DanglingLink) std::filesystem::create_symlink(linked, written);
  const size_t boxes = dialogs.shown.size();
  dialogs.answers.push_back(c.answer);
  dialogs.saveAnswers.push_back(FileDialogResult{(folder / c.typed).string(), 1});
  (c.convert ? form->ConvertButton : form->SaveButton)->click();

  std::vector<std::string> shown;
  for (size_t i = boxes; i < dialogs.shown.size(); ++i) shown.push_back(dialogs.shown[i].text);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{c.written}) << "nothing but the name written";
  const bool replaced = c.there == There::Nothing ||
                        ((c.there == There::File || c.there == There::DanglingLink) && c.answer == forms::MsgResult::Yes);
  switch (c.there) {
    case There::Nothing:
      EXPECT_TRUE(shown.empty()) << shown.front();
      break;
    case There::File:
      ASSERT_EQ(shown, std::vector<std::string>{std::string(c.written) + " already exists.\nDo you want to replace it?"});
      EXPECT_EQ(dialogs.shown[boxes].buttons, forms::MsgButtons::YesNo);
      EXPECT_EQ(Bytes(written) == old, !replaced);
      break;
    case There::Folder:
      EXPECT_EQ(shown, std::vector<std::string>{written.string() + " is a folder, not a file"});
      EXPECT_EQ(Bytes(written / "inside.dxf"), old);
      break;
    case There::DanglingLink:
      ASSERT_EQ(shown, std::vector<std::string>{std::string(c.written) + " already exists.\nDo you want to replace it?"});
      EXPECT_TRUE(std::filesystem::is_symlink(written));
      EXPECT_EQ(std::filesystem::exists(linked), replaced);
      break;
  }
  if (replaced) {
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
  } else {
    ASSERT_EQ(dialogs.saveRequests.size(), 2u) << "the dialog comes back";
    EXPECT_EQ(dialogs.saveRequests[1].fileName, (folder / c.typed).string());
  }
}

using forms::MsgResult;
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacingAFile,
    ::testing::Values(ReplaceCase{"SaveTypedWithoutExtensionNo", false, "старый", "старый.dxf", There::File, MsgResult::No},
                      ReplaceCase{"SaveTypedWithoutExtensionYes", false, "старый", "старый.dxf", There::File, MsgResult::Yes},
                      ReplaceCase{"SaveTypedWithExtensionNo", false, "старый.dxf", "старый.dxf", There::File, MsgResult::No},
                      ReplaceCase{"SaveTypedInCapitalsNo", false, "ПЛАН.DXF", "ПЛАН.DXF", There::File, MsgResult::No},
                      ReplaceCase{"SaveTypedWithAnotherExtensionNo", false, "заметки.txt", "заметки.txt.dxf", There::File,
                                  MsgResult::No},
                      ReplaceCase{"SaveOntoAFolder", false, "папка", "папка.dxf", There::Folder, MsgResult::Yes},
                      ReplaceCase{"SaveWhereNothingIs", false, "новый", "новый.dxf", There::Nothing, MsgResult::No},
                      ReplaceCase{"SaveOntoADanglingLinkNo", false, "старый", "старый.dxf", There::DanglingLink,
                                  MsgResult::No},
                      ReplaceCase{"SaveOntoADanglingLinkYes", false, "старый", "старый.dxf", There::DanglingLink,
                                  MsgResult::Yes},
                      ReplaceCase{"ConvertTypedWithoutExtensionNo", true, "старый", "старый.tgd", There::File, MsgResult::No},
                      ReplaceCase{"ConvertTypedWithoutExtensionYes", true, "старый", "старый.tgd", There::File, MsgResult::Yes},
                      ReplaceCase{"ConvertTypedInCapitalsNo", true, "ПЛАН.TGD", "ПЛАН.TGD", There::File, MsgResult::No},
                      ReplaceCase{"ConvertTypedWithAnotherExtensionNo", true, "заметки.v2", "заметки.v2", There::File,
                                  MsgResult::No},
                      ReplaceCase{"ConvertOntoAFolder", true, "папка", "папка.tgd", There::Folder, MsgResult::Yes},
                      ReplaceCase{"ConvertWhereNothingIs", true, "новый", "новый.tgd", There::Nothing, MsgResult::No},
                      ReplaceCase{"ConvertOntoADanglingLinkNo", true, "старый", "старый.tgd", There::DanglingLink,
                                  MsgResult::No}));

// The replace question as the user meets it: Qt's own box (recorded as the scripted one
// records it), answered from the keyboard.
class RealMessageBoxes : public ScriptedDialogs {
 public:
  using ScriptedDialogs::MessageBox;
  forms::MsgResult MessageBox(QWidget* parent, std::string_view title, std::string_view text, forms::MsgType type,
                              forms::MsgButtons buttons, std::optional<forms::MsgResult> defaultButton) override {
    ScriptedDialogs::MessageBox(parent, title, text, type, buttons, defaultButton);
    return qt_.MessageBox(parent, title, text, type, buttons, defaultButton);
  }

 private:
  forms::QtDialogService qt_;
};

// A user who types an existing name and presses Return once too often, or Escape, keeps the
// file: No is the question's default button. The key goes where a real one goes, to the
// button that has the focus.
TEST_F(MainFormTest, ReturnOrEscapeOnTheReplaceQuestionKeepsTheFile) {
  struct Case {
    bool convert;
    Qt::Key key;
    const char* name;
  };
  Load(scratch.Write("plan.dxf", kPlan));
  const std::string old = "0\r\nEOF\r\n";
  for (const Case& c : {Case{false, Qt::Key_Return, "старый.dxf"}, Case{false, Qt::Key_Escape, "старый.dxf"},
                        Case{true, Qt::Key_Return, "старый.tgd"}, Case{true, Qt::Key_Enter, "старый.tgd"}}) {
    SCOPED_TRACE(std::string(c.convert ? "Convert to TGD, " : "Save Data, ") + QKeySequence(c.key).toString().toStdString());
    const auto written = scratch.path() / c.name;
    std::ofstream(written, std::ios::binary | std::ios::trunc) << old;
    RealMessageBoxes boxes;
    boxes.saveAnswers.push_back(FileDialogResult{written.string(), 1});
    int keysSent = 0;
    bool closedByKey = true;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (keysSent > 0) {  // the key left the box open: close it, so the test goes on
        closedByKey = false;
        box->reject();
        return;
      }
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
      QCoreApplication::sendEvent(target, &release);
      ++keysSent;
    });
    user.start(10);
    (c.convert ? form->ConvertButton : form->SaveButton)->click();
    user.stop();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string(c.name) + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes.shown[0].defaultButton, forms::MsgResult::No);
    EXPECT_EQ(keysSent, 1);
    EXPECT_TRUE(closedByKey);
    EXPECT_EQ(Bytes(written), old) << "the file was replaced";
    EXPECT_EQ(boxes.saveRequests.size(), 2u) << "the dialog comes back";
  }
}

TEST_F(MainFormTest, TheTrackingTimerIsStoppedBeforeAnErrorBoxShows) {
  Load(scratch.Write("plan.dxf", kPlan));
  // An insert whose block does not exist fails whenever it is drawn.
  DXF_Layer* layer = form->Drawing()->LayerByName("D");
  layer->AddEntity(std::make_unique<Insert_>(WCS_Z_Axis, "NOWHERE", std::vector<std::unique_ptr<Attrib_>>{}, 1, 0.0,
                                             Point3D{1, 1, 1}, Point3D{40, 0, 0}));
  form->RebuildEntityList(true);
  StartTracking();
  std::vector<bool> timerRunningAtBox;
  dialogs.onShow = [&](const ScriptedDialogs::Shown&) {
    timerRunningAtBox.push_back(form->Track_timer.Enabled());
    clock.Advance(1000);  // the box's own loop runs the timers
  };
  Mouse(QEvent::MouseMove, Screen({40, 0, 0}));
  clock.Advance(100);
  ASSERT_EQ(timerRunningAtBox.size(), 1u);
  EXPECT_FALSE(timerRunningAtBox[0]);
  EXPECT_NE(dialogs.shown[0].text.find("Block reference NOWHERE not found"), std::string::npos);
  clock.Advance(5000);
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(MainFormTest, HandlersReportFailuresAndTheWindowGoesOn) {
  Load(scratch.path() / "missing.dxf");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "File not found");
  Load(scratch.Write("noise.dxf", std::string("\x01\x02 not a drawing \xff")));
  EXPECT_GE(dialogs.shown.size(), 2u);  // the reader says so in its own box
  Load(scratch.Write("plan.dxf", kPlan));
  EXPECT_EQ(form->Selection().lists.size(), 3u);
  // Cancelled dialogs do nothing.
  form->LoadButton->click();
  form->SaveButton->click();
  EXPECT_EQ(form->Selection().lists.size(), 3u);
}

TEST_F(MainFormTest, CopyPutsTheViewOnTheClipboardAsSvgAndPng) {
  Load(scratch.Write("plan.dxf", kPlan));
  form->CopyClipButton->click();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->data(forms::kSvgMime).contains("<svg"));
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  const canvas::TPoint middle = Screen({25, 0, 0});
  EXPECT_EQ(image.pixel(middle.x, middle.y), qRgb(0, 0, 255));
}

// ---- Texts in the drawing's code page ------------------------------------------------------

struct CodePageCase {
  const char* file;
  std::string layer, text, declared;
};

void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.file; }

class CodePageForm : public MainFormTest, public ::testing::WithParamInterface<CodePageCase> {};

// The list box, the tracking window and a save show and keep the characters the drawing holds,
// whatever code page its file is in.
TEST_P(CodePageForm, ListTrackingAndSaveShowTheDrawingsCharacters) {
  const CodePageCase& c = GetParam();
  Load(std::filesystem::path(PV_SOURCE_DIR) / "viewer/tests/codepage" / (std::string(c.file) + ".dxf"));
  ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
  const auto items = Items();
  EXPECT_NE(std::find(items.begin(), items.end(), "  " + c.layer), items.end())
      << "no layer " << c.layer << " in the list: " << ::testing::PrintToString(items);

  tracking->T_extended->click();
  StartTracking();
  TrackAt({100, -4, 0});  // the end of the line: the point read out moves from the origin
  TrackAt({0, 1, 0});     // the text's insertion point, at the origin, is nearest
  ASSERT_NE(form->TrackedEntity(), nullptr);
  EXPECT_STREQ(form->TrackedEntity()->ClassName(), "Text_");
  EXPECT_TRUE(tracking->T_info_box->toPlainText().contains(QString::fromStdString("Text \t" + c.text)))
      << tracking->T_info_box->toPlainText().toStdString();
  tracking->close();

  dialogs.saveAnswers.push_back(FileDialogResult{(scratch.path() / "saved.dxf").string(), 1});
  form->SaveButton->click();
  std::ifstream in(scratch.path() / "saved.dxf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(bytes.find("$DWGCODEPAGE\r\n3\r\n" + c.declared + "\r\n"), std::string::npos);
  test::RecordingPrompts prompts;
  NullBusyBox quiet;
  auto back = DXF_Object::CreateFromFile(scratch.path() / "saved.dxf", nullptr, quiet, prompts);
  const Entity_List* texts = back->LayerByName(c.layer)->ListByName("Text_");
  ASSERT_EQ(texts->Count(), 1u);
  EXPECT_EQ(dynamic_cast<const Text_&>(*texts->Entity(0)).Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodePageForm,
                         ::testing::Values(CodePageCase{"r12_ansi_1251", "Слой", "Привет, мир", "ANSI_1251"},
                                           CodePageCase{"r2000_ansi_1251", "Этаж", "Дверь", "ANSI_1251"},
                                           CodePageCase{"r12_ansi_1252", "Façade", "Große Tür", "ANSI_1252"},
                                           CodePageCase{"r2013_utf8", "Чертёж", "Ω 中文 Привет", "ANSI_1251"},
                                           CodePageCase{"r2018_utf8", "План-Ω", "Σ ≈ 中 Ж", "ANSI_1251"}));

}  // namespace
}  // namespace pv::viewer
