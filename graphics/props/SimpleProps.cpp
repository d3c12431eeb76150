/*
 * Handles the values of simple property kinds: enums, booleans, signed and unsigned integers,
 * strings, string lists and data. In every GetPropValue and SetPropValue, a named sub-property
 * goes to TCustomProp, and the empty name stands for the property's own value. Setters return
 * early on an equal value or a read-only property, and otherwise bracket the change with
 * DoBeforeChanged and DoChanged, which route to the owning list. State that few properties use,
 * such as external integers and value getters, lives in static maps keyed by the property's
 * address. A Hooked flag tells when to look there. String texts are interned with a count of their
 * holders.
 */
#include "props/SimpleProps.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "base/TextHelpers.h"
#include "winmath/WinMath.h"

namespace pv::graphics {

// The whole trimmed text must parse as a finite double. Empty text, trailing characters, overflow,
// infinity and NaN all throw EConvertError. The number is scaled to thousandths and rounded half
// to even, so "1.25" gives 1250 and "-3" gives -3000.
int64_t ParseThousandths(const std::string& text, int64_t low, int64_t high) {
  const std::string trimmed(TrimBlanks(text));
  char* end = nullptr;
  errno = 0;
  const double number = trimmed.empty() ? 0.0 : std::strtod(trimmed.c_str(), &end);
  if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(number)) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  const double scaled = winmath::RoundHalfEvenValue(number * 1000.0);
  // The range is checked on the scaled value, in thousandths, before conversion, so the cast below
  // cannot overflow.
  if (scaled < static_cast<double>(low) || scaled > static_cast<double>(high)) {
    throw EConvertError("'" + text + "' is out of range");
  }
  return static_cast<int64_t>(scaled);
}

std::string FormatThousandths(int64_t value) {
  char buffer[40];
  // Always three decimals: 1250 prints as "1.250" and -5 as "-0.005".
  std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value) / 1000.0);
  return buffer;
}

// --- TEnumProp

TEnumProp::~TEnumProp() {
  // The names are owned only once AddName has made a private copy. Until then they are a shared
  // list that is not freed here.
  if (ownsNames_) delete names_;
}

const std::vector<std::string>& TEnumProp::Names() const {
  static const std::vector<std::string> none;
  return names_ ? *names_ : none;
}

void TEnumProp::AddName(const std::string& name) {
  // Copy on first write: the shared names are copied before anything is added, so other properties
  // using the same list are not changed.
  if (!ownsNames_) {
    names_ = new std::vector<std::string>(Names());
    ownsNames_ = true;
  }
  const_cast<std::vector<std::string>*>(names_)->push_back(name);
}

void TCustomEnumProp::SetEnumIndex(uint8_t index) { ChangeValue(index_, index); }

std::string TCustomEnumProp::GetDisplayValue() const {
  const auto& names = Names();
  // An index with no name shows as empty text.
  return index_ < names.size() ? names[index_] : std::string();
}

PropValue TCustomEnumProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  return PropValue::String(GetDisplayValue());
}

void TCustomEnumProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  const std::string text = value.ToString();
  const auto& names = Names();
  // The first name that SameName matches is chosen. Only the first 256 names are looked at, since
  // the index is a uint8_t. Text matching no name leaves the index as it was.
  for (size_t i = 0; i < names.size() && i < 256; ++i) {
    if (SameName(names[i], text)) {
      SetEnumIndex(static_cast<uint8_t>(i));
      return;
    }
  }
}

void TCustomEnumProp::GetEnumList(std::vector<std::string>& names) const { names = Names(); }

const std::vector<std::string>& TBoolProp::Names() const {
  static const std::vector<std::string> names{"False", "True"};
  return names;
}

// --- TIntProp

// The library runs on one thread.
std::unordered_map<const TIntProp*, int32_t*>& TIntProp::AllExternals() {
  static std::unordered_map<const TIntProp*, int32_t*> externals;
  return externals;
}

