// The property lines and "property" blocks of a property list in the document text format.

#include "base/TextHelpers.h"
#include "props/PropList.h"
#include "props/PropRefList.h"
#include "props/TextFormat.h"

namespace pv::graphics {

namespace {

// Sub-properties of obj at indent; top: obj is the list's own property (the list's stored
// test applies), else a nested object (its own stored rules apply).
void AppendSubProperties(std::string& out, TPropList& list, TCustomProp& obj, std::string_view indent, bool top,
                         bool saveAll) {
  // Whether a sub-property is written is decided in one of two ways. At the top, saveAll forces
  // it, or else the list's stored test with the sub-property's name decides. For a nested object,
  // only the object's own PublishedStored counts.
  const int count = obj.PublishedCount();
  for (int i = 0; i < count; ++i) {
    const TPublishedInfo info = obj.PublishedInfo(i);
    const bool stored = top ? (saveAll || list.IsPropStored(obj, info.name)) : obj.PublishedStored(i);
    if (!stored) continue;
    if (info.kind == TPropKind::SubProperties) {
      TCustomProp* nested = obj.PublishedObject(i);
      if (!nested) continue;
      // A nested object gets its own "property ... end" block, indented two more spaces. It is
      // written only when the block would hold at least one line.
      const std::string inner = std::string(indent) + "  ";
      std::string body;
      AppendSubProperties(body, list, *nested, inner, false, false);
      if (body.empty()) continue;
      out.append(indent).append("property ").append(info.name).append("\r\n");
      out.append(body);
      out.append(indent).append("end\r\n");
      continue;
    }
    AppendValueLines(out, indent, info.name, obj.GetPublished(i), static_cast<int>(info.kind));
  }
}

// Sets the flag for its lifetime and then puts back the earlier value, not false, so a nested
// scope leaves an outer one still reading.
struct ReadingScope {
  explicit ReadingScope(bool& flag) : flag_(flag), previous_(flag) { flag = true; }
  ~ReadingScope() { flag_ = previous_; }
  bool& flag_;
  bool previous_;
};

}  // namespace

void TPropList::SaveToFiler(TVexaFiler& filer, std::string_view indent, bool saveAll) {
  for (size_t i = 0; i < Size(); ++i) {
    TCustomProp& prop = *At(i);
    // Unless saveAll is set, a property is left out when it is flagged pfNotStored or when the
    // events answer that it is not stored.
    if (!saveAll && (prop.HasFlag(pfNotStored) || !IsPropStored(prop, {}))) continue;
    SaveProp(filer, prop, NameAt(i), indent, saveAll);
  }
}

void TPropList::SaveProp(TVexaFiler& filer, TCustomProp& prop, std::string_view name, std::string_view indent,
                         bool saveAll) {
  std::string out;
  const TPropKind kind = prop.GetPropType({});
  // An object property becomes a "property name" block holding its sub-properties. When none of
  // them is stored, nothing at all is written.
  if (kind == TPropKind::SubProperties) {
    std::string body;
    AppendSubProperties(body, *this, prop, std::string(indent) + "  ", true, saveAll);
    if (body.empty()) return;
    out.append(indent).append("property ").append(name).append("\r\n");
    out.append(body);
    out.append(indent).append("end\r\n");
  } else {
    AppendValueLines(out, indent, name, prop.GetPropValue({}), static_cast<int>(kind));
  }
  // Each property reaches the filer in a single buffer: its line, or its whole block.
  filer.SaveBuffer(out.data(), out.size());
}

bool TPropList::LoadProp(TVexaFiler& filer, std::string_view line) {
  if (line.empty()) return false;
  // A line opening with the keyword "property" starts a block, and anything else is a "name =
  // value" line.
  if (StartsWithKeyword(line, "property")) return LoadPropBlock(filer, line);
  return LoadPropLine(filer, line);
}

void TPropList::ApplyValue(TCustomProp& prop, std::string_view subName, const PropValue& value) {
  // A reference property of this list, read while a reference list is set and nothing is being
  // resolved, is queued there and set later by TPropRefList::Apply. During Apply, resolving_ is
  // above zero, so the same call goes straight through.
  if (prop.OwnerList() == this && prop.HasFlag(pfReference) && RefList() && !IsResolving()) {
    RefList()->AddDeferred(prop, subName, value);
    return;
  }
  ReadingScope reading(reading_);
  prop.SetPropValue(subName, value);
}

bool TPropList::LoadPropLine(TVexaFiler& filer, std::string_view line) {
  std::string_view name, text;
  if (!SplitPropLine(line, name, text)) return false;
  TCustomProp* prop = PropByName(name);
  // An unknown name drops the line; further lines of its value drop as lines of their own.
  if (!prop) return false;
  ApplyValue(*prop, {}, ReadValue(filer, text));
  return true;
}

bool TPropList::LoadPropBlock(TVexaFiler& filer, std::string_view line) {
  // The property's name is whatever follows the first blank, trimmed. A bare "property" gives no
  // name, and its block is skipped.
  const size_t blank = line.find(' ');
  const std::string_view name = blank == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(blank + 1));
  TCustomProp* prop = name.empty() ? nullptr : PropByName(name);
  if (!prop) {
    filer.SkipBlock();
    return false;
  }
  LoadSubProperties(filer, *prop);
  return true;
}

void TPropList::LoadSubProperties(TVexaFiler& filer, TCustomProp& obj) {
  // Only sub-values of the list's own property pass through ApplyValue and may be deferred.
  // Sub-values of nested objects are set at once.
  const bool top = obj.OwnerList() == this;
  std::string line;
  while (filer.ReadLine(line)) {
    // The block ends at its end line or at the end of the input.
    if (IsBlockEnd(line)) break;
    if (StartsWithKeyword(line, "property")) {
      const size_t blank = line.find(' ');
      // A nested block whose name is missing, unknown, or not an object is skipped whole.
      const std::string_view sub = blank == std::string::npos ? std::string_view() : TrimBlanks(std::string_view(line).substr(blank + 1));
      const int index = sub.empty() ? -1 : obj.IndexOfPublished(sub);
      TCustomProp* nested = index < 0 ? nullptr : obj.PublishedObject(index);
      if (nested) {
        LoadSubProperties(filer, *nested);
      } else {
        filer.SkipBlock();
      }
      continue;
    }
    std::string_view sub, text;
    // A line that does not split as a property line is passed over without error.
    if (!SplitPropLine(line, sub, text)) continue;
    // The name is copied out of the line buffer before the value is read.
    const std::string subName(sub);
    PropValue value = ReadValue(filer, text);
    if (top) {
      ApplyValue(obj, subName, value);
    } else {
      ReadingScope reading(reading_);
      obj.SetPropValue(subName, value);
    }
  }
}

}  // namespace pv::graphics
