/*
 * Queues values to be set on properties later and keeps the map from stored ids to assigned ids.
 * TPropList::ApplyValue adds values through AddDeferred and points the owner list's DeferredIn
 * here, so the list can call Forget when it goes. Apply sets the queued values, newest first. For
 * each one, the owner list is made to resolve through this object, so the value goes straight to
 * the property and is not queued again. While holds are open (held_), Apply does nothing, and
 * EndHold applies or drops the queue when the last hold ends.
 */
#include "props/PropRefList.h"

#include <algorithm>

#include "props/PropList.h"

namespace pv::graphics {

TPropRefList::~TPropRefList() { Clear(); }

void TPropRefList::AddDeferred(TCustomProp& prop, std::string_view name, PropValue value) {
  // Sub-property names are cut to 255 characters.
  if (name.size() > 255) name = name.substr(0, 255);
  deferred_.push_back({&prop, std::string(name), std::move(value)});
  if (TPropList* list = prop.OwnerList()) list->SetDeferredIn(this);
}

bool TPropRefList::AddIdMapping(int32_t storedId, int32_t assignedId) {
  // Zero is refused on either side. An id kept unchanged goes into unchanged_ and not the map. A
  // second mapping for the same stored id returns false and keeps the first.
  if (storedId == 0 || assignedId == 0) return false;
  if (storedId == assignedId) {
    unchanged_.Use(storedId);
    return true;
  }
  return pairs_.emplace(storedId, assignedId).second;
}

int32_t TPropRefList::TranslateId(int32_t storedId) const {
  // After AddIdMapping(5, 9), TranslateId(5) gives 9. An id never mapped gives 0.
  if (unchanged_.Used(storedId)) return storedId;
  const auto it = pairs_.find(storedId);
  return it == pairs_.end() ? 0 : it->second;
}

void TPropRefList::Apply() {
  struct Resolving {
    TPropList* list;
    TPropRefList* previous;
    // Saves the list's current reference list and makes this one current. The previous one is
    // restored only when the outermost scope ends, so nested resolving on the same list keeps this
    // object in place.
    Resolving(TPropList* l, TPropRefList* self) : list(l), previous(l ? l->RefList() : nullptr) {
      if (!list) return;
      list->SetRefList(self);
      ++list->resolving_;
    }
    ~Resolving() {
      if (list && --list->resolving_ == 0) list->SetRefList(previous);
    }
  };
  // While held, the queue is kept whole for EndHold.
  if (held_ > 0) return;
  Release();
  try {
    while (!deferred_.empty()) {
      // Each entry is taken off the queue before its value is set, so a throw never sees it
      // applied twice.
      Deferred entry = std::move(deferred_.back());
      deferred_.pop_back();
      Resolving scope(entry.prop->OwnerList(), this);
      entry.prop->SetPropValue(entry.name, entry.value);
    }
  } catch (...) {
    Clear();
    throw;
  }
  // The id maps are emptied along with the queue, so they last only until the queue is applied.
  Clear();
}

void TPropRefList::EndHold(bool apply) {
  // An EndHold without a matching hold does nothing.
  if (held_ == 0 || --held_ > 0) return;
  if (apply) {
    Apply();
  } else {
    Clear();
  }
}

void TPropRefList::Release() {
  for (const Deferred& d : deferred_) {
    if (TPropList* list = d.prop->OwnerList(); list && list->DeferredIn() == this) list->SetDeferredIn(nullptr);
  }
}

void TPropRefList::Clear() {
  Release();
  deferred_.clear();
  unchanged_.Clear();
  pairs_.clear();
}

void TPropRefList::Forget(const TPropList* list) {
  // Drops the entries whose property belongs to the list, so Apply never writes through its freed
  // properties.
  std::erase_if(deferred_, [list](const Deferred& d) { return d.prop->OwnerList() == list; });
}

void TPropRefList::Forget(const TCustomProp* prop) {
  std::erase_if(deferred_, [prop](const Deferred& d) { return d.prop == prop; });
}

}  // namespace pv::graphics