std::unordered_map<const TIntProp*, std::function<int32_t()>>& TIntProp::AllGetters() {
  static std::unordered_map<const TIntProp*, std::function<int32_t()>> getters;
  return getters;
}

TIntProp::~TIntProp() {
  // The Hooked flag spares the map lookups for properties that were never given an external value
  // or a getter.
  if (!Hooked()) return;
  AllExternals().erase(this);
  AllGetters().erase(this);
}

int32_t* TIntProp::External() const {
  // A marked property is a TMirrorIntProp and keeps its external pointer in a member, not in the
  // map.
  if (Marked()) return static_cast<const TMirrorIntProp*>(this)->external_;
  if (!Hooked()) return nullptr;
  const auto& externals = AllExternals();
  const auto found = externals.find(this);
  return found != externals.end() ? found->second : nullptr;
}

void TIntProp::SetExternal(int32_t* external) {
  if (Marked()) {
    static_cast<TMirrorIntProp*>(this)->external_ = external;
    return;
  }
  // Setting a null external still hooks the property. External() then finds null and falls back to
  // value_.
  SetHooked(true);
  AllExternals()[this] = external;
}

void TIntProp::SetOnGetValue(std::function<int32_t()> onGetValue) {
  SetHooked(true);
  AllGetters()[this] = std::move(onGetValue);
}

int32_t TIntProp::GetValue() const {
  // A getter takes precedence over an external value, and an external value over value_.
  if (Hooked()) {
    const auto& getters = AllGetters();
    if (const auto found = getters.find(this); found != getters.end() && found->second) return found->second();
  }
  if (int32_t* external = External()) return *external;
  return value_;
}

void TIntProp::SetValue(int32_t value) {
  int32_t* external = External();
  // Equality is checked against the external value when there is one, because that is what
  // GetValue reports.
  const int32_t current = external ? *external : value_;
  if (value == current || IsReadOnly()) return;
  DoBeforeChanged();
  if (external) *external = value;
  // value_ is written as well, so it still holds the value if the external pointer goes away.
  value_ = value;
  DoChanged();
}

std::string TIntProp::GetDisplayValue() const {
  return HasFlag(pfThousandths) ? FormatThousandths(GetValue()) : std::to_string(GetValue());
}

void TIntProp::SetDisplayValue(const std::string& text) {
  if (!HasFlag(pfThousandths)) return TCustomProp::SetDisplayValue(text);
  // The parsed thousandths must fit in int32_t. For example, "2.5" sets 2500.
  SetValue(static_cast<int32_t>(ParseThousandths(text, INT32_MIN, INT32_MAX)));
}

PropValue TIntProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  return PropValue::Integer(GetValue());
}

void TIntProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  SetValue(value.ToInteger());
}

// --- TLongWordProp

void TLongWordProp::SetValue(uint32_t value) { ChangeValue(value_, value); }

std::string TLongWordProp::GetDisplayValue() const {
  return HasFlag(pfThousandths) ? FormatThousandths(value_) : std::to_string(value_);
}

void TLongWordProp::SetDisplayValue(const std::string& text) {
  if (!HasFlag(pfThousandths)) return TCustomProp::SetDisplayValue(text);
  // Only 0 through UINT32_MAX thousandths are accepted, so negative text throws.
  SetValue(static_cast<uint32_t>(ParseThousandths(text, 0, UINT32_MAX)));
}

PropValue TLongWordProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  return PropValue::LongWord(value_);
}

void TLongWordProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  SetValue(value.ToLongWord());
}

// --- TStrProp

namespace {

// Every text that a string property holds, with the number of its holders (the library runs
// on one thread). Never destroyed: properties of static objects may outlive any static here.
std::unordered_map<std::string, uint32_t>& SharedTexts() {
  static auto* texts = new std::unordered_map<std::string, uint32_t>();
  return *texts;
}

}  // namespace

