// The DXF-to-document import on drawings built in memory: what each entity class becomes, the
// degenerate geometry that must give the right rectangle or a counted skip, the walk's limits,
// and a document that survives the text format byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <numbers>

#include "ImportSupport.h"
#include "base/ModelText.h"

namespace pv::viewer {
namespace {

using canvas::TPoint;
using canvas::TRect;
using graphics::TVexaControl;
using Strings = std::vector<std::string>;
using test::ImportPanel;

// A drawing assembled entity by entity; blocks go to layer 0 as the reader files them.
struct Drawing {
  std::unique_ptr<DXF_Object> object = std::make_unique<DXF_Object>("Plan");

  template <class T>
  T& Add(std::string_view layer, std::unique_ptr<T> entity) {
    T& e = *entity;
    object->LayerByName(layer)->AddEntity(std::move(entity));
    return e;
  }
  Block_& AddBlock(const std::string& name, const Point3D& base = WCS_Origin) {
    return Add("0", std::make_unique<Block_>(name, base));
  }
  Entity_List* Blocks() const { return object->LayerByName("0")->ListByName("Block_"); }
  // An insert (inside a block when given) that finds its block among the drawing's blocks.
  Insert_& AddInsert(std::string_view layer, const std::string& block, const Point3D& at, double degrees = 0.0,
                     const Point3D& scale = {1, 1, 1}, Block_* into = nullptr,
                     std::vector<std::unique_ptr<Attrib_>> attribs = {}) {
    auto insert = std::make_unique<Insert_>(WCS_Z_Axis, block, std::move(attribs), 0, degrees, scale, at);
    Insert_& i = *insert;
    if (into) {
      into->Add(std::move(insert));
    } else {
      Add(layer, std::move(insert));
    }
    i.ResolveBlock(Blocks());
    return i;
  }
};

std::unique_ptr<Line_> Line(Point3D a, Point3D b) { return std::make_unique<Line_>(a, 1, b); }
std::unique_ptr<Circle_> Circle(Point3D c, double r, Point3D extrusion = WCS_Z_Axis) {
  return std::make_unique<Circle_>(extrusion, 1, r, c);
}
std::unique_ptr<Arc_> Arc(Point3D c, double r, double a1, double a2, Point3D extrusion = WCS_Z_Axis) {
  return std::make_unique<Arc_>(extrusion, 1, a1, a2, r, c);
}
std::unique_ptr<Text_> Text(Point3D at, double height, std::string text, int alignment = 0) {
  return std::make_unique<Text_>(WCS_Z_Axis, alignment, 1, height, std::move(text), at, at);
}

// One drawing unit is one document unit's thousand (scale 1, origin at (0, 0), y down from 100).
TDxfImportFit UnitFit() {
  TDxfImportFit fit;
  fit.MinX = 0;
  fit.MaxX = 100;
  fit.MinY = 0;
  fit.MaxY = 100;
  return fit;
}

struct Import : ::testing::Test {
  ImportPanel doc;
  TVexaDxfImport importer;
  Drawing d;

