// The random edit sequences: what each edit does through the panel's and the controls' own
// operations, the checks after every step, the generator and the shrinker.

#include "panel/tests/EditSequence.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>

#include "canvas/Bitmap.h"
#include "canvas/RecordingCanvas.h"
#include "clipboard/MemoryClipboard.h"
#include "connectors/VexaConnector.h"
#include "controls/LinkProps.h"
#include "document/Clone.h"
#include "document/Grid.h"
#include "document/Group.h"
#include "document/Schemes.h"
#include "document/ServiceControls.h"
#include "panel/PanelHistory.h"
#include "panel/VexaGraphics.h"
#include "panel/VexaPanel.h"
#include "panel/tests/SavedText.h"
#include "panelwindow/NullPanelWindow.h"
#include "picture/BmpCodec.h"
#include "picture/PngCodec.h"
#include "paths/PathTypes.h"
#include "props/Prop.h"
#include "props/PropList.h"
#include "shapes/VexaBox.h"
#include "shapes/VexaCurve.h"
#include "shapes/VexaEllipse.h"
#include "shapes/VexaPicture.h"
#include "shapes/VexaText.h"

namespace pv::graphics::test {
namespace {

constexpr const char* kKindNames[] = {
    "AddControl", "AddLayer",         "AddScheme",       "Select",          "SelectAlso",  "SelectAll",
    "MoveSelection", "ResizeSelection", "RotateSelection", "DeleteSelection", "GroupSelection",
    "UngroupSelection", "Link",        "Unlink",          "CloneSource",     "SetProperty", "Rename",
    "Bracket",       "Reparent",        "MoveToLayer",     "SetPoints",
    "SetPointType",  "SetMixedPoints",  "DeletePoints",
    "CutPaste",      "ActiveLayer",
    "LockLayer",     "MoveToPanel",     "ForeignPaste",    "DragCopy",
    "SwitchPanel",   "PropertyList",    "ShapeToCurve",    "NestedGroup",     "LinkedTarget",
    "CloneSourceEdit", "SchemeEdit",    "GridEdit",        "DocumentSize",    "TextFormat",
    "PathMove",      "LayerEdit",       "CrossPaste",      "NestedBracket",   "RotateControl",
    "OwnFormatPaste"};
static_assert(std::size(kKindNames) == static_cast<size_t>(TEditKind::Count));

// splitmix64: the same numbers from a seed on every compiler and library.
struct TRandom {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  int32_t Between(int32_t lo, int32_t hi) { return lo + Below(hi - lo + 1); }
};

const TVexaControlClass* const kClasses[] = {&TVexaBox::ClassInfo,     &TVexaEllipse::ClassInfo,
                                             &TVexaArc::ClassInfo,     &TVexaPicture::ClassInfo,
                                             &TVexaCurve::ClassInfo,   &TVexaText::ClassInfo,
                                             &TVexaConnector::ClassInfo, &TVexaClone::ClassInfo};
constexpr int32_t kClassCount = static_cast<int32_t>(std::size(kClasses));

// Values a property is set to; the last ones sit at the edges of the 32-bit range.
constexpr int32_t kValues[] = {0, 1, 500, 3000, 10000, 25000, -7000, 123456, 2147483647, -2147483647 - 1};
constexpr int32_t kValueCount = static_cast<int32_t>(std::size(kValues));

constexpr const char* kProperties[] = {"Left",       "Top",      "Width",     "Height",    "Tag",
                                       "Visible",    "Transparency", "Selectable", "MinimalGap", "Ortogonal",
                                       "RerouteMode", "AutoSize", "Roundness", "BeginAngle", "EndAngle",
                                       "Angle",      "WordWrap", "Font.Size", "Pen.Width", "Brush.Color"};

constexpr const char* kNames[] = {"a", "b", "renamed", "g", "x1"};

// A coordinate worked out in 64 bits, held in the range a document takes.
int32_t Held(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

uint32_t Index(int32_t value, size_t count) { return static_cast<uint32_t>(value) % static_cast<uint32_t>(count); }

struct TRun {
  panelwindow::TNullPanelWindow window{400, 300};
  TVexaPanel panel{window, true};
  clipboard::TMemoryClipboard clipboard;
  // The other document: controls move to it and back, and drag copies land on it.
  panelwindow::TNullPanelWindow window2{400, 300};
  TVexaPanel panel2{window2, true};
  // After a SwitchPanel the edits work on the second panel, and the first one is the other.
  bool switched = false;

  TRun() {
    panel.SetClipboard(&clipboard);
    panel2.SetClipboard(&clipboard);
    // Nothing reads the rectangles asked for, and a long run would keep every one.
    window.keepInvalidated = false;
    window2.keepInvalidated = false;
  }

  TVexaPanel& P() { return switched ? panel2 : panel; }
  TVexaPanel& Q() { return switched ? panel : panel2; }
  panelwindow::TNullPanelWindow& PW() { return switched ? window2 : window; }
  panelwindow::TNullPanelWindow& QW() { return switched ? window : window2; }

  // Every control inside the schemes of a panel, parents before their children.
  static std::vector<TVexaControl*> ControlsIn(const TVexaPanel& p) {
    std::vector<TVexaControl*> out;
    const auto walk = [&](auto& self, TVexaControl& parent) -> void {
      for (int i = 0; i < parent.GetCount(); ++i) {
        out.push_back(parent.GetChild(i));
        self(self, *parent.GetChild(i));
      }
    };
    for (int i = 0; i < p.Schemes().GetCount(); ++i) walk(walk, *p.Schemes().GetChild(i));
    return out;
  }
  std::vector<TVexaControl*> Controls() { return ControlsIn(P()); }
  template <typename T>
  std::vector<T*> ControlsOf() {
    std::vector<T*> out;
    for (TVexaControl* c : Controls()) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  TVexaControl* Pick(int32_t value) {
    const std::vector<TVexaControl*> all = Controls();
    return all.empty() ? nullptr : all[Index(value, all.size())];
  }
  template <typename T>
  T* PickOf(int32_t value) {
    const std::vector<T*> all = ControlsOf<T>();
    return all.empty() ? nullptr : all[Index(value, all.size())];
  }
  TVexaLayer* PickLayer(int32_t value) {
    const int count = P().Layers().GetCount();
    return count == 0 ? nullptr : P().Layers().GetLayer(static_cast<int>(Index(value, static_cast<size_t>(count))));
  }

  void Apply(const TEdit& e);
  void AddControl(const TEdit& e);
  void SetProperty(TVexaControl& control, int32_t which, int32_t value);
  void Bracket(TVexaControl& control, const TEdit& e);
  void SetPoints(TVexaControl& control, int32_t shape, int32_t bend);
  void SetMixedPoints(TVexaCurve& curve, const TEdit& e);
  void DeletePoints(TVexaCurve& curve, int32_t index, int32_t count);
  void LockLayer(const TEdit& e);
  void MoveToPanel(const TEdit& e);
  void ForeignPaste(const TEdit& e);
  void DragCopy(const TEdit& e);
  // The public operations beyond the editor's commands.
  void PropertyList(const TEdit& e);
  void ShapeToCurve(const TEdit& e);
  void NestedGroup(const TEdit& e);
  void LinkedTarget(const TEdit& e);
  void CloneSourceEdit(const TEdit& e);
  void SchemeEdit(const TEdit& e);
  void GridEdit(const TEdit& e);
  void DocumentSize(const TEdit& e);
  void TextFormat(const TEdit& e);
  void PathMove(const TEdit& e);
  void LayerEdit(const TEdit& e);
  void CrossPaste(const TEdit& e);
  void NestedBracket(const TEdit& e);
  void RotateControl(const TEdit& e);
  void OwnFormatPaste(const TEdit& e);
};

void TRun::LockLayer(const TEdit& e) {
  TVexaLayer* layer = PickLayer(e.a);
  if (!layer) return;
  if (e.b % 2) {
    layer->SetMoveable(!layer->GetMoveable());
  } else {
    layer->SetReadOnly(!layer->GetReadOnly());
  }
}

// Out to the second panel, or back from it: the control leaves one document and joins the
// other, each recording it.
void TRun::MoveToPanel(const TEdit& e) {
  const uint32_t mode = Index(e.b, 4);
  if (mode < 2) {
    TVexaControl* c = Pick(e.a);
    if (!c) return;
    c->MoveToPanel(&Q());
    if (mode == 0 && Q().GetActiveScheme()) Q().GetActiveScheme()->AddChild(c);
    return;
  }
  // Back: a control of the second panel's scheme or one left parentless there.
  std::vector<TVexaControl*> there(Q().Parentless().begin(), Q().Parentless().end());
  const auto walk = [&](auto& self, TVexaControl& parent) -> void {
    for (int i = 0; i < parent.GetCount(); ++i) {
      there.push_back(parent.GetChild(i));
      self(self, *parent.GetChild(i));
    }
  };
  for (int i = 0; i < Q().Schemes().GetCount(); ++i) walk(walk, *Q().Schemes().GetChild(i));
  if (there.empty() || !P().GetActiveScheme()) return;
  TVexaControl* c = there[Index(e.a, there.size())];
  if (mode == 2) c->MoveToPanel(&P());
  P().GetActiveScheme()->AddChild(c);
}

// What another program put on the clipboard: a line of text or a small picture.
void TRun::ForeignPaste(const TEdit& e) {
  if (e.a % 2) {
    canvas::Bitmap picture(3 + static_cast<int32_t>(Index(e.b, 5)), 2 + static_cast<int32_t>(Index(e.c, 5)),
                           0x3060C0);
    clipboard.SetItems({{clipboard::kPngMime, picture::WritePng(picture)}});
  } else {
    const std::string text = "pasted " + std::to_string(Index(e.b, 100));
    clipboard.SetItems({{clipboard::kTextUtf8Mime, std::vector<uint8_t>(text.begin(), text.end())}});
  }
  P().PasteFromClipboard();
}

// Our own format from another writer: texts our copies never hold (no IDs, a flag at odds with
// the points, sizes at the end of the range), pasted onto whatever layer is active, then
// painted, as the window would paint them.
void TRun::OwnFormatPaste(const TEdit& e) {
  static const char* const kBodies[] = {
      "object: TVexaBox\r\n    Height = 3000\r\n    Width = 4000\r\n",
      "object: TVexaBox\r\n    Height = 3000\r\n    Layer = Elsewhere\r\n    Width = 4000\r\n",
      "object: TVexaArc\r\n    EndAngle = 90000\r\n    Height = 5000\r\n    Width = 2147483647\r\n",
      "object: TVexaCurve\r\n    Height = 1000\r\n    PathPoints = {\r\n"
      "      030000000000000000000000E803000000000000E8030000E8030000000002 }\r\n    Width = 1000\r\n",
      "object: TVexaCurve\r\n    Height = 1000\r\n    IsSolid = Nope\r\n    PathPoints = {\r\n"
      "      030000000000000000000000E803000000000000E8030000E8030000000002 }\r\n    Width = 1000\r\n",
  };
  const std::string text = std::string("clipboard\r\n  ") + kBodies[Index(e.a, std::size(kBodies))] +
                           "    Left = " + std::to_string(1000 * Index(e.b, 120)) + "\r\n    Top = " +
                           std::to_string(1000 * Index(e.c, 120)) + "\r\n  end\r\nend\r\n";
  clipboard.SetItems({{VexaControlsMime(), std::vector<uint8_t>(text.begin(), text.end())}});
  P().PasteFromClipboard();
  canvas::RecordingCanvas canvas({400, 300});
  P().WindowPaint(canvas, PW().ClientRect());
}

// The selection dragged as a copy, dropped on this panel or on the other one: the null
// window plays the desktop.
void TRun::DragCopy(const TEdit& e) {
  panelwindow::TNullPanelWindow& target = e.a % 2 ? QW() : PW();
  const TPoint at{static_cast<int32_t>(Index(e.b, 400)), static_cast<int32_t>(Index(e.c, 300))};
  PW().dragScript = [&target, at](const panelwindow::TDragData& data, panelwindow::TDropAction) {
    target.DragOver(data, at, panelwindow::TDragState::Enter);
    return target.Drop(data, at, panelwindow::TDropAction::Copy);
  };
  P().DragSelection({static_cast<int32_t>(Index(e.d, 400)), static_cast<int32_t>(Index(e.d / 7, 300))}, false);
  PW().dragScript = nullptr;
}

void TRun::AddControl(const TEdit& e) {
  const TVexaControlClass& cls = *kClasses[Index(e.a, kClassCount)];
  const int32_t size = 3000 + static_cast<int32_t>(Index(e.d, 8)) * 2000;
  TVexaControl* c = P().CreateControl(cls, e.b, e.c, size, size * 2 / 3);
  if (auto* curve = dynamic_cast<TVexaCurve*>(c)) SetPoints(*curve, e.d, e.b);
}

void TRun::SetProperty(TVexaControl& control, int32_t which, int32_t value) {
  std::vector<std::string_view> present;
  for (const char* name : kProperties) {
    const std::string_view n(name);
    if (control.Props().PropByName(n.substr(0, n.find('.')))) present.push_back(n);
  }
  if (present.empty()) return;
  const std::string_view name = present[Index(which, present.size())];
  const int32_t v = kValues[Index(value, kValueCount)];
  const size_t dot = name.find('.');
  TCustomProp& prop = *control.Props().PropByName(name.substr(0, dot));
  if (dot != std::string_view::npos) {
    prop.SetPropValue(name.substr(dot + 1), PropValue::Integer(v));
    return;
  }
  std::vector<std::string> names;
  prop.GetEnumList(names);
  if (!names.empty()) {
    prop.SetDisplayValue(names[Index(value, names.size())]);
  } else if (prop.GetDisplayValue() == "True" || prop.GetDisplayValue() == "False") {
    prop.SetDisplayValue(prop.GetDisplayValue() == "True" ? "False" : "True");
  } else {
    prop.SetDisplayValue(std::to_string(v));
  }
}

void TRun::Bracket(TVexaControl& control, const TEdit& e) {
  TControlUpdate update(control);
  control.SetLeft(Held(int64_t{control.GetLeft()} + (e.b % 8) * 1000));
  if (auto* connector = dynamic_cast<TVexaConnector*>(&control)) {
    connector->Props().PropByName("MinimalGap")->SetDisplayValue(std::to_string(500 + Index(e.c, 4) * 500));
  } else {
    control.SetTop(Held(int64_t{control.GetTop()} + (e.c % 8) * 1000));
  }
  if (e.d % 2) control.SetWidth(Held(int64_t{control.GetWidth()} + 2000));
}

void TRun::SetPoints(TVexaControl& control, int32_t shape, int32_t bend) {
  const TRect r = control.GetDocRect();
  const int count = 2 + static_cast<int>(Index(shape, 4));
  // In 64 bits: a control may span nearly all of the coordinate range.
  const int64_t w = std::max<int64_t>(int64_t{r.right} - r.left, 1000);
  const int64_t h = std::max<int64_t>(int64_t{r.bottom} - r.top, 1000);
  std::vector<TPoint> points;
  std::vector<uint8_t> types;
  for (int i = 0; i < count; ++i) {
    const int32_t x = Held(r.left + w * i / (count - 1));
    const int32_t y = Held(r.top + ((i + static_cast<int>(Index(bend, 3))) % 2 ? h : 0));
    points.push_back({x, y});
    types.push_back(i + 1 == count ? ptEndNode : ptNode);
  }
  control.SetPointsEx(points, types);
}

// Figures of lines and curves, open and closed, in the curve's box; or, one time in four,
// types taken raw from the numbers, which mostly make no path and must be refused.
void TRun::SetMixedPoints(TVexaCurve& curve, const TEdit& e) {
  const int64_t w = std::max<int64_t>(curve.GetWidth(), 1000);
  const int64_t h = std::max<int64_t>(curve.GetHeight(), 1000);
  std::vector<TPoint> points;
  std::vector<uint8_t> types;
  const auto add = [&](uint8_t type) {
    const int64_t k = static_cast<int64_t>(points.size());
    points.push_back({Held(w * ((k * 7) % 11) / 10), Held(h * ((k * 5) % 9) / 8)});
    types.push_back(type);
  };
  const uint32_t shape = static_cast<uint32_t>(e.b);
  const uint32_t ends = static_cast<uint32_t>(e.c);
  if (Index(e.d, 4) == 3) {
    const int count = 1 + static_cast<int>(shape % 9);
    for (int i = 0; i < count; ++i) add(static_cast<uint8_t>((ends >> (2 * i)) & 3));
    curve.SetPointsEx(points, types);
    return;
  }
  const int figures = 1 + static_cast<int>(shape % 3);
  for (int f = 0; f < figures; ++f) {
    // Each segment a line or a curve; a figure of one node has none.
    const int segments = static_cast<int>((shape >> (3 + 2 * f)) % 4);
    for (int s = 0; s < segments; ++s) {
      add(ptNode);
      if ((shape >> (9 + s + f)) & 1) {
        add(ptControl);
        add(ptControl);
      }
    }
    const bool closed = (ends >> f) & 1;
    add(closed ? ptEndNodeClose : ptEndNode);
    // A closed figure may close with a curve.
    if (closed && (ends >> (4 + f)) & 1) {
      add(ptControl);
      add(ptControl);
    }
  }
  curve.SetPointsEx(points, types);
}

// One deletion a step, each at the same place (held inside the points left), down to the
// last point, which stays.
void TRun::DeletePoints(TVexaCurve& curve, int32_t index, int32_t count) {
  const int deletions = 1 + static_cast<int>(Index(count, 8));
  for (int i = 0; i < deletions && curve.GetPointsCount() > 0; ++i) {
    curve.DeletePoint(static_cast<int>(Index(index, static_cast<size_t>(curve.GetPointsCount()))));
  }
}

// ---- The public operations beyond the editor's commands

// Document values at the edges of what a document holds: none, negative, the 32-bit limits,
// and ordinary ones.
constexpr int32_t kEdgeValues[] = {0, -1, -6000, 2147483647, -2147483647 - 1, 1, 8000, 60000, 3000000};

// Texts with what the document text must carry through: quotes, braces, line ends, and lines
// that look like the text's own keywords.
constexpr const char* kTexts[] = {"",         "plain",       "a \"quoted\" name", "{braced}", "}",
                                  "{",        "two\r\nlines", "line\nend",         "end\r",    "'single'",
                                  " padded ", "\"",          "object x: TVexaBox", "end",      "a = b"};

// The numbers a property or sub-property is set to: the edges, and small ones that name the
// items of an enumeration.
int32_t NumberValue(int32_t which) {
  const uint32_t i = Index(which, 2 * std::size(kValues));
  return i < std::size(kValues) ? kValues[i] : static_cast<int32_t>(i - std::size(kValues)) - 1;
}

// Binary values: a picture stream holding a BMP, a bare PNG or BMP file, garbage, nothing,
// and short blocks of the sizes points take.
std::vector<uint8_t> BinaryValue(int32_t which) {
  const canvas::Bitmap bitmap(4 + static_cast<int32_t>(Index(which / 8, 4)), 3, 0x204080);
  switch (Index(which, 8)) {
    case 0: {
      std::vector<uint8_t> stream{7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
      const std::vector<uint8_t> bmp = picture::WriteBmp(bitmap);
      stream.insert(stream.end(), bmp.begin(), bmp.end());
      return stream;
    }
    case 1: return picture::WritePng(bitmap);
    case 2: return picture::WriteBmp(bitmap);
    case 3: {
      std::vector<uint8_t> garbage(37);
      for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 89 + 7);
      return garbage;
    }
    case 4: return {};
    case 5: return std::vector<uint8_t>(16, 0x11);
    case 6: {
      std::vector<uint8_t> points(24);
      for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<uint8_t>(i % 4 == 1 ? i * 3 : 0);
      return points;
    }
    default: return {1, 'X', 0, 0};
  }
}

PropValue ValueLike(TPropKind kind, const PropValue& current, int32_t which) {
  if (kind == TPropKind::Binary) return PropValue::Bytes(BinaryValue(which));
  if (kind == TPropKind::StringList) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < Index(which, 4); ++i) lines.emplace_back(kTexts[Index(which / 4 + i, std::size(kTexts))]);
    return PropValue::StringArray(std::move(lines));
  }
  switch (current.GetKind()) {
    case PropValue::Kind::Boolean: return PropValue::Boolean(which % 2 == 0 ? !current.ToBoolean() : which % 4 == 1);
    case PropValue::Kind::String:
      // Names of things, style sets, or a number.
      switch (Index(which, 4)) {
        case 0: return PropValue::String(kTexts[Index(which / 4, std::size(kTexts))]);
        case 1: {
          static constexpr const char* kStyles[] = {"[]", "[fsBold]", "[fsItalic,fsUnderline]",
                                                    "[fsBold,fsItalic,fsUnderline,fsStrikeOut]", "[fsNone]", "fsBold"};
          return PropValue::String(kStyles[Index(which / 4, std::size(kStyles))]);
        }
        default: return PropValue::String(std::to_string(NumberValue(which / 4)));
      }
    case PropValue::Kind::LongWord: return PropValue::LongWord(static_cast<uint32_t>(NumberValue(which)));
    case PropValue::Kind::StringArray: return ValueLike(TPropKind::StringList, current, which);
    case PropValue::Kind::Bytes: return PropValue::Bytes(BinaryValue(which));
    default: return PropValue::Integer(NumberValue(which));
  }
}

// One property set as the property list sets it: an item of an enumeration, a boolean turned,
// a number or text, lines, a binary value, or one of its sub-properties (nested ones too).
void SetThroughList(TCustomProp& prop, int32_t path, int32_t value) {
  const int published = prop.PublishedCount();
  if (prop.GetPropType("") == TPropKind::SubProperties && published > 0 && Index(path, 5) != 0) {
    const int i = static_cast<int>(Index(path / 5, static_cast<size_t>(published)));
    const TPublishedInfo info = prop.PublishedInfo(i);
    if (info.kind == TPropKind::SubProperties) {
      if (TCustomProp* nested = prop.PublishedObject(i)) SetThroughList(*nested, path / 5 / published, value);
      return;
    }
    prop.SetPropValue(info.name, ValueLike(info.kind, prop.GetPropValue(info.name), value));
    return;
  }
  std::vector<std::string> names;
  prop.GetEnumList(names);
  if (!names.empty()) {
    prop.SetDisplayValue(names[Index(value, names.size())]);
    return;
  }
  switch (prop.GetPropType("")) {
    case TPropKind::StringList:
    case TPropKind::Binary:
      prop.SetPropValue("", ValueLike(prop.GetPropType(""), PropValue(), value));
      return;
    default:
      break;
  }
  // Plain: the text the list shows, or a value of the kind the property gives.
  if (value % 3 == 0) {
    prop.SetDisplayValue(value % 2 ? kTexts[Index(value / 6, std::size(kTexts))] : std::to_string(NumberValue(value / 6)));
  } else {
    prop.SetPropValue("", ValueLike(TPropKind::Plain, prop.GetPropValue(""), value));
  }
}

// Every object of the document that has properties: its controls, layers and schemes, the
// roots of both, and the grid.
void TRun::PropertyList(const TEdit& e) {
  std::vector<TVexaControl*> objects = Controls();
  for (int i = 0; i < P().Layers().GetCount(); ++i) objects.push_back(P().Layers().GetChild(i));
  for (int i = 0; i < P().Schemes().GetCount(); ++i) objects.push_back(P().Schemes().GetChild(i));
  objects.push_back(&P().Layers());
  objects.push_back(&P().Schemes());
  objects.push_back(&P().Grid());
  TVexaControl& object = *objects[Index(e.a, objects.size())];
  TPropList& list = object.Props();
  if (list.Count() == 0) return;
  SetThroughList(*list.PropByIndex(static_cast<int>(Index(e.b, static_cast<size_t>(list.Count())))), e.c, e.d);
}

// A box, an ellipse or an arc made into a curve beside it, the shape kept or deleted.
void TRun::ShapeToCurve(const TEdit& e) {
  TVexaControl* shape = Pick(e.a);
  if (!shape) return;
  TVexaControl* curve = shape->CreateCurveControl();
  if (curve && e.b % 2) shape->Free();
}

// A group of a group: two controls grouped, the group grouped with a third; then the outer or
// the inner one ungrouped, or the outer one moved or resized.
void TRun::NestedGroup(const TEdit& e) {
  P().UnselectAll();
  P().SelectOne(Pick(e.a));
  P().SelectOne(Pick(e.b));
  auto* inner = dynamic_cast<TVexaControl*>(P().GroupSelection("TVexaGroup"));
  if (!inner) return;
  P().SelectOne(Pick(e.c));
  auto* outer = dynamic_cast<TVexaControl*>(P().GroupSelection("TVexaGroup"));
  if (!outer) return;
  P().UnselectAll();
  switch (Index(e.d, 4)) {
    case 0:
      P().SelectOne(outer);
      P().UngroupSelection();
      return;
    case 1:
      // The inner group is not in a scheme: it can't be selected, so it is taken out first.
      if (inner->GetParent() == outer && outer->GetParent()) inner->SetParent(outer->GetParent());
      P().SelectOne(inner);
      P().UngroupSelection();
      return;
    case 2:
      P().SelectOne(outer);
      P().MoveSelection(1000 * (e.d % 7 - 3), 1000 * (e.d % 5 - 2));
      return;
    default:
      P().SelectOne(outer);
      P().ResizeSelection(1000 * (e.d % 9 - 4), 1000 * (e.d % 7 - 3), true, 1 + static_cast<int>(Index(e.d, 8)), false,
                          e.d % 2 != 0);
      return;
  }
}

// A connector linked to a control, then the control moved, resized, turned or deleted.
void TRun::LinkedTarget(const TEdit& e) {
  auto* connector = PickOf<TVexaConnector>(e.a);
  TVexaControl* target = Pick(e.b);
  if (!connector || !target || target == connector || target->IsAncestorOf(connector)) return;
  const TRect r = target->GetDocRect();
  TLinkPointProp& end = e.c % 2 ? connector->LinkB() : connector->LinkA();
  end.SetLinkedControl(target);
  end.SetLinkPoint(Index(e.c / 2, 2) ? TPoint{r.right, Held((int64_t{r.top} + r.bottom) / 2)}
                                     : TPoint{Held((int64_t{r.left} + r.right) / 2), r.top});
  switch (Index(e.d, 4)) {
    case 0:
      target->SetLeft(Held(int64_t{target->GetLeft()} + 3000));
      target->SetTop(Held(int64_t{target->GetTop()} - 2000));
      return;
    case 1:
      target->SetWidth(Held(int64_t{target->GetWidth()} + 1000 * (e.d % 9 - 4)));
      target->SetHeight(Held(int64_t{target->GetHeight()} + 4000));
      return;
    case 2: {
      TRotateRec rec;
      rec.x = Held((int64_t{r.left} + r.right) / 2);
      rec.y = Held((int64_t{r.top} + r.bottom) / 2);
      rec.angle = 90 * (1 + static_cast<int32_t>(Index(e.d / 4, 3)));
      rec.mirror = (e.d / 16) % 2 != 0;
      target->RotateAll(rec);
      return;
    }
    default:
      target->Free();
      return;
  }
}

// A clone's source resized, edited, moved to another layer or deleted.
void TRun::CloneSourceEdit(const TEdit& e) {
  auto* clone = PickOf<TVexaClone>(e.a);
  if (!clone) return;
  if (!clone->GetSource() || e.b % 5 == 4) clone->SetSource(Pick(e.c));
  TVexaControl* source = clone->GetSource();
  if (!source) return;
  switch (Index(e.d, 4)) {
    case 0:
      source->SetWidth(Held(int64_t{source->GetWidth()} + 1000 * (e.c % 11 - 5)));
      source->SetHeight(Held(int64_t{source->GetHeight()} + 3000));
      return;
    case 1:
      if (!source->Props().Count()) return;
      SetThroughList(*source->Props().PropByIndex(static_cast<int>(Index(e.c, static_cast<size_t>(source->Props().Count())))),
                     e.d / 4, e.c);
      return;
    case 2:
      source->SetLayer(PickLayer(e.c));
      return;
    default:
      source->Free();
      return;
  }
}

// Schemes added, deleted, reordered, renamed, made the Default one and made active.
void TRun::SchemeEdit(const TEdit& e) {
  TVexaSchemes& schemes = P().Schemes();
  const int count = schemes.GetCount();
  auto* scheme = count ? schemes.GetScheme(static_cast<int>(Index(e.a, static_cast<size_t>(count)))) : nullptr;
  switch (Index(e.b, 6)) {
    case 0: {
      auto* added = TVexaControl::New<TVexaScheme>(&P(), &schemes);
      if (e.c % 2) added->SetDefault(true);
      return;
    }
    case 1:
      if (scheme) scheme->Free();
      return;
    case 2:
      if (scheme) schemes.MoveChild(schemes.IndexOf(scheme), static_cast<int>(Index(e.c, static_cast<size_t>(count))));
      return;
    case 3:
      if (scheme) scheme->SetName(kTexts[Index(e.c, std::size(kTexts))]);
      return;
    case 4:
      if (scheme) scheme->SetDefault(e.c % 4 != 3);
      return;
    default:
      if (scheme) P().SetActiveScheme(scheme);
      return;
  }
}

// The grid's sizes (none and negative too), colours, snapping and showing.
void TRun::GridEdit(const TEdit& e) {
  const int32_t v = kEdgeValues[Index(e.b, std::size(kEdgeValues))];
  switch (Index(e.a, 7)) {
    case 0: P().SetGridHorizSize(v); return;
    case 1: P().SetGridVertSize(v); return;
    case 2: P().SetGridColor(static_cast<canvas::TColor>(v)); return;
    case 3: P().SetGridPixColor(static_cast<canvas::TColor>(v)); return;
    case 4: P().SetSnapToGrid(e.b % 2 != 0); return;
    case 5: P().SetSnapStyle(static_cast<uint8_t>(Index(e.b, 4))); return;
    default: P().SetShowGrid(e.b % 2 != 0); return;
  }
}

// The document's width, height and connector gap, ordinary or at the edges.
void TRun::DocumentSize(const TEdit& e) {
  const int32_t v = kEdgeValues[Index(e.b, std::size(kEdgeValues))];
  switch (Index(e.a, 3)) {
    case 0: P().SetDocWidth(v); return;
    case 1: P().SetDocHeight(v); return;
    default: P().SetConnectorsMinGap(v); return;
  }
}

// What the text format must carry: names and lines with quotes, braces and line ends, and a
// text's font style, pitch, charset, Grayed and PreciseJustify.
void TRun::TextFormat(const TEdit& e) {
  TVexaControl* c = Pick(e.a);
  if (!c) return;
  const char* text = kTexts[Index(e.c, std::size(kTexts))];
  auto* t = dynamic_cast<TVexaText*>(c);
  switch (Index(e.b, 8)) {
    case 0:
      c->SetName(text);
      return;
    case 1:
      c->Hint().SetText(std::string(text) + "\r\n" + kTexts[Index(e.d, std::size(kTexts))]);
      return;
    case 2:
      if (t) t->Text().SetText(std::string(text) + "\r\n" + kTexts[Index(e.d, std::size(kTexts))]);
      return;
    case 3:
      if (t) t->Font().SetStyle({e.c % 2 != 0, (e.c / 2) % 2 != 0, (e.c / 4) % 2 != 0, (e.c / 8) % 2 != 0});
      return;
    case 4:
      if (t) t->Font().SetPitch(static_cast<canvas::FontPitch>(Index(e.c, 3)));
      return;
    case 5:
      if (t) t->Font().SetCharset(static_cast<uint8_t>(Index(e.c, 256)));
      return;
    case 6:
      if (t) t->SetGrayed(!t->GetGrayed());
      return;
    default:
      if (t) t->SetPreciseJustify(!t->GetPreciseJustify());
      return;
  }
}

// A point of a path, or a segment, dragged by the control's own operations.
void TRun::PathMove(const TEdit& e) {
  std::vector<TVexaControl*> paths;
  for (TVexaControl* c : Controls()) {
    if (c->GetPointsCount() > 0) paths.push_back(c);
  }
  if (paths.empty()) return;
  TVexaControl& c = *paths[Index(e.a, paths.size())];
  const int count = c.GetPointsCount();
  const int index = static_cast<int>(Index(e.b, static_cast<size_t>(count)));
  const TPoint delta{1000 * (e.c % 13 - 6), 1000 * ((e.c / 13) % 9 - 4)};
  if (Index(e.d, 2) == 0) {
    std::vector<uint8_t> selection(static_cast<size_t>(count), 0);
    selection[static_cast<size_t>(index)] = 1;
    if (e.d % 8 == 4 && count > 1) selection[static_cast<size_t>((index + 1) % count)] = 1;
    c.MovePathPoint(index, delta, (e.d / 2) % 2 != 0, (e.d / 4) % 2 != 0, e.d % 16 < 8 ? &selection : nullptr);
  } else {
    const int last = std::min(index + 1 + static_cast<int>(Index(e.d / 2, 3)), count - 1);
    c.MovePathSegment(index, last, static_cast<double>(Index(e.d / 8, 5)) / 4, delta);
  }
}

// A control given a layer by SetLayer or by its Layer property's name, or a layer that holds
// controls deleted.
void TRun::LayerEdit(const TEdit& e) {
  TVexaLayer* layer = PickLayer(e.c);
  switch (Index(e.b, 3)) {
    case 0:
      if (TVexaControl* c = Pick(e.a)) c->SetLayer(e.d % 5 == 4 ? nullptr : layer);
      return;
    case 1:
      if (TVexaControl* c = Pick(e.a); c && layer) {
        if (TCustomProp* prop = c->Props().PropByName("Layer")) {
          prop->SetDisplayValue(e.d % 5 == 4 ? kTexts[Index(e.d, std::size(kTexts))] : layer->GetName());
        }
      }
      return;
    default:
      if (layer) layer->Free();
      return;
  }
}

// The selection copied in one document and pasted in the other, and the paste copied back.
void TRun::CrossPaste(const TEdit& e) {
  if (TVexaControl* c = Pick(e.a)) {
    if (e.b % 2) P().UnselectAll();
    P().SelectOne(c);
  }
  if (!P().CopyToClipboard()) return;
  if (!Q().PasteFromClipboard(e.c % 2 != 0) || e.d % 2) return;
  if (Q().CopyToClipboard()) P().PasteFromClipboard();
}

// Update brackets inside each other: a control's own, and a parent's around its child's.
void TRun::NestedBracket(const TEdit& e) {
  TVexaControl* c = Pick(e.a);
  if (!c) return;
  TVexaControl* outer = c->GetParent() && !c->GetParent()->IsCustomScheme() && e.d % 2 ? c->GetParent() : c;
  TControlUpdate first(*outer);
  outer->SetLeft(Held(int64_t{outer->GetLeft()} + 1000 * (e.b % 5)));
  {
    TControlUpdate second(*c);
    c->SetWidth(Held(int64_t{c->GetWidth()} + 1000 * (e.c % 7 - 3)));
    {
      TControlUpdate third(*c);
      c->SetTop(Held(int64_t{c->GetTop()} - 1000 * (e.c % 3)));
    }
    if (e.b % 3 == 0) SetThroughList(*c->Props().PropByIndex(static_cast<int>(Index(e.c, static_cast<size_t>(c->Props().Count())))), 0, e.b);
  }
  outer->SetHeight(Held(int64_t{outer->GetHeight()} + 1000 * (e.d % 4)));
}

// A control turned by Rotate, or its points by RotatePoints, about a point of its own.
void TRun::RotateControl(const TEdit& e) {
  TVexaControl* c = Pick(e.a);
  if (!c) return;
  const TRect r = c->GetDocRect();
  TRotateRec rec;
  rec.x = Held(int64_t{r.left} + (int64_t{r.right} - r.left) * Index(e.c, 3) / 2);
  rec.y = Held(int64_t{r.top} + (int64_t{r.bottom} - r.top) * Index(e.c / 3, 3) / 2);
  static constexpr int32_t kAngles[] = {90, 180, 270, -90, 0, 45, 30, 450};
  rec.angle = kAngles[Index(e.b, std::size(kAngles))];
  rec.mirror = (e.b / 8) % 2 != 0;
  if (e.d % 2) {
    c->RotatePoints(rec);
  } else {
    c->Rotate(rec);
  }
}

void TRun::Apply(const TEdit& e) {
  switch (e.kind) {
    case TEditKind::AddControl:
      AddControl(e);
      return;
    case TEditKind::AddLayer: {
      TVexaLayer* layer = P().Layers().NewLayer();
      if (e.a % 2) P().SetActiveLayer(layer);
      return;
    }
    case TEditKind::AddScheme: {
      auto* scheme = TVexaControl::New<TVexaScheme>(&P(), &P().Schemes());
      if (e.a % 2) P().SetActiveScheme(scheme);
      return;
    }
    case TEditKind::Select:
      P().UnselectAll();
      [[fallthrough]];
    case TEditKind::SelectAlso:
      if (TVexaControl* c = Pick(e.a)) P().SelectOne(c);
      return;
    case TEditKind::SelectAll:
      if (TVexaControl* scheme = P().GetActiveScheme()) {
        for (int i = 0; i < scheme->GetCount(); ++i) P().SelectOne(scheme->GetChild(i));
      }
      return;
    case TEditKind::MoveSelection:
      P().MoveSelection(e.a, e.b);
      return;
    case TEditKind::ResizeSelection:
      if (P().SelectedCount() == 0) return;
      P().ResizeSelection(e.b, e.c, true, 1 + static_cast<int>(Index(e.a, 8)), false, e.d % 2 != 0);
      return;
    case TEditKind::RotateSelection: {
      if (P().SelectedCount() == 0) return;
      const TRect r = P().SelectionDocRect();
      TRotateRec rec;
      // In 64 bits: the selection may span more than half of the coordinate range.
      rec.x = Held(int64_t{r.left} + (int64_t{r.right} - r.left) / 2);
      rec.y = Held(int64_t{r.top} + (int64_t{r.bottom} - r.top) / 2);
      rec.angle = 90 * static_cast<int32_t>(Index(e.a, 4));
      rec.mirror = e.b % 2 != 0;
      P().RotateSelection(rec);
      return;
    }
    case TEditKind::DeleteSelection:
      P().DeleteSelected();
      return;
    case TEditKind::GroupSelection:
      P().GroupSelection("TVexaGroup");
      return;
    case TEditKind::UngroupSelection:
      P().UngroupSelection();
      return;
    case TEditKind::Link: {
      auto* connector = PickOf<TVexaConnector>(e.a);
      std::vector<TVexaControl*> targets;
      for (TVexaControl* c : Controls()) {
        if (!c->IsConnector()) targets.push_back(c);
      }
      if (!connector || targets.empty()) return;
      TVexaControl* target = targets[Index(e.c, targets.size())];
      const TRect r = target->GetDocRect();
      // In 64 bits: the control may lie anywhere in the coordinate range.
      const int32_t middleX = Held((int64_t{r.left} + r.right) / 2);
      const int32_t middleY = Held((int64_t{r.top} + r.bottom) / 2);
      const TPoint sides[] = {{r.left, middleY}, {r.right, middleY}, {middleX, r.top}, {middleX, r.bottom}};
      TLinkPointProp& end = e.b % 2 ? connector->LinkB() : connector->LinkA();
      end.SetLinkedControl(target);
      end.SetLinkPoint(sides[Index(e.d, 4)]);
      return;
    }
    case TEditKind::Unlink:
      if (auto* connector = PickOf<TVexaConnector>(e.a)) {
        (e.b % 2 ? connector->LinkB() : connector->LinkA()).SetLinkedControl(nullptr);
      }
      return;
    case TEditKind::CloneSource:
      if (auto* clone = PickOf<TVexaClone>(e.a)) clone->SetSource(Pick(e.b));
      return;
    case TEditKind::SetProperty:
      if (TVexaControl* c = Pick(e.a)) SetProperty(*c, e.b, e.c);
      return;
    case TEditKind::Rename:
      if (TVexaControl* c = Pick(e.a)) c->SetName(kNames[Index(e.b, std::size(kNames))]);
      return;
    case TEditKind::Bracket:
      if (TVexaControl* c = Pick(e.a)) Bracket(*c, e);
      return;
    case TEditKind::Reparent: {
      TVexaControl* c = Pick(e.a);
      std::vector<TVexaControl*> parents;
      for (int i = 0; i < P().Schemes().GetCount(); ++i) parents.push_back(P().Schemes().GetChild(i));
      for (TVexaControl* g : Controls()) {
        if (g->IsGroup()) parents.push_back(g);
      }
      if (!c || parents.empty()) return;
      TVexaControl* parent = parents[Index(e.b, parents.size())];
      if (parent != c && !c->IsAncestorOf(parent)) c->SetParent(parent);
      return;
    }
    case TEditKind::MoveToLayer:
      if (TVexaControl* c = Pick(e.a)) c->SetLayer(PickLayer(e.b));
      return;
    case TEditKind::SetPoints:
      if (auto* curve = PickOf<TVexaCurve>(e.a)) SetPoints(*curve, e.b, e.c);
      return;
    case TEditKind::SetPointType:
      if (auto* curve = PickOf<TVexaCurve>(e.a); curve && curve->GetPointsCount() > 0) {
        curve->SetPointType(static_cast<int>(Index(e.b, static_cast<size_t>(curve->GetPointsCount()))),
                            static_cast<uint8_t>(Index(e.c, 4)));
      }
      return;
    case TEditKind::SetMixedPoints:
      if (auto* curve = PickOf<TVexaCurve>(e.a)) SetMixedPoints(*curve, e);
      return;
    case TEditKind::DeletePoints:
      if (auto* curve = PickOf<TVexaCurve>(e.a)) DeletePoints(*curve, e.b, e.c);
      return;
    case TEditKind::CutPaste:
      switch (Index(e.a, 3)) {
        case 0:
          P().CutToClipboard();
          return;
        case 1:
          if (P().CopyToClipboard()) P().PasteFromClipboard();
          return;
        default:
          if (P().CutToClipboard()) P().PasteFromClipboard();
          return;
      }
    case TEditKind::ActiveLayer:
      P().SetActiveLayer(PickLayer(e.a));
      return;
    case TEditKind::LockLayer:
      LockLayer(e);
      return;
    case TEditKind::MoveToPanel:
      MoveToPanel(e);
      return;
    case TEditKind::ForeignPaste:
      ForeignPaste(e);
      return;
    case TEditKind::DragCopy:
      DragCopy(e);
      return;
    case TEditKind::SwitchPanel:
      switched = !switched;
      return;
    case TEditKind::PropertyList:
      PropertyList(e);
      return;
    case TEditKind::ShapeToCurve:
      ShapeToCurve(e);
      return;
    case TEditKind::NestedGroup:
      NestedGroup(e);
      return;
    case TEditKind::LinkedTarget:
      LinkedTarget(e);
      return;
    case TEditKind::CloneSourceEdit:
      CloneSourceEdit(e);
      return;
    case TEditKind::SchemeEdit:
      SchemeEdit(e);
      return;
    case TEditKind::GridEdit:
      GridEdit(e);
      return;
    case TEditKind::DocumentSize:
      DocumentSize(e);
      return;
    case TEditKind::TextFormat:
      TextFormat(e);
      return;
    case TEditKind::PathMove:
      PathMove(e);
      return;
    case TEditKind::LayerEdit:
      LayerEdit(e);
      return;
    case TEditKind::CrossPaste:
      CrossPaste(e);
      return;
    case TEditKind::NestedBracket:
      NestedBracket(e);
      return;
    case TEditKind::RotateControl:
      RotateControl(e);
      return;
    case TEditKind::OwnFormatPaste:
      OwnFormatPaste(e);
      return;
    case TEditKind::Count:
      return;
  }
}

std::string EditName(const std::vector<TEdit>& edits, size_t i) {
  return "edit " + std::to_string(i) + " (" + kKindNames[static_cast<size_t>(edits[i].kind)] + ")";
}

// The first line where two texts differ, both versions.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected);
  std::istringstream a(actual);
  std::string le;
  std::string la;
  for (int line = 1;; ++line) {
    const bool moreE = static_cast<bool>(std::getline(e, le));
    const bool moreA = static_cast<bool>(std::getline(a, la));
    if (!moreE && !moreA) return "texts differ only in line ends";
    if (!moreE) le = "<end>";
    if (!moreA) la = "<end>";
    if (le != la || !moreE || !moreA) {
      return "line " + std::to_string(line) + ": expected [" + le + "] got [" + la + "]";
    }
  }
}

std::string CheckReload(const std::string& text, const std::string& where) {
  std::string second;
  try {
    second = Reloaded(text);
  } catch (const std::exception& error) {
    return "reload: the text saved after " + where + " does not load: " + error.what();
  }
  if (second == text) return {};
  return "reload: the text saved after " + where + " reads back changed, " + FirstDifference(text, second);
}

// One panel's texts after each step recorded in its history, the history's position then and
// the step's edit.
struct TTrack {
  TVexaPanel& panel;
  const char* name;
  std::vector<std::string> texts;
  std::vector<int> positions;
  std::vector<std::string> steps;

