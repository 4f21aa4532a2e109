/*
 * Keeps preferences in a map from key to either plain text or a list of entries, and joins a list
 * into text when it is read with Get. Writing calls first raise the key's revision through
 * Changed, then replace or edit the value, all under one lock. Entries in a list are unique by id,
 * and writing one again moves it to the end. Reading a missing key is not an error but gives an
 * empty result.
 */
#include "platform/MemoryPreferenceStore.h"

#include <algorithm>

namespace doodle::platform {

Result<std::optional<std::string>> MemoryPreferenceStore::Get(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::optional<std::string>{};
  if (const auto* list = std::get_if<List>(&it->second))
    return std::optional<std::string>{JoinList(list->prefix, list->entries, list->suffix)};
  return std::optional<std::string>{std::get<std::string>(it->second)};
}

Status MemoryPreferenceStore::Set(std::string_view key, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Replaces whatever the key held, so a list becomes plain text and HoldsList turns false.
  Changed(key);
  values_.insert_or_assign(std::string(key), std::string(text));
  return {};
}

Status MemoryPreferenceStore::Remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Counts as a change even if the key is absent. The counter outlives the value, so a key that is
  // removed and set again never returns to an earlier revision.
  Changed(key);
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  return {};
}

Result<std::vector<std::string>> MemoryPreferenceStore::Keys() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  // The map is ordered, so keys come out sorted.
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

uint64_t MemoryPreferenceStore::Revision(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = revisions_.find(key);
  // 0 means that the key was never written or removed through this store.
  return it == revisions_.end() ? 0 : it->second;
}

// The caller must hold mutex_. A new counter starts at 0 and is raised at once, so the first
// change gives revision 1.
void MemoryPreferenceStore::Changed(std::string_view key) {
  auto it = revisions_.find(key);
  if (it == revisions_.end()) it = revisions_.emplace(std::string(key), 0).first;
  ++it->second;
}

// The caller must hold mutex_ for as long as it uses the reference. A missing key or plain text is
// replaced by an empty list; a list already there keeps its own prefix and suffix, and shape is
// ignored.
MemoryPreferenceStore::List& MemoryPreferenceStore::ListOf(std::string_view key, ListShape shape) {
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<List>(it->second))
    it = values_.insert_or_assign(std::string(key), List{std::string(shape.prefix), std::string(shape.suffix), {}})
             .first;
  return std::get<List>(it->second);
}

Result<bool> MemoryPreferenceStore::HoldsList(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<List>(it->second);
}

Result<std::optional<std::vector<ListEntry>>> MemoryPreferenceStore::GetList(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<List>(it->second)) return std::optional<std::vector<ListEntry>>{};
  return std::optional<std::vector<ListEntry>>{std::get<List>(it->second).entries};
}

Status MemoryPreferenceStore::SetList(std::string_view key, ListShape shape, const std::vector<ListEntry>& entries) {
  std::lock_guard lock(mutex_);
  Changed(key);
  List list{std::string(shape.prefix), std::string(shape.suffix), {}};
  for (const ListEntry& entry : entries) {
    // Drops an earlier entry with the same id, so the last one wins and takes the later place: ids
    // a, b, a end up as b, a.
    std::erase_if(list.entries, [&](const ListEntry& e) { return e.id == entry.id; });
    list.entries.push_back(entry);
  }
  values_.insert_or_assign(std::string(key), std::move(list));
  return {};
}

Status MemoryPreferenceStore::SetListEntry(std::string_view key, ListShape shape, const ListEntry& entry) {
  std::lock_guard lock(mutex_);
  Changed(key);
  auto& entries = ListOf(key, shape).entries;
  std::erase_if(entries, [&](const ListEntry& e) { return e.id == entry.id; });
  entries.push_back(entry);
  return {};
}

Status MemoryPreferenceStore::SetListEntries(const std::vector<ListWrite>& writes) {
  // Takes no lock here, because SetListEntry locks mutex_ itself and std::mutex cannot be locked
  // twice by one thread. Writes apply in order, and a failure would leave the earlier ones in
  // place.
  for (const ListWrite& write : writes)
    if (Status s = SetListEntry(write.key, write.shape, write.entry); !s) return s;
  return {};
}

Status MemoryPreferenceStore::RemoveListEntry(std::string_view key, ListShape shape, std::string_view id) {
  std::lock_guard lock(mutex_);
  Changed(key);
  // An unknown id removes nothing, but the key still ends up holding a list, if need be a new
  // empty one.
  std::erase_if(ListOf(key, shape).entries, [&](const ListEntry& e) { return e.id == id; });
  return {};
}

Result<size_t> MemoryPreferenceStore::ListSize(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<List>(it->second)) return size_t{0};
  return std::get<List>(it->second).entries.size();
}

Result<std::optional<ListEntry>> MemoryPreferenceStore::ListEntryAt(std::string_view key, size_t index) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<List>(it->second)) return std::optional<ListEntry>{};
  const auto& entries = std::get<List>(it->second).entries;
  // An index past the end gives an empty result, so a caller can step through until nothing comes
  // back.
  if (index >= entries.size()) return std::optional<ListEntry>{};
  return std::optional<ListEntry>{entries[index]};
}

}  // namespace doodle::platform