  Import() { importer.Fit = UnitFit(); }
  Strings Run() {
    EXPECT_TRUE(importer.ImportDxfObject(&doc.panel, d.object.get()));
    return test::Describe(doc);
  }
};

TEST_F(Import, EachClassBecomesItsControlNamedWithPenAndColour) {
  importer.Fit = {2, 2, 0, 5, 0, 0};
  d.Add("0", Line({0, 0, 0}, {10, 0, 0}));
  EXPECT_EQ(Run(), (Strings{"CURVE\t0\t0\t0,0 20000,0:1"}));
  auto* curve = dynamic_cast<graphics::TVexaCurve*>(doc.Scheme().GetChild(0));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetName(), "LINE");
  EXPECT_EQ(curve->Pen().GetColor(), DXF_Colors[1]);
  EXPECT_EQ(curve->Pen().GetWidth(), 10);
  EXPECT_EQ(doc.panel.GetDocWidth(), 10000);
  EXPECT_EQ(doc.panel.Schemes().GetName(), "Plan");
}

TEST_F(Import, LayersKeepTheDrawingsOrderAndAreReusedByName) {
  d.Add("0", Line({0, 0, 0}, {1, 1, 0}));
  d.Add("WALLS", Line({0, 0, 0}, {2, 2, 0}));
  Run();
  EXPECT_EQ(doc.LayerNames(), (Strings{"0", "WALLS"}));
  EXPECT_EQ(test::LayerOf(*doc.Scheme().GetChild(1)), "WALLS");
  Run();  // into the same panel: the layers are found by name, the controls are added
  EXPECT_EQ(doc.LayerNames(), (Strings{"0", "WALLS"}));
  EXPECT_EQ(doc.Scheme().GetCount(), 4);
  EXPECT_EQ(importer.Report().Controls, 2);
}

TEST_F(Import, PolygonMeshGivesRowsAndOneCurveOfColumns) {
  const Point3D p[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  d.Add("0", std::make_unique<Polygon_mesh_>(1, 0x10 | 1, p, 2, 3));  // closed in M
  EXPECT_EQ(Run(), (Strings{"CURVE\t0\t0\t0,100000 1000,100000 2000,100000:1",
                            "CURVE\t0\t0\t0,99000 1000,99000 2000,99000:1",
                            "CURVE\t0\t1\t0,100000 0,99000:2 1000,100000 1000,99000:2 2000,100000 2000,99000:2"}));
  EXPECT_EQ(importer.Report().Controls, 3);
}

TEST_F(Import, PolyfaceFacesStopAtTheFirstIndexThatNamesNoVertex) {
  const Point3D v[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const Polyface_mesh_::Face faces[] = {{0, 1, 2, -1}, {0, 1, 7, 2}, {9, 0, 1, 2}};
  importer.ImportFlags |= TVexaDxfImport::ifPolyfaceMeshGroups;
  d.Add("0", std::make_unique<Polyface_mesh_>(1, faces, v));
  EXPECT_EQ(Run(), (Strings{"GROUP\t0\tPOLYLINE", "CURVE\t0\t1\t0,100000 1000,100000 1000,99000:2",
                            "CURVE\t0\t1\t0,100000 1000,100000:2"}));
}

TEST_F(Import, PointsSolidsAttdefsAndZeroHeightTextsMakeNothing) {
  d.Add("0", std::make_unique<Point_>(WCS_Z_Axis, 1, Point3D{1, 1, 0}));
  const Point3D corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  d.Add("0", std::make_unique<Solid_>(WCS_Z_Axis, 0.0, 1, corners, 3));
  d.Add("0", std::make_unique<Attdef_>(WCS_Z_Axis, 1, 1.0, 0, 0, "P", "V", "T", Point3D{}, Point3D{}));
  d.Add("0", Text({1, 1, 0}, 0.0, "flat"));
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(importer.Report().Skipped, 0);
}

TEST_F(Import, BlockDefinitionsAreNotDrawnWhereTheyAreDefined) {
  Block_& b = d.AddBlock("B");
  b.Add(Line({0, 0, 0}, {1, 0, 0}));
  d.AddInsert("WALLS", "B", {10, 10, 0});
  EXPECT_EQ(Run(), (Strings{"GROUP\tWALLS\tINSERT", "GROUP\tWALLS\tB", "CURVE\tWALLS\t0\t10000,90000 11000,90000:1"}));
}

TEST_F(Import, TextHeightFollowsTheScaleEvenFarFromTheOrigin) {
  // A georeferenced drawing: y near 5,000,000 and a fit that puts it on screen.
  importer.Fit = {0.5, 0.5, 400000, 400100, 4999900, 5000000};
  d.Add("0", Text({400010, 4999990, 0}, 2.5, "Parcel 12"));
  const Strings out = Run();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "TEXT\t0\t5000\t5000\t1252\t0\tParcel 12");
}

// Every horizontal alignment is converted where the zoom view draws it, with the view's
// alignment: the view is drawn here through the same mapping as the fit, one unit to 1000.
TEST_F(Import, TextsArePlacedWhereTheViewDrawsThem) {
  struct Case {
    int dxf;             // 72
    int32_t anchorX;     // the converted control's anchor (left, centre or right edge)
    int alignment;       // the control's: 0 left, 1 right, 2 centre
    uint32_t viewAlign;  // the view's horizontal alignment
  };
  // Insertion point (10, 50), second point (30, 50).
  const Case cases[] = {
      {0, 30000, 0, canvas::TA_LEFT},  {1, 30000, 2, canvas::TA_CENTER}, {2, 30000, 1, canvas::TA_RIGHT},
      {3, 10000, 0, canvas::TA_LEFT},  {4, 30000, 2, canvas::TA_CENTER}, {5, 10000, 0, canvas::TA_LEFT},
  };
  auto docMap = [](void*, const Point3D& p, const Matrix4x4* m) {
    const Point3D q = m ? DXF_Utils::TransformPoint(*m, p) : p;
    return TPoint{static_cast<int32_t>(std::lround(q.x * 1000)), static_cast<int32_t>(std::lround((100 - q.y) * 1000))};
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("72 = " + std::to_string(k.dxf));
    ImportPanel panel;
    Drawing drawing;
    Text_& text = drawing.Add("0", std::make_unique<Text_>(WCS_Z_Axis, k.dxf, 1, 1.0, "label", Point3D{30, 50, 0},
                                                           Point3D{10, 50, 0}));
    ASSERT_TRUE(importer.ImportDxfObject(&panel.panel, drawing.object.get()));
    EXPECT_EQ(test::Describe(panel), Strings{"TEXT\t0\t" + std::to_string(k.anchorX) + "\t50000\t1002\t" +
                                             std::to_string(k.alignment) + "\tlabel"});
    canvas::RecordingCanvas view;
    text.Draw(view, nullptr, docMap, nullptr);
    EXPECT_EQ(view.GetTextAlign() & (canvas::TA_CENTER | canvas::TA_RIGHT), k.viewAlign);
    EXPECT_EQ(test::Drawn(view).back(), "TextOut " + std::to_string(k.anchorX) + ",50000 \"label\"");
  }
}

TEST_F(Import, TextsAndAttributesInsideInsertsAreMappedThroughTheInsert) {
  Block_& b = d.AddBlock("TAG");
  b.Add(Text({1, 0, 0}, 1.0, "in block", 2));
  std::vector<std::unique_ptr<Attrib_>> attribs;
  attribs.push_back(std::make_unique<Attrib_>(WCS_Z_Axis, 1, 0.5, 0, 1, "NO", "12", Point3D{20, 30, 0},
                                              Point3D{20, 30, 0}));  // invisible: still converted
  d.AddInsert("0", "TAG", {20, 30, 0}, 90.0, {2, 2, 2}, nullptr, std::move(attribs));
  // The block's (1, 0) lands at (20, 32), its height of 1 grows to 2.
  EXPECT_EQ(Run(), (Strings{"GROUP\t0\tINSERT", "TEXT\t0\t20000\t70000\t502\t0\t12", "GROUP\t0\tTAG",
                            "TEXT\t0\t20000\t68000\t2002\t1\tin block"}));
}

// Circles and arcs: the centre through the matrix, the radius scaled, arc ends turned with the
// insert, swapped under a mirror and reduced into 0 .. 359999.
TEST_F(Import, CirclesAndArcsThroughTurnedAndMirroredInserts) {
  struct Case {
    const char* what;
    double degrees;
    Point3D scale;
    std::unique_ptr<DXF_Entity> entity;
    Strings expected;
  };
  Case cases[] = {
      {"circle in a 45-degree insert", 45.0, {1, 1, 1}, Circle({10, 0, 0}, 2.0),
       {"ELLIPSE\t0\t55071\t40929\t59071\t44929"}},
      {"arc turned by 45 degrees", 45.0, {1, 1, 1}, Arc({0, 0, 0}, 1.0, 0.0, 90.0),
       {"ARC\t0\t49000\t49000\t51000\t51000\t45000\t135000"}},
      {"arc mirrored in x", 0.0, {-1, 1, 1}, Arc({0, 0, 0}, 1.0, 0.0, 90.0),
       {"ARC\t0\t49000\t49000\t51000\t51000\t90000\t180000"}},
      {"arc scaled by 3 and turned past a full turn", 300.0, {3, 3, 3}, Arc({0, 0, 0}, 1.0, 100.0, 200.0),
       {"ARC\t0\t47000\t47000\t53000\t53000\t40000\t140000"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing drawing;
    Block_& b = drawing.AddBlock("B");
    b.Add(std::move(c.entity));
    drawing.AddInsert("0", "B", {50, 50, 0}, c.degrees, c.scale);
    ImportPanel target;
    importer.ImportFlags = 0;
    ASSERT_TRUE(importer.ImportDxfObject(&target.panel, drawing.object.get()));
    EXPECT_EQ(test::Describe(target), c.expected);
  }
}

// Geometry the reader accepts that a document cannot hold as it stands: each gives the right
// rectangle or is left out, counted, with one note per kind.
TEST_F(Import, DegenerateGeometryGivesTheRightRectangleOrACountedSkip) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> build;
    Strings expected;
    long skipped;
  };
  const Case cases[] = {
      // The document's smallest control at the centre.
      {"radius 0", [](Drawing& x) { x.Add("0", Circle({5, 5, 0}, 0.0)); }, {"ELLIPSE\t0\t5000\t95000\t5001\t95001"}, 0},
      {"negative radius", [](Drawing& x) { x.Add("0", Circle({5, 5, 0}, -1.0)); },
       {"ELLIPSE\t0\t4000\t94000\t6000\t96000"}, 0},
      {"huge radius", [](Drawing& x) { x.Add("0", Circle({5, 5, 0}, 1e12)); }, {}, 1},
      {"arc of 450 degrees", [](Drawing& x) { x.Add("0", Arc({5, 5, 0}, 1.0, 0.0, 450.0)); },
       {"ARC\t0\t4000\t94000\t6000\t96000\t0\t90000"}, 0},
      {"negative arc angles", [](Drawing& x) { x.Add("0", Arc({5, 5, 0}, 1.0, -90.0, -0.25)); },
       {"ARC\t0\t4000\t94000\t6000\t96000\t270000\t359750"}, 0},
      {"arc angle too large to turn into thousandths", [](Drawing& x) { x.Add("0", Arc({5, 5, 0}, 1.0, 1e308, 90.0)); },
       {"ARC\t0\t4000\t94000\t6000\t96000\t0\t90000"}, 0},
      {"circle with extrusion (0, 0, -1)", [](Drawing& x) { x.Add("0", Circle({5, 5, 0}, 1.0, {0, 0, -1})); },
       {"ELLIPSE\t0\t-6000\t94000\t-4000\t96000"}, 0},
      {"arc with extrusion (0, 0, -1)", [](Drawing& x) { x.Add("0", Arc({-5, 5, 0}, 1.0, 0.0, 90.0, {0, 0, -1})); },
       {"ARC\t0\t4000\t94000\t6000\t96000\t90000\t180000"}, 0},
      {"polyline without points",
       [](Drawing& x) { x.Add("0", std::make_unique<Polyline_>(WCS_Z_Axis, false, 1, std::span<const Point3D>{})); },
       {}, 1},
      {"line at x = 1e12", [](Drawing& x) { x.Add("0", Line({1e12, 0, 0}, {1e12 + 1, 0, 0})); }, {}, 1},
      {"line at NaN", [](Drawing& x) { x.Add("0", Line({NAN, 0, 0}, {1, 0, 0})); }, {}, 1},
      {"text at y = 5e6, far outside the fit", [](Drawing& x) { x.Add("0", Text({0, 5e6, 0}, 1.0, "far")); }, {}, 1},
      {"text of huge height", [](Drawing& x) { x.Add("0", Text({0, 0, 0}, 1e12, "tall")); }, {}, 1},
      {"polygon mesh with one far vertex",
       [](Drawing& x) {
         const Point3D p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1e15, 0}};
         x.Add("0", std::make_unique<Polygon_mesh_>(1, 0x10, p, 2, 2));
       },
       {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing drawing;
    c.build(drawing);
    ImportPanel target;
    ASSERT_TRUE(importer.ImportDxfObject(&target.panel, drawing.object.get()));
    EXPECT_EQ(test::Describe(target), c.expected);
    EXPECT_EQ(importer.Report().Skipped, c.skipped);
    EXPECT_EQ(importer.Report().Notes.size(), c.skipped ? 1u : 0u);
  }
}

TEST_F(Import, SkippedEntitiesAreReportedOnceAsANote) {
  for (int i = 0; i < 3; ++i) d.Add("0", Line({1e12, 0, 0}, {0, 0, 0}));
  d.Add("0", Line({0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(Run().size(), 1u);
  EXPECT_EQ(importer.Report().Skipped, 3);
  EXPECT_EQ(importer.Report().Notes,
            Strings{"3 entities lie outside the document's coordinate range and were not converted"});
}

TEST_F(Import, NestedInsertsCombineTheirMatrices) {
  Block_& inner = d.AddBlock("INNER", {1, 0, 0});
  inner.Add(Line({1, 0, 0}, {2, 0, 0}));
  Block_& outer = d.AddBlock("OUTER");
  d.AddInsert("0", "INNER", {0, 10, 0}, 90.0, {1, 1, 1}, &outer);
  d.AddInsert("0", "OUTER", {20, 20, 0}, 0.0, {2, 2, 2});
  // INNER's (1, 0)-(2, 0) is (0, 0)-(1, 0) from its base, turned to (0, 10)-(0, 11) in OUTER,
  // then doubled and moved to (20, 40)-(20, 42).
  EXPECT_EQ(Run(), (Strings{"GROUP\t0\tINSERT", "GROUP\t0\tOUTER", "GROUP\t0\tINSERT", "GROUP\t0\tINNER",
                            "CURVE\t0\t0\t20000,60000 20000,58000:1"}));
}

TEST_F(Import, ABlockThatInsertsItselfIsEnteredOnce) {
  Block_& self = d.AddBlock("SELF");
  self.Add(Line({0, 0, 0}, {1, 0, 0}));
  d.AddInsert("0", "SELF", {1, 1, 0}, 0.0, {1, 1, 1}, &self);
  d.AddInsert("0", "SELF", {0, 0, 0});
  EXPECT_EQ(Run(), (Strings{"GROUP\t0\tINSERT", "GROUP\t0\tSELF", "CURVE\t0\t0\t0,100000 1000,100000:1",
                            "GROUP\t0\tINSERT"}));
  EXPECT_EQ(importer.Report().Notes.size(), 1u);
}

TEST_F(Import, AConversionOfMillionsOfControlsStopsBeforeItStarts) {
  // Ten blocks of 30 lines, each inserting the next ten times: 3·10^10 lines from one insert
  // (the walk's own limit on blocks entered still lets millions through).
  for (int level = 0; level < 10; ++level) {
    Block_& b = d.AddBlock("L" + std::to_string(level));
    for (int k = 0; k < 30; ++k) b.Add(Line({0, double(k), 0}, {1, double(k), 0}));
  }
  for (int level = 0; level + 1 < 10; ++level) {
    Block_* b = d.Blocks()->FindBlock("L" + std::to_string(level));
    for (int k = 0; k < 10; ++k) d.AddInsert("0", "L" + std::to_string(level + 1), {double(k), 0, 0}, 0, {1, 1, 1}, b);
  }
  d.AddInsert("0", "L0", {0, 0, 0});
  try {
    importer.ImportDxfObject(&doc.panel, d.object.get());
    FAIL() << "no exception";
  } catch (const EDxfImportTooLarge& e) {
    EXPECT_STREQ(e.what(), "The drawing would make more than 2000000 document controls; the conversion was stopped");
  }
  EXPECT_EQ(doc.Scheme().GetCount(), 0);
  EXPECT_TRUE(doc.LayerNames().empty());
  // The importer is free again.
  Drawing small;
  small.Add("0", Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(importer.ImportDxfObject(&doc.panel, small.object.get()));
}

TEST_F(Import, InsertsThatMultiplyUnderTheControlCapAreStoppedByTheirExpandedSize) {
  // Five levels, each inserting the next ten times, and 30 lines at the bottom: 300,000 lines
  // from a few kilobytes of text, well under the cap on all controls.
  constexpr int kLevels = 5;
  for (int level = 0; level < kLevels; ++level) {
    Block_& b = d.AddBlock("L" + std::to_string(level));
    if (level + 1 < kLevels) continue;
    for (int k = 0; k < 30; ++k) b.Add(Line({0, double(k), 0}, {1, double(k), 0}));
  }
  for (int level = 0; level + 1 < kLevels; ++level) {
    Block_* b = d.Blocks()->FindBlock("L" + std::to_string(level));
    for (int k = 0; k < 10; ++k) d.AddInsert("0", "L" + std::to_string(level + 1), {double(k), 0, 0}, 0, {1, 1, 1}, b);
  }
  d.AddInsert("0", "L0", {0, 0, 0});
  long inserted = 0;
  EXPECT_LT(importer.CountControls(*d.object, TVexaDxfImport::kMaxControls, &inserted), TVexaDxfImport::kMaxControls);
  EXPECT_GT(inserted, TVexaDxfImport::kMaxInsertedControls);
  try {
    importer.ImportDxfObject(&doc.panel, d.object.get());
    FAIL() << "no exception";
  } catch (const EDxfImportTooLarge& e) {
    EXPECT_EQ(std::string(e.what()), "The drawing's block insertions would make more than " +
                                         std::to_string(TVexaDxfImport::kMaxInsertedControls) +
                                         " document controls; the conversion was stopped");
  }
  EXPECT_EQ(doc.Scheme().GetCount(), 0);
  EXPECT_TRUE(doc.LayerNames().empty());
}

TEST_F(Import, ControlsCountedAsInsertedAreThoseInsideBlocksOnce) {
  // Under the default flags a block and an insert are a group each.
  struct Case {
    const char* what;
    int plainLines;
    int insertsOfInner;  // top-level inserts of a block of two lines
    int insertsOfOuter;  // top-level inserts of a block that inserts the inner one twice
    long total;
    long inserted;
  };
  const Case cases[] = {
      {"plain entities only", 3, 0, 0, 3, 0},
      {"one insert: its block group and lines", 1, 1, 0, 1 + 1 + 3, 3},
      {"inserts of inserts are counted once", 0, 0, 2, 2 * (1 + 1 + 2 * (1 + 3)), 2 * (1 + 2 * 4)},
      {"both", 2, 3, 1, 2 + 3 * 4 + 10, 3 * 3 + 9},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    Block_& inner = drawing.AddBlock("INNER");
    inner.Add(Line({0, 0, 0}, {1, 0, 0}));
    inner.Add(Line({0, 1, 0}, {1, 1, 0}));
    Block_& outer = drawing.AddBlock("OUTER");
    for (int k = 0; k < 2; ++k) drawing.AddInsert("0", "INNER", {double(k), 0, 0}, 0, {1, 1, 1}, &outer);
    for (int k = 0; k < c.plainLines; ++k) drawing.Add("0", Line({0, double(k), 0}, {1, double(k), 0}));
    for (int k = 0; k < c.insertsOfInner; ++k) drawing.AddInsert("0", "INNER", {double(k), 0, 0});
    for (int k = 0; k < c.insertsOfOuter; ++k) drawing.AddInsert("0", "OUTER", {double(k), 0, 0});
    long inserted = -1;
    EXPECT_EQ(importer.CountControls(*drawing.object, TVexaDxfImport::kMaxControls, &inserted), c.total) << c.what;
    EXPECT_EQ(inserted, c.inserted) << c.what;
  }
}

TEST_F(Import, RefusedWhileRunningOrWithoutPanelOrDrawing) {
  EXPECT_FALSE(importer.ImportDxfObject(nullptr, d.object.get()));
  EXPECT_FALSE(importer.ImportDxfObject(&doc.panel, nullptr));
  EXPECT_FALSE(importer.ImportList(nullptr));
  EXPECT_FALSE(importer.ImportLayer(nullptr));
  EXPECT_FALSE(importer.ImportEntity(nullptr, nullptr, nullptr));
  // A panel event that starts another import during the first one is refused.
  bool inner = true;
  doc.panel.OnPropChanged = [&](graphics::TVexaPanel&, TVexaControl&, graphics::TCustomProp&) {
    inner = inner && importer.ImportDxfObject(&doc.panel, d.object.get());
  };
  d.Add("0", Line({0, 0, 0}, {1, 0, 0}));
  Run();
  EXPECT_FALSE(inner);
}

TEST_F(Import, AMissingBlockRaisesAndLeavesTheImporterFree) {
  d.Add("0", std::make_unique<Insert_>(WCS_Z_Axis, "GONE", std::vector<std::unique_ptr<Attrib_>>{}, 0, 0.0,
                                       Point3D{1, 1, 1}, Point3D{}));
  d.Add("WALLS", Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_THROW(importer.ImportDxfObject(&doc.panel, d.object.get()), std::runtime_error);
  // Found while counting, before anything was made.
  EXPECT_TRUE(doc.LayerNames().empty());
  EXPECT_EQ(doc.Scheme().GetCount(), 0);
  Drawing fine;
  EXPECT_TRUE(importer.ImportDxfObject(&doc.panel, fine.object.get()));
}

// Extents whose width overflows a double: the fit keeps a finite scale, the document its size
// and a line from one corner to the other its length.
TEST(ImportFit, ExtentsAtTheEndsOfTheDoubleRangeArePlaced) {
  constexpr double kMax = 1.7976931348623157e308;
  const std::pair<Point3D, Point3D> cases[] = {
      {{-1.7e308, -1.7e308, 0}, {1.7e308, 1.7e308, 0}},
      {{-1e308, -1e308, 0}, {1e308, 1e308, 0}},
      {{-kMax, -kMax, 0}, {kMax, kMax, 0}},
      {{-kMax, 0, 0}, {kMax, 1, 0}},
  };
  for (const auto& [low, high] : cases) {
    SCOPED_TRACE(std::to_string(low.x) + " .. " + std::to_string(high.x));
    TVexaDxfImport importer;
    importer.Fit = ComputeImportFit(440, 340, 20, high, low);
    ASSERT_TRUE(std::isfinite(importer.Fit.ScaleX) && importer.Fit.ScaleX > 0.0);
    ImportPanel doc;
    Drawing d;
    d.Add("0", Line(low, high));
    ASSERT_TRUE(importer.ImportDxfObject(&doc.panel, d.object.get()));
    EXPECT_EQ(doc.panel.GetDocWidth(), 300000);  // the 300 pixels between the margins
    ASSERT_EQ(doc.Scheme().GetCount(), 1);
    const TRect r = doc.Scheme().GetChild(0)->GetDocRect();
    EXPECT_GE(r.right - r.left, 299000);
    EXPECT_EQ(importer.Report().Skipped, 0);
  }
}

// A fit that cannot place the drawing (as an overflowed width gave: scale 0) is refused with a
// clear error before anything is made, never a 1 x 1 document whose lines are points.
TEST_F(Import, AFitThatCannotPlaceTheDrawingIsRefused) {
  d.Add("0", Line({0, 0, 0}, {10, 10, 0}));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto fit = [](double scale, double minX, double maxY) {
    TDxfImportFit f = UnitFit();
    f.ScaleX = f.ScaleY = scale;
    f.MinX = minX;
    f.MaxY = maxY;
    return f;
  };
  // Extents too narrow for any finite scale: the fit of the zoom box cannot place them either.
  const TDxfImportFit narrow = ComputeImportFit(440, 340, 20, {1e-320, 1e-320, 0}, {0, 0, 0});
  for (const TDxfImportFit& f : {fit(0.0, 0, 100), fit(inf, 0, 100), fit(nan, 0, 100), fit(1, -inf, 100),
                                 fit(1, 0, nan), fit(-1, 0, 100), narrow}) {
    importer.Fit = f;
    try {
      importer.ImportDxfObject(&doc.panel, d.object.get());
      ADD_FAILURE() << "a fit of scale " << f.ScaleX << " placed the drawing";
    } catch (const EDxfImportUnplaceable& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be placed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.Scheme().GetCount(), 0);
  }
  importer.Fit = UnitFit();
  EXPECT_EQ(Run().size(), 1u);
}

// The texts of the document, inside groups too, as UTF-8.
void CollectTexts(const TVexaControl& parent, Strings& out) {
  for (int i = 0; i < parent.GetCount(); ++i) {
    const TVexaControl& c = *parent.GetChild(i);
    if (auto* text = dynamic_cast<const graphics::TVexaText*>(&c)) out.push_back(graphics::FromModelText(text->Text().GetText()));
    CollectTexts(c, out);
  }
}

// Drawings of every code page convert into documents (code page 1251) with the same texts and
// layer names; a character code page 1251 cannot hold becomes '?'.
TEST(ImportedTexts, AreTheDrawingsCharacters) {
  struct Case {
    const char* file;
    std::string layer;
    Strings texts;  // sorted
  };
  for (const Case& c : {Case{"r12_ansi_1251", "Слой", {"Ёлка №5", "Привет, мир"}},
                        Case{"r2000_ansi_1251", "Этаж", {"Дверь", "Щит «А»"}},
                        Case{"r12_ansi_1252", "Fa?ade", {"Gro?e T?r", "Se?or"}},
                        Case{"r2013_utf8", "Чертёж", {"? ? 5", "? ?? Привет"}},
                        Case{"r2018_utf8", "План-?", {"? ? ? Ж"}}}) {
    SCOPED_TRACE(c.file);
    const auto read = test::ReadFile(std::filesystem::path(PV_SOURCE_DIR) / "viewer/tests/codepage" / (std::string(c.file) + ".dxf"));
    ImportPanel doc;
    TVexaDxfImport importer;
    importer.Fit = UnitFit();
    ASSERT_TRUE(importer.ImportDxfObject(&doc.panel, read->drawing.get()));
    Strings layers;
    for (const std::string& name : doc.LayerNames()) layers.push_back(graphics::FromModelText(name));
    EXPECT_NE(std::find(layers.begin(), layers.end(), c.layer), layers.end()) << "no layer " << c.layer;
    Strings texts;
    CollectTexts(doc.Scheme(), texts);
    EXPECT_EQ(test::Sorted(texts), c.texts);
  }
}

TEST(ComputeImportFit, OneScaleForBothAxesAndNeverNegative) {
  const TDxfImportFit fit = ComputeImportFit(840, 440, 20, {100, 50, 0}, {0, 0, 0});
  EXPECT_EQ(fit.ScaleX, 4.0);  // min(800 / 100, 400 / 50)
  EXPECT_EQ(fit.ScaleY, 4.0);
  EXPECT_EQ(fit.MaxY, 50.0);
  EXPECT_EQ(fit.CentreX, 50.0);
  const TDxfImportFit tiny = ComputeImportFit(30, 30, 20, {100, 50, 0}, {0, 0, 0});
  EXPECT_GT(tiny.ScaleX, 0.0);
  const TDxfImportFit flat = ComputeImportFit(840, 440, 20, {100, 0, 0}, {0, 0, 0});
  EXPECT_EQ(flat.ScaleY, 1.0);
}

}  // namespace
}  // namespace pv::viewer