  TTrack(TVexaPanel& p, const char* n) : panel(p), name(n) {
    TVexaPanelHistory& history = panel.PanelHistory();
    history.Clear();
    // Every step of the longest sequence stays undoable.
    history.SetDepth(1000);
    history.SetActive(true);
    texts.push_back(SavedText(panel));
    positions.push_back(history.ActionIndex());
    steps.push_back("the document");
  }

  // The second panel's faults say so; the first one's read as they always did.
  std::string Where(const std::string& where) const {
    return *name ? where + " in the " + name + " panel" : where;
  }

  std::string Step(const std::string& where) {
    TVexaPanelHistory& history = panel.PanelHistory();
    std::string text = SavedText(panel);
    if (std::string broken = CheckReload(text, Where(where)); !broken.empty()) return broken;
    if (history.ActionIndex() == positions.back()) {
      if (text != texts.back()) {
        return "unrecorded: " + Where(where) + " changed the text without a history step, " +
               FirstDifference(texts.back(), text);
      }
      return {};
    }
    if (history.ActionIndex() <= positions.back()) {
      return "unrecorded: " + Where(where) + " took the history back from " + std::to_string(positions.back()) +
             " to " + std::to_string(history.ActionIndex());
    }
    texts.push_back(std::move(text));
    positions.push_back(history.ActionIndex());
    steps.push_back(where);
    return {};
  }

