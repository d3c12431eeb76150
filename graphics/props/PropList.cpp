/*
 * Keeps a control's properties in name order and passes their change notices on to history, events
 * and a notify link. Each entry pairs a property with its name number from
 * TCustomProp::NameNumber. The entries are either owned in entries_ or, after ShareLayout, held as
 * a pointer to a layout of arena slots and name numbers that every list with the same arrangement
 * shares. Any change other than removing the last property first calls OwnEntries to turn the
 * shared form back into owned entries. The link, the reference list and the list deferred into sit
 * in a separately allocated rare part.
 */
#include "props/PropList.h"

#include <algorithm>
#include <limits>
#include <set>

#include "base/TextHelpers.h"
#include "history/History.h"
#include "props/PropHistory.h"
#include "props/PropRefList.h"

namespace pv::graphics {

void TPropListEvents::PropChanged(TPropList&, TCustomProp&) {}
void TPropListEvents::PropBeforeChanged(TPropList&, TCustomProp&) {}
void TPropListEvents::PropStored(TPropList&, TCustomProp&, std::string_view, bool&) {}
void TPropListEvents::PropReadOnly(TPropList&, TCustomProp&, bool&) {}

namespace {

// The same words serve two checks: exact matches are reserved names, and IsWritableName also
// rejects any name that starts with one.
constexpr std::string_view kKeywords[] = {"document", "clipboard", "library", "object", "property", "end"};

}  // namespace

bool IsReservedPropName(std::string_view name) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

// A name that would not read back as a property line: blanks, "=", or a start that the
// readers take for a keyword (so "EndAngle" is fine and "endpoint" is not).
static bool IsWritableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Bytes up to 32 cover the space and every control character; the quote is rejected as well.
    if (static_cast<unsigned char>(c) <= 32 || c == '=' || c == '\'') return false;
  }
  for (std::string_view keyword : kKeywords) {
    if (name.substr(0, keyword.size()) == keyword) return false;
  }
  return true;
}

TPropList::~TPropList() { Dispose(); }

void TPropList::Dispose() {
  // Partners are told before Clear, while the properties still exist.
  if (rare_ && rare_->link) rare_->link->DestroyNotify();
  Clear();
  if (TPropRefList* deferredIn = DeferredIn()) deferredIn->Forget(this);
  rare_.reset();
  entries_.reset();
}

void TPropList::SetRefList(TPropRefList* refList) {
  // Clearing a list that has no rare part returns without making one.
  if (!refList && !rare_) return;
  Rare().refList = refList;
  TidyRare();
}

void TPropList::SetDeferredIn(TPropRefList* refList) {
  if (!refList && !rare_) return;
  Rare().deferredIn = refList;
  TidyRare();
}

TNotifyLink& TPropList::GetNotifyLink() {
  TRare& rare = Rare();
  if (!rare.link) rare.link = std::make_unique<TNotifyLink>(this);
  return *rare.link;
}

// Returns the first index whose name is not below name. For example, with names A, C and E,
// looking up D gives 2. The search needs the entries sorted, which AddProp keeps by inserting at
// this index.
size_t TPropList::LowerBound(std::string_view name) const {
  size_t low = 0;
  size_t high = Size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (CompareNames(NameAt(middle), name) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

TCustomProp* TPropList::PropByName(std::string_view name) const {
  const size_t i = LowerBound(name);
  if (i < Size() && SameName(NameAt(i), name)) return At(i);
  return nullptr;
}

int TPropList::IndexOfProp(const TCustomProp* prop) const {
  const size_t count = Size();
  for (size_t i = 0; i < count; ++i) {
    if (At(i) == prop) return static_cast<int>(i);
  }
  return -1;
}

std::string_view TPropList::NameOf(const TCustomProp* prop) const {
  // A list holds a few dozen properties: a walk costs less than a name in every property.
  const int i = prop ? IndexOfProp(prop) : -1;
  return i < 0 ? std::string_view() : std::string_view(NameAt(static_cast<size_t>(i)));
}

int TPropList::AddProp(std::unique_ptr<TCustomProp>& prop, std::string_view name) {
  // A property that is null, already listed, or badly named gives -1. On any failure the caller
  // keeps its pointer, since it is moved only on insertion.
  if (!prop || prop->OwnerList() || IsReservedPropName(name) || !IsWritableName(name)) return -1;
  const size_t i = LowerBound(name);
  if (i < Size() && SameName(NameAt(i), name)) return -1;
  // NameNumber may throw, but only before the list has changed.
  const uint16_t number = TCustomProp::NameNumber(name);
  OwnEntries();
  TEntries& entries = Entries();
  prop->Enlist(this);
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), TEntry{std::move(prop), number});
  return static_cast<int>(i);
}

