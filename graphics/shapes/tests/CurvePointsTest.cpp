// The binary forms of a curve's points: the layout checked by an independent reader, and
// values that are not what they claim to be refused without touching the curve.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "document/testing/TestVexaPanel.h"
#include "shapes/CurvePoints.h"
#include "shapes/ShapeClasses.h"
#include "shapes/VexaCurve.h"

namespace pv::graphics {
namespace {

// Each int keeps only its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Little-endian, lowest byte first: 0x1C71C71D gives 1D C7 71 1C.
void PutInt32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Runs python's struct over the bytes and returns what it printed.
std::string PythonDecode(const std::vector<uint8_t>& data) {
  // The file names are fixed, so each call overwrites the previous pair.
  const std::string bin = testing::TempDir() + "pathpoints.bin";
  const std::string script = testing::TempDir() + "pathpoints.py";
  {
    std::ofstream f(bin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  {
    std::ofstream f(script);
    // The script reads N as a little-endian int32 and requires exactly 4 + 9N bytes. Next come all
    // 2N int32 coordinates, then N type bytes: the points are not interleaved with their types.
    f << "import struct, sys\n"
         "d = open(sys.argv[1], 'rb').read()\n"
         "(n,) = struct.unpack_from('<i', d, 0)\n"
         "assert len(d) == 4 + 9 * n, 'length'\n"
         "pts = struct.unpack_from('<%di' % (2 * n), d, 4)\n"
         "types = struct.unpack_from('<%dB' % n, d, 4 + 8 * n)\n"
         "print(n, ' '.join('%d,%d' % (pts[2*i], pts[2*i+1]) for i in range(n)), ' '.join(map(str, types)))\n";
  }
  // If popen fails, out stays empty and the comparison in the test fails.
  const std::string cmd = "/usr/bin/python3 " + script + " " + bin;
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // A failed assert in the script gives a non-zero exit, which is marked in the output.
    if (pclose(p) != 0) out += "<python failed>";
  }
  return out;
}

TEST(CurvePoints, PathPointsLayoutReadsBackWithPythonStruct) {
  // The extreme values check that signed coordinates keep their sign and full range.
  const TPointArray points{{0, 0}, {-1, 2147483647}, {-1000000000, 70000}, {12, 34}};
  const TTypeArray types{ptNode, ptControl, ptControl, ptEndNodeClose};
  const std::vector<uint8_t> data = EncodePathPoints(points, types);
  // 4 + 9 × 4 = 40 bytes.
  ASSERT_EQ(data.size(), 4u + 9u * 4u);
  // The printed types pin ptNode, ptControl and ptEndNodeClose to 0, 3 and 2.
  EXPECT_EQ(PythonDecode(data), "4 0,0 -1,2147483647 -1000000000,70000 12,34 0 3 3 2\n");
  TPointArray backPoints;
  TTypeArray backTypes;
  ASSERT_TRUE(DecodePathPoints(data, backPoints, backTypes));
  EXPECT_EQ(backPoints, points);
  EXPECT_EQ(backTypes, types);
}

TEST(CurvePoints, InvalidValuesAreRefusedAndLeaveTheArrays) {
  std::vector<uint8_t> wrapping;  // 9 N + 4 wraps to 5 in 32 bits for N = 0x1C71C71D
  PutInt32(wrapping, 0x1C71C71Du);
  wrapping.push_back(0);
  std::vector<uint8_t> negative;
  PutInt32(negative, 0xFFFFFFFFu);
  std::vector<uint8_t> badType = EncodePathPoints(TPointArray{{0, 0}, {1, 1}}, TTypeArray{0, 1});
  // The last byte is the last point's type.
  badType.back() = 4;
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // Each case decodes into arrays that already hold a sentinel, showing that a refusal leaves them
  // untouched.
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the count", Bytes({1, 0, 0})},
      {"a count whose 9 N + 4 wraps in 32 bits", wrapping},
      {"a negative count", negative},
      {"one byte too many", [] {
         auto d = EncodePathPoints(TPointArray{{0, 0}, {1, 1}}, TTypeArray{0, 1});
         d.push_back(0);
         return d;
       }()},
      {"a type above 3", badType},
      {"a last point that ends no figure", EncodePathPoints(TPointArray{{0, 0}, {1, 1}}, TTypeArray{0, 0})},
      {"a control point where a node must be", EncodePathPoints(TPointArray{{0, 0}, {1, 1}}, TTypeArray{3, 1})},
      {"a lone control point", EncodePathPoints(TPointArray{{0, 0}, {1, 1}, {2, 2}}, TTypeArray{0, 3, 1})},
      {"an extent beyond int32", EncodePathPoints(TPointArray{{INT32_MIN, 0}, {INT32_MAX, 0}}, TTypeArray{0, 1})},
  };
  for (const Case& c : cases) {
    TPointArray points{{7, 7}};
    TTypeArray types{ptEndNode};
    EXPECT_FALSE(DecodePathPoints(c.data, points, types)) << c.what;
    EXPECT_EQ(points, (TPointArray{{7, 7}})) << c.what;
    EXPECT_EQ(types, (TTypeArray{ptEndNode})) << c.what;
  }
  TPointArray points;
  TTypeArray types;
  // A zero count is accepted and gives empty arrays.
  EXPECT_TRUE(DecodePathPoints(Bytes({0, 0, 0, 0}), points, types));  // N = 0 is a valid empty path
  EXPECT_TRUE(points.empty());
}

TEST(CurvePoints, OlderPointsFormMakesUpTheTypes) {
  std::vector<uint8_t> data;
  // The older form is only coordinates, 8 bytes per point, with no count and no types.
  for (uint32_t v : {0u, 0u, 10u, 0u, 10u, 10u}) PutInt32(data, v);
  TPointArray points;
  TTypeArray types;
  // The bool decides whether the last point closes the figure.
  ASSERT_TRUE(DecodeOldPoints(data, true, points, types));
  EXPECT_EQ(points, (TPointArray{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(types, (TTypeArray{ptNode, ptNode, ptEndNodeClose}));
  ASSERT_TRUE(DecodeOldPoints(data, false, points, types));
  EXPECT_EQ(types.back(), ptEndNode);
  // 23 bytes is no whole number of points, so it is refused; the arrays still hold the 3 points
  // from the previous decode.
  data.pop_back();
  EXPECT_FALSE(DecodeOldPoints(data, false, points, types));
  EXPECT_EQ(points.size(), 3u);
}

// A document text with the curve's value replaced: the hex reader, the property and the curve
// together.
std::string WithValue(const std::string& text, const std::string& property, const std::string& hex) {
  // This assumes SaveText writes the value as "PathPoints = {" and that the first '}' after it
  // closes the value.
  const size_t at = text.find("PathPoints = {");
  const size_t end = text.find('}', at);
  return text.substr(0, at) + property + " = {\r\n        " + hex + " }" + text.substr(end + 1);
}

// The setters keep the path format's rule; the reader also takes a closing curve whose second
// point is a node, which older setters let into files.
TEST(CurvePoints, TypesThatMakeAPathForTheSettersAndForTheReader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> types;
    bool setters;
    bool reader;
  };
  // setters is what IsValidPathTypes must answer; reader is what IsValidCurvePath must answer.
  const Case cases[] = {
      {"no points", {}, true, true},
      {"one end node", {ptEndNode}, true, true},
      {"a line", {ptNode, ptEndNode}, true, true},
      {"a closed curve", {ptNode, ptControl, ptControl, ptNode, ptEndNodeClose, ptControl, ptControl}, true, true},
      {"two figures", {ptNode, ptEndNodeClose, ptEndNode}, true, true},
      {"no end", {ptNode, ptNode}, false, false},
      {"a control point first", {ptControl, ptNode, ptEndNode}, false, false},
      {"one control point between nodes", {ptNode, ptControl, ptNode, ptEndNode}, false, false},
      {"a type above 3", {ptNode, 4}, false, false},
      {"a closing curve of a control point and a node", {ptEndNodeClose, ptControl, ptNode}, false, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(IsValidPathTypes(k.types), k.setters) << k.what;
    // All points sit at the origin, so the types alone decide the answer.
    const std::vector<TPoint> points(k.types.size());
    EXPECT_EQ(IsValidCurvePath(points, k.types), k.reader) << k.what;
  }
}

// The source document is saved once; each case loads an edited copy into a fresh panel.
TEST(CurvePoints, DocumentsWithEitherValueLoadOrKeepTheCurveAsCreated) {
  RegisterShapeClasses();
  test::TTestVexaPanel source;
  source.NewDocument();
  auto* c = TVexaControl::New<TVexaCurve>(&source, source.GetActiveScheme(), source.GetActiveLayer());
  c->SetName("c");
  c->SetPointsEx({{0, 0}, {500, 700}}, {ptNode, ptEndNode});
  const std::string text = source.SaveText();
  struct Case {
    const char* what;
    std::string property;
    std::string hex;
    std::vector<TPoint> want;
  };
  // For a refused value, want is the curve the loader creates, which these cases expect as two
  // points at the origin.
  const Case cases[] = {
      {"three points", "PathPoints", "03000000 00000000 00000000 0A000000 00000000 0A000000 14000000 000001",
       {{0, 0}, {10, 0}, {10, 20}}},
      {"a count that wraps 9 N + 4", "PathPoints", "1DC7711C00", {{0, 0}, {0, 0}}},
      {"a bad type", "PathPoints", "02000000 0000000000000000 0100000001000000 0007", {{0, 0}, {0, 0}}},
      {"the older form", "Points", "00000000 00000000 05000000 06000000", {{0, 0}, {5, 6}}},
      {"the older form, a byte short", "Points", "00000000 00000000 05000000 060000", {{0, 0}, {0, 0}}},
  };
  for (const Case& k : cases) {
    test::TTestVexaPanel panel;
    std::string hex;
    // Spaces only group the bytes for reading and are removed before substitution.
    for (char ch : k.hex) if (ch != ' ') hex += ch;
    panel.LoadText(WithValue(text, k.property, hex));
    auto* loaded = dynamic_cast<TVexaCurve*>(panel.GetActiveScheme()->FindChildByName("c"));
    ASSERT_NE(loaded, nullptr) << k.what;
    std::vector<TPoint> points;
    std::vector<uint8_t> types;
    loaded->GetPointsEx(points, types);
    EXPECT_EQ(points, k.want) << k.what;
    // Whichever way loading goes, the curve holds a valid path.
    EXPECT_TRUE(IsValidCurvePath(points, types)) << k.what;
  }
}

TEST(CurvePoints, ACurveIgnoresABadValueOfEitherProperty) {
  RegisterShapeClasses();
  test::TTestVexaPanel panel;
  panel.NewDocument();
  auto* c = TVexaControl::New<TVexaCurve>(&panel, panel.GetActiveScheme(), panel.GetActiveLayer());
  c->SetPointsEx({{0, 0}, {500, 700}}, {ptNode, ptEndNode});
  const std::string before = panel.SaveText();
  std::vector<uint8_t> wrapping;
  PutInt32(wrapping, 0x1C71C71Du);
  wrapping.push_back(0);
  // Every bad value is offered to both properties; none may change the document.
  for (const auto& bad : {wrapping, Bytes({1, 2, 3}), Bytes({}), Bytes({0, 0, 0, 0})}) {
    c->Props().PropByName("PathPoints")->SetPropValue("", PropValue::Bytes(bad));
    c->Props().PropByName("Points")->SetPropValue("", PropValue::Bytes(bad));
  }
  // A string where bytes are expected is ignored as well.
  c->Props().PropByName("PathPoints")->SetPropValue("", PropValue::String("{00}"));
  EXPECT_EQ(panel.SaveText(), before);
  // A good value of either form is taken, and the rectangle follows it.
  c->Props().PropByName("PathPoints")->SetPropValue(
      "", PropValue::Bytes(EncodePathPoints(TPointArray{{-10, 0}, {90, 40}, {0, 30}}, TTypeArray{0, 0, 2})));
  EXPECT_EQ(c->GetPointsCount(), 3);
  EXPECT_EQ(c->GetWidth(), 100);
  EXPECT_TRUE(c->GetIsSolid());
  std::vector<uint8_t> old;
  // Two points in the older form, (0,0) and (2000,1000), give a width of 2000.
  for (uint32_t v : {0u, 0u, 2000u, 1000u}) PutInt32(old, v);
  c->Props().PropByName("Points")->SetPropValue("", PropValue::Bytes(old));
  EXPECT_EQ(c->GetPointsCount(), 2);
  EXPECT_EQ(c->GetPointType(1), ptEndNodeClose);  // IsSolid was on
  EXPECT_EQ(c->GetWidth(), 2000);
}

}  // namespace
}  // namespace pv::graphics