  std::string UndoRedo() {
    TVexaPanelHistory& history = panel.PanelHistory();
    for (size_t k = texts.size() - 1; k-- > 0;) {
      while (history.ActionIndex() > positions[k]) {
        if (!history.Undo()) return "undo: the history refuses to undo " + Where(steps[k + 1]);
      }
      if (const std::string text = SavedText(panel); text != texts[k]) {
        return "undo: undoing " + Where(steps[k + 1]) + " does not give the text before it, " +
               FirstDifference(texts[k], text);
      }
    }
    for (size_t k = 1; k < texts.size(); ++k) {
      while (history.ActionIndex() < positions[k]) {
        if (!history.Redo()) return "redo: the history refuses to redo " + Where(steps[k]);
      }
      if (const std::string text = SavedText(panel); text != texts[k]) {
        return "redo: redoing " + Where(steps[k]) + " does not give the text after it, " +
               FirstDifference(texts[k], text);
      }
    }
    return {};
  }
};

std::string RunChecked(const TEditSequence& sequence) {
  RegisterVexaGraphics();
  TRun run;
  for (const TEdit& e : sequence.document) {
    try {
      run.Apply(e);
    } catch (const std::exception&) {
      // A document part the panel refuses is left out.
    }
  }
  run.panel.UnselectAll();
  run.panel2.UnselectAll();
  run.switched = false;
  TTrack tracks[] = {{run.panel, ""}, {run.panel2, "second"}};
  for (TTrack& track : tracks) {
    if (std::string broken = CheckReload(track.texts[0], track.Where(track.steps[0])); !broken.empty()) return broken;
  }

  for (size_t i = 0; i < sequence.edits.size(); ++i) {
    try {
      run.Apply(sequence.edits[i]);
    } catch (const std::exception&) {
      // A refused edit must leave the document as it was or as one step; checked below.
    }
    const std::string where = EditName(sequence.edits, i);
    for (TTrack& track : tracks) {
      if (std::string broken = track.Step(where); !broken.empty()) return broken;
    }
  }
  // Each panel's history walks back and forth on its own: a move between them is a removal
  // in one and a creation in the other.
  for (TTrack& track : tracks) {
    if (std::string broken = track.UndoRedo(); !broken.empty()) return broken;
  }
  return {};
}

// The kind of fault and the kind of edit that showed it: a shrunk sequence keeps both, so that
// shrinking does not wander off to another fault.
std::string KindOf(const std::string& failure) {
  std::string kind = failure.substr(0, failure.find(':'));
  const size_t open = failure.find('(');
  const size_t close = failure.find(')', open);
  if (open != std::string::npos && close != std::string::npos) kind += " " + failure.substr(open, close - open + 1);
  return kind;
}

// Tries shorter versions of one list, keeping each that still fails the same way.
bool DropParts(TEditSequence& sequence, std::vector<TEdit> TEditSequence::*list, const std::string& kind) {
  bool shrunk = false;
  for (size_t chunk = std::max<size_t>((sequence.*list).size() / 2, 1); chunk >= 1; chunk /= 2) {
    for (size_t i = 0; i < (sequence.*list).size();) {
      TEditSequence candidate = sequence;
      std::vector<TEdit>& edits = candidate.*list;
      edits.erase(edits.begin() + static_cast<ptrdiff_t>(i),
                  edits.begin() + static_cast<ptrdiff_t>(std::min(i + chunk, edits.size())));
      if (const std::string f = RunEditSequence(candidate); !f.empty() && KindOf(f) == kind) {
        sequence = std::move(candidate);
        shrunk = true;
      } else {
        i += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return shrunk;
}

bool ZeroNumbers(TEditSequence& sequence, std::vector<TEdit> TEditSequence::*list, const std::string& kind) {
  bool shrunk = false;
  for (size_t i = 0; i < (sequence.*list).size(); ++i) {
    for (int32_t TEdit::*field : {&TEdit::a, &TEdit::b, &TEdit::c, &TEdit::d}) {
      if ((sequence.*list)[i].*field == 0) continue;
      TEditSequence candidate = sequence;
      (candidate.*list)[i].*field = 0;
      if (const std::string f = RunEditSequence(candidate); !f.empty() && KindOf(f) == kind) {
        sequence = std::move(candidate);
        shrunk = true;
      }
    }
  }
  return shrunk;
}

void FormatList(std::ostringstream& out, const std::vector<TEdit>& edits) {
  out << "{";
  for (size_t i = 0; i < edits.size(); ++i) {
    const TEdit& e = edits[i];
    out << (i ? ",\n       " : "") << "{TEditKind::" << kKindNames[static_cast<size_t>(e.kind)] << ", " << e.a << ", "
        << e.b << ", " << e.c << ", " << e.d << "}";
  }
  out << "}";
}

// Edits across documents and on locked layers: layer locks, moves to the second panel and
// back, pastes from other programs and drag copies.
TEditKind DocumentsEdit(TRandom& rnd) {
  static constexpr TEditKind kKinds[] = {TEditKind::LockLayer, TEditKind::LockLayer, TEditKind::MoveToPanel,
                                         TEditKind::MoveToPanel, TEditKind::ForeignPaste, TEditKind::DragCopy,
                                         TEditKind::OwnFormatPaste};
  return kKinds[rnd.Below(static_cast<int32_t>(std::size(kKinds)))];
}

// The public operations beyond the editor's commands, the property list most often.
TEditKind PublicEdit(TRandom& rnd) {
  static constexpr TEditKind kKinds[] = {
      TEditKind::SwitchPanel,   TEditKind::SwitchPanel,     TEditKind::PropertyList, TEditKind::PropertyList,
      TEditKind::PropertyList,  TEditKind::PropertyList,    TEditKind::ShapeToCurve, TEditKind::NestedGroup,
      TEditKind::LinkedTarget,  TEditKind::CloneSourceEdit, TEditKind::SchemeEdit,   TEditKind::GridEdit,
      TEditKind::DocumentSize,  TEditKind::TextFormat,      TEditKind::PathMove,     TEditKind::PathMove,
      TEditKind::LayerEdit,     TEditKind::CrossPaste,      TEditKind::NestedBracket, TEditKind::RotateControl};
  return kKinds[rnd.Below(static_cast<int32_t>(std::size(kKinds)))];
}

}  // namespace

std::string RunEditSequence(const TEditSequence& sequence) {
  try {
    return RunChecked(sequence);
  } catch (const std::exception& error) {
    return std::string("throws: ") + error.what();
  }
}

TEditSequence RandomEditSequence(uint64_t seed, int length) {
  TRandom rnd{seed};
  TEditSequence s;
  const auto edit = [&](TEditKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    return TEdit{kind, a, b, c, d};
  };
  const auto any = [&] { return static_cast<int32_t>(rnd.Below(1000)); };
  const auto place = [&] { return 1000 * rnd.Between(0, 120); };
  const auto value = [&] { return rnd.Below(16) == 0 ? rnd.Between(8, 9) : rnd.Below(8); };

  if (rnd.Below(2)) s.document.push_back(edit(TEditKind::AddLayer, rnd.Below(2)));
  if (rnd.Below(4) == 0) s.document.push_back(edit(TEditKind::AddScheme, 0));
  const int controls = rnd.Between(5, 14);
  for (int i = 0; i < controls; ++i) {
    // Boxes most often, so that connectors and clones have something to hold on to.
    const int32_t cls = rnd.Below(3) == 0 ? 0 : rnd.Below(kClassCount);
    s.document.push_back(edit(TEditKind::AddControl, cls, place(), place(), any()));
    if (kClasses[cls] == &TVexaConnector::ClassInfo) {
      s.document.push_back(edit(TEditKind::Link, -1, 0, any(), any()));
      s.document.push_back(edit(TEditKind::Link, -1, 1, any(), any()));
    } else if (kClasses[cls] == &TVexaClone::ClassInfo) {
      s.document.push_back(edit(TEditKind::CloneSource, -1, any()));
    }
    if (rnd.Below(5) == 0) {
      s.document.push_back(edit(TEditKind::Select, any()));
      s.document.push_back(edit(TEditKind::SelectAlso, any()));
      s.document.push_back(edit(TEditKind::GroupSelection));
      s.document.push_back(edit(TEditKind::Select, -1));
    }
    if (rnd.Below(6) == 0) s.document.push_back(edit(TEditKind::MoveToLayer, any(), any()));
    // The second panel gets a document of its own, and locked layers come with the document.
    if (rnd.Below(8) == 0) s.document.push_back(edit(TEditKind::SwitchPanel));
    if (rnd.Below(12) == 0) s.document.push_back(edit(TEditKind::LockLayer, any(), any()));
  }

  const int edits = length > 0 ? length : rnd.Between(30, 40);
  for (int i = 0; i < edits; ++i) {
    // The selection changes often, so that the commands work on varied selections.
    static constexpr TEditKind kWeighted[] = {
        TEditKind::Select,        TEditKind::Select,          TEditKind::SelectAlso,      TEditKind::SelectAlso,
        TEditKind::SelectAll,     TEditKind::MoveSelection,   TEditKind::MoveSelection,   TEditKind::ResizeSelection,
        TEditKind::ResizeSelection, TEditKind::RotateSelection, TEditKind::DeleteSelection, TEditKind::GroupSelection,
        TEditKind::GroupSelection, TEditKind::UngroupSelection, TEditKind::Link,          TEditKind::Unlink,
        TEditKind::CloneSource,   TEditKind::SetProperty,     TEditKind::SetProperty,     TEditKind::SetProperty,
        TEditKind::Rename,        TEditKind::Bracket,         TEditKind::Reparent,        TEditKind::MoveToLayer,
        // The points of curves: their types, whole paths of mixed types, deletions.
        TEditKind::SetPointType,  TEditKind::SetPointType,    TEditKind::SetMixedPoints,  TEditKind::DeletePoints,
        TEditKind::SetPoints,     TEditKind::CutPaste,        TEditKind::AddControl,      TEditKind::AddLayer,
        TEditKind::ActiveLayer};
    const int32_t roll = rnd.Below(8);
    const TEditKind kind = roll < 2   ? DocumentsEdit(rnd)
                           : roll < 5 ? PublicEdit(rnd)
                                      : kWeighted[rnd.Below(static_cast<int32_t>(std::size(kWeighted)))];
    switch (kind) {
      case TEditKind::MoveSelection:
        s.edits.push_back(edit(kind, 1000 * rnd.Between(-20, 20), 1000 * rnd.Between(-20, 20)));
        break;
      case TEditKind::ResizeSelection:
        s.edits.push_back(edit(kind, any(), 1000 * rnd.Between(-30, 30), 1000 * rnd.Between(-30, 30), any()));
        break;
      case TEditKind::AddControl:
        s.edits.push_back(edit(kind, rnd.Below(kClassCount), place(), place(), any()));
        break;
      case TEditKind::SetProperty:
        s.edits.push_back(edit(kind, any(), any(), value()));
        break;
      default:
        s.edits.push_back(edit(kind, any(), any(), any(), any()));
        break;
    }
  }
  return s;
}

TEditSequence ShrinkEditSequence(const TEditSequence& failing, const std::string& failure) {
  const std::string kind = KindOf(failure);
  TEditSequence s = failing;
  for (bool shrunk = true; shrunk;) {
    shrunk = DropParts(s, &TEditSequence::edits, kind);
    shrunk = DropParts(s, &TEditSequence::document, kind) || shrunk;
    shrunk = ZeroNumbers(s, &TEditSequence::edits, kind) || shrunk;
    shrunk = ZeroNumbers(s, &TEditSequence::document, kind) || shrunk;
  }
  return s;
}

std::string FormatEditSequence(const TEditSequence& sequence, const std::string& failure) {
  std::ostringstream out;
  out << "// " << failure << "\n"
      << "TEST(PanelEditSequences, Shrunk) {\n"
      << "  const TEditSequence sequence{\n      ";
  FormatList(out, sequence.document);
  out << ",\n      ";
  FormatList(out, sequence.edits);
  out << "};\n"
      << "  EXPECT_EQ(\"\", RunEditSequence(sequence));\n"
      << "}\n";
  return out.str();
}

}  // namespace pv::graphics::test