void TPropList::DeleteProp(int index) {
  if (index < 0 || index >= Count()) return;
  std::unique_ptr<TCustomProp> prop;
  // The last shared property can go without owning the entries. The unique_ptr takes it, so it is
  // destroyed after Forget has seen it.
  if (layout_ && static_cast<size_t>(index) + 1 == sharedCount_) {
    // The last one goes (as when the list is cleared): the shared order still holds the rest.
    prop.reset(At(static_cast<size_t>(index)));
    --sharedCount_;
  } else {
    OwnEntries();
    prop = std::move((*entries_)[static_cast<size_t>(index)].prop);
    entries_->erase(entries_->begin() + index);
  }
  if (TPropRefList* deferredIn = DeferredIn()) deferredIn->Forget(prop.get());
}

void TPropList::Clear() {
  while (Count() > 0) DeleteProp(Count() - 1);
}

void TPropList::OwnEntries() {
  if (!layout_) return;
  auto entries = std::make_unique<TEntries>();
  entries->reserve(sharedCount_);
  // Each entry takes back ownership of the property placed at its slot.
  for (size_t i = 0; i < sharedCount_; ++i) entries->push_back(TEntry{std::unique_ptr<TCustomProp>(At(i)), (*layout_)[i].name});
  entries_ = std::move(entries);
  layout_ = nullptr;
  sharedCount_ = 0;
}

void TPropList::ShareLayout() {
  // A shared count must fit in 16 bits.
  if (layout_ || !entries_ || entries_->empty() || entries_->size() > std::numeric_limits<uint16_t>::max()) return;
  // The layouts of every class, for the lifetime of the process (the library runs on one
  // thread): few, and never changed while a list points at one.
  static std::set<std::vector<TLayoutEntry>> layouts;
  static std::vector<TLayoutEntry> places;
  places.clear();
  for (const TEntry& entry : *entries_) {
    const TCustomProp& prop = *entry.prop;
    // A single property outside this list's own block leaves the list owned.
    if (prop.ownerAt_ != TCustomProp::kOwnerAtBlock || TPropArena::OwnerAt(&prop, prop.arenaSlot_) != this) return;
    places.push_back(TLayoutEntry{static_cast<uint16_t>(prop.arenaSlot_), entry.name});
  }
  auto found = layouts.find(places);
  // Lists of the same arrangement point at one set element, and set elements never move.
  if (found == layouts.end()) found = layouts.insert(places).first;
  layout_ = &*found;
  sharedCount_ = static_cast<uint16_t>(entries_->size());
  // The properties are now reached through the layout, so the entries give them up before the
  // reset.
  for (TEntry& entry : *entries_) static_cast<void>(entry.prop.release());
  entries_.reset();
}

bool TPropList::IsReadOnly(const TCustomProp& prop) {
  // Undo and redo may change read-only properties.
  if (historyState_ == THistoryState::Undoing || historyState_ == THistoryState::Redoing) return false;
  bool readOnly = prop.HasFlag(pfReadOnly);
  // Events are asked only when the flag is clear, so they can add read-only but never lift it.
  if (!readOnly && events_) events_->PropReadOnly(*this, const_cast<TCustomProp&>(prop), readOnly);
  return readOnly;
}

bool TPropList::IsPropStored(TCustomProp& prop, std::string_view subName) {
  // Without a control, a sub-property follows its own stored rule.
  bool stored = subName.empty() || prop.IsPublishedStored(subName);
  if (events_) events_->PropStored(*this, prop, subName, stored);
  return stored;
}

bool TPropList::AddIdMapping(int32_t storedId, int32_t assignedId) {
  TPropRefList* refList = RefList();
  return refList && refList->AddIdMapping(storedId, assignedId);
}

void TPropList::PropBeforeChange(TCustomProp& prop) {
  // The step is recorded before the store, so it can still see the old value.
  if (history_ && !prop.NotRecorded()) history_->RecordStep(TPropHistoryAction::ClassInfo, &prop);
  if (events_) events_->PropBeforeChanged(*this, prop);
  if (rare_ && rare_->link) rare_->link->PropNotify(&prop, true);
}

void TPropList::PropChanged(TCustomProp& prop) {
  if (events_) events_->PropChanged(*this, prop);
  if (rare_ && rare_->link) rare_->link->PropNotify(&prop, false);
}

}  // namespace pv::graphics