const TStrProp::TSharedText* TStrProp::Share(const std::string& text) {
  // Empty text is held as a null pointer and counted nowhere.
  if (text.empty()) return nullptr;
  auto& texts = SharedTexts();
  auto found = texts.find(text);
  if (found == texts.end()) found = texts.emplace(text, 0).first;
  ++found->second;
  // The returned pointer is to the map's element, whose key is the text. Elements of an
  // unordered_map stay in place across rehashing until they are erased.
  return &*found;
}

void TStrProp::Unshare(const TSharedText* text) {
  if (!text) return;
  auto& texts = SharedTexts();
  const auto found = texts.find(text->first);
  // The text leaves the map when its last holder lets it go.
  if (--found->second == 0) texts.erase(found);
}

std::unordered_map<const TStrProp*, std::function<std::string()>>& TStrProp::AllGetters() {
  static std::unordered_map<const TStrProp*, std::function<std::string()>> getters;
  return getters;
}

TStrProp::~TStrProp() {
  Unshare(text_);
  if (Hooked()) AllGetters().erase(this);
}

const std::string& TStrProp::StoredText() const {
  static const std::string empty;
  return text_ ? text_->first : empty;
}

void TStrProp::SetOnGetValue(std::function<std::string()> onGetValue) {
  if (onGetValue) {
    AllGetters()[this] = std::move(onGetValue);
    SetHooked(true);
  } else if (Hooked()) {
    AllGetters().erase(this);
    SetHooked(false);
  }
}

// SetOnGetValue keeps Hooked in step with the map entry, so the lookup finds an entry whenever
// Hooked is set.
std::string TStrProp::GetValue() const { return Hooked() ? AllGetters().find(this)->second() : StoredText(); }

void TStrProp::SetValue(const std::string& text) {
  // The comparison uses the stored text, not a getter's result.
  if (StoredText() == text || IsReadOnly()) return;
  DoBeforeChanged();
  // Shared before the old text is let go: text may be that very text.
  const TSharedText* shared = Share(text);
  Unshare(text_);
  text_ = shared;
  DoChanged();
}

PropValue TCustomStrProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  return PropValue::String(GetValue());
}

void TCustomStrProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  SetValue(value.ToString());
}

// --- TStrListProp

const std::vector<std::string>& TStrListProp::Lines() const {
  static const std::vector<std::string> none;
  return lines_ ? *lines_ : none;
}

std::string TStrListProp::GetText() const { return PropValue::StringArray(Lines()).ToString(); }

void TStrListProp::SetText(const std::string& text) {
  if (IsReadOnly()) return;
  DoBeforeChanged();
  std::vector<std::string> lines;
  size_t start = 0;
  // Lines break at CR, LF, CRLF or LFCR. A pair counts as one break only when its two characters
  // differ. For example, "a\r\nb\n" gives ["a","b"], "a\n\nb" gives ["a","","b"], and a trailing
  // break adds no empty line.
  while (start < text.size()) {
    size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop;
    if (start < text.size()) {
      const char first = text[start++];
      if (start < text.size() && (text[start] == '\r' || text[start] == '\n') && text[start] != first) ++start;
    }
  }
  SetLines(std::move(lines));
  DoChanged();
}

PropValue TStrListProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  // An empty list gives an Empty value, and SaveProp writes nothing for an Empty value.
  if (GetCount() == 0) return {};
  return PropValue::StringArray(*lines_);
}

void TStrListProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  // An Empty value clears the list. Values of any kind other than a string array are ignored.
  if (value.IsEmpty()) return SetText({});
  if (value.GetKind() != PropValue::Kind::StringArray || IsReadOnly()) return;
  DoBeforeChanged();
  SetLines(value.AsStringArray());
  DoChanged();
}

// --- TDataProp

PropValue TCustomDataProp::GetPropValue(std::string_view name) const {
  if (!name.empty()) return TCustomProp::GetPropValue(name);
  // The data value is passed through unchanged in both directions.
  return GetData();
}

void TCustomDataProp::SetPropValue(std::string_view name, const PropValue& value) {
  if (!name.empty()) return TCustomProp::SetPropValue(name, value);
  SetData(value);
}

}  // namespace pv::graphics
