#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/Result.h"
#include "platform/Json.h"
#include "platform/PreferenceStore.h"
#include "store/DocumentStore.h"
#include "store/JsonFields.h"

namespace doodle::store {

// One of the repository's list documents, parsed once and kept in memory. The game holds the
// data-folder lock, so nothing else writes behind its back. On a store that keeps lists each change
// writes one entry; a document still stored whole is turned into a list in one transaction.
//
// Traits supply: Value, key, shape, Id(value), Write(value, writer), ReadOne(json) → Result<Value>,
// and ReadDocument(json root, issues) → Result<std::vector<Value>> for a whole stored document;
// optionally Copy(value) → Value for Load's copies.
template <class Traits>
class StoredList {
 public:
  using Value = typename Traits::Value;

  const std::vector<Value>& values() const { return values_; }
  // Loaded, and nothing has written the key since.
  bool Fresh(platform::PreferenceStore& store) const { return loaded_ && store.Revision(Traits::key) == revision_; }

  // Index of the first value with the id, or npos.
  size_t Find(std::string_view id) const {
    // Most lookups are of new ids: the count answers those without a scan.
    if (!MayHold(id)) return npos;
    for (size_t i = 0; i < values_.size(); ++i)
      if (Traits::Id(values_[i]) == id) return i;
    return npos;
  }

  // With `copies`, a list read row by row also gets Traits::Copy of each value, made while the
  // value is still in the processor's cache; any other read leaves it empty.
  Status Load(platform::PreferenceStore& store, DocumentStore& docs, std::vector<Value>* copies = nullptr) {
    // A write that did not come through here (a repair, a test) makes the copy stale.
    if (Fresh(store)) return {};
    loaded_ = isList_ = false;
    SetValues({});
    Status s = ReadStored(store, docs, copies);
    if (!s && copies) copies->clear();
    if (!s) return s;
    loaded_ = true;
    revision_ = store.Revision(Traits::key);
    return {};
  }

  // Replaces the value with the same id, or adds it, as the last one.
  Status Put(platform::PreferenceStore& store, Value value) {
    const std::string id(Traits::Id(value));
    std::vector<Value> next;
    if (!isList_ || !store.KeepsLists()) {
      next = values_;
      EraseId(next, id);
      next.push_back(value);
      if (Status s = WriteWhole(store, next); !s) return s;
      SetValues(std::move(next));
      revision_ = store.Revision(Traits::key);
      return {};
    }
    if (Status s = store.SetListEntry(Traits::key, Shape(), {id, Text(value)}); !s) return s;
    EraseValue(id);
    AppendValue(std::move(value));
    revision_ = store.Revision(Traits::key);
    return {};
  }

  // Read the store again on the next Load.
  void Forget() { loaded_ = false; }

  // Put in two steps, for writing entries of several lists in one transaction: when CanWriteEntry,
  // store EntryWrite(value) with the others, and Adopt the value once the transaction landed (or was
  // handed to the store's writer). A key that holds nothing yet becomes a list by its first entry.
  bool CanWriteEntry(platform::PreferenceStore& store) const {
    return store.KeepsLists() && (isList_ || (loaded_ && values_.empty()));
  }
  platform::ListWrite EntryWrite(const Value& value) const {
    return {Traits::key, Shape(), {std::string(Traits::Id(value)), Text(value)}};
  }
  void Adopt(platform::PreferenceStore& store, Value value) {
    isList_ = true;
    EraseValue(Traits::Id(value));
    AppendValue(std::move(value));
    revision_ = store.Revision(Traits::key);
  }

  // Removes the first value with the id; the document is written even when nothing changed.
  Status Remove(platform::PreferenceStore& store, std::string_view id) {
    if (!isList_ || !store.KeepsLists()) {
      std::vector<Value> next = values_;
      EraseId(next, id);
      if (Status s = WriteWhole(store, next); !s) return s;
      SetValues(std::move(next));
      revision_ = store.Revision(Traits::key);
      return {};
    }
    if (Status s = store.RemoveListEntry(Traits::key, Shape(), id); !s) return s;
    EraseValue(id);
    revision_ = store.Revision(Traits::key);
    return {};
  }

  static constexpr size_t npos = static_cast<size_t>(-1);

  static platform::ListShape Shape() { return {Traits::prefix, Traits::suffix}; }
  static std::string Text(const Value& value) {
    platform::JsonWriter w;
    Traits::Write(value, w);
    return w.Take();
  }
  static std::vector<platform::ListEntry> Entries(const std::vector<Value>& values) {
    std::vector<platform::ListEntry> entries;
    entries.reserve(values.size());
    for (const Value& v : values) entries.push_back({std::string(Traits::Id(v)), Text(v)});
    return entries;
  }

 private:
  Status ReadStored(platform::PreferenceStore& store, DocumentStore& docs, std::vector<Value>* copies) {
    if (!store.KeepsLists()) return LoadDocument(store, docs);
    auto holdsList = store.HoldsList(Traits::key);
    if (!holdsList) return holdsList.error();
    if (!*holdsList) return LoadDocument(store, docs);
    // Each row parsed where it is first copied to, no document of the whole list; only a damaged
    // row sends the read the slow way below, which keeps it aside.
    std::vector<Value> read;
    if (auto size = store.ListSize(Traits::key)) read.reserve(*size);
    if (copies) copies->reserve(read.capacity());
    bool clean = true;
    platform::JsonReader reader;
    std::string scratch;
    Status visited = store.VisitList(Traits::key, [&](std::string_view, std::string_view text) {
      auto value = ReadText(reader, scratch, text);
      if (!value) {
        clean = false;
        return false;
      }
      if constexpr (requires { Traits::Copy(*value); })
        if (copies) copies->push_back(Traits::Copy(*value));
      read.push_back(std::move(*value));
      return true;
    });
    if (!visited) return visited;
    if (clean) {
      SetValues(std::move(read));
      isList_ = true;
      return {};
    }
    if (copies) copies->clear();
    auto list = store.GetList(Traits::key);
    if (!list) return list.error();
    if (!*list) return LoadDocument(store, docs);
    return LoadEntries(store, docs, **list);
  }

  static void EraseId(std::vector<Value>& values, std::string_view id) {
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return Traits::Id(v) == id; });
    if (it != values.end()) values.erase(it);
  }

  Status WriteWhole(platform::PreferenceStore& store, const std::vector<Value>& values) {
    auto entries = Entries(values);
    if (store.KeepsLists()) {
      if (Status s = store.SetList(Traits::key, Shape(), entries); !s) return s;
      isList_ = true;
      return {};
    }
    return store.Set(Traits::key, platform::JoinList(Traits::prefix, entries, Traits::suffix));
  }

  Status LoadEntries(platform::PreferenceStore& store, DocumentStore& docs, std::vector<platform::ListEntry>& entries) {
    ReadIssues issues;
    std::vector<Value> values;
    values.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      auto one = ReadEntry(std::move(entries[i].text));
      if (one)
        values.push_back(std::move(*one));
      else
        issues.push_back(Quoted(Traits::member) + "[" + std::to_string(i) + "] skipped: " + one.message());
    }
    if (!issues.empty()) {
      // The damaged text goes aside whole, then the readable entries become the list again.
      for (const auto& issue : issues) engine::Log::Warning("store: \"" + std::string(Traits::key) + "\": " + issue);
      const std::string reason = std::to_string(issues.size()) + (issues.size() == 1 ? " bad entry" : " bad entries");
      auto good = Entries(values);
      const std::string repaired = platform::JoinList(Traits::prefix, good, Traits::suffix);
      if (Status s = docs.KeepAsideStored(Traits::key, reason, &repaired); !s) return s;
      if (Status s = store.SetList(Traits::key, Shape(), good); !s) return s;
    }
    SetValues(std::move(values));
    isList_ = true;
    return {};
  }

  // One stored row; `scratch` is kept from row to row unless the traits keep the text.
  static Result<Value> ReadText(platform::JsonReader& reader, std::string& scratch, std::string_view text) {
    if constexpr (requires { Traits::ReadText(reader, text); }) {
      return Traits::ReadText(reader, text);
    } else {
      scratch.reserve(text.size() + platform::JsonDocument::kParsePadding);
      scratch.assign(text);
      auto root = reader.ParseInPlace(scratch);
      if (!root) return root.error();
      return Traits::ReadOne(*root);
    }
  }

  static Result<Value> ReadEntry(std::string text) {
    text.reserve(text.size() + platform::JsonDocument::kParsePadding);
    auto doc = platform::JsonDocument::ParseOwned(std::move(text));
    if (!doc) return doc.error();
    return Traits::ReadOne(doc->Root());
  }

  Status LoadDocument(platform::PreferenceStore& store, DocumentStore& docs) {
    auto stored = docs.Read(Traits::key);
    if (!stored) return stored.error();
    if (!*stored) return {};  // absent: the first write makes the list
    ReadIssues issues;
    auto values = Traits::ReadDocument((*stored)->document.Root(), issues);
    if (!values) {
      if (Status s = docs.KeepAsideStored(Traits::key, values.message(), nullptr); !s) return s;
      return {};
    }
    if (!issues.empty()) {
      for (const auto& issue : issues) engine::Log::Warning("store: \"" + std::string(Traits::key) + "\": " + issue);
      const std::string reason = std::to_string(issues.size()) + (issues.size() == 1 ? " bad entry" : " bad entries");
      auto entries = Entries(*values);
      const std::string repaired = platform::JoinList(Traits::prefix, entries, Traits::suffix);
      if (Status s = docs.KeepAsideStored(Traits::key, reason, &repaired); !s) return s;
    }
    SetValues(std::move(*values));
    if (store.KeepsLists()) {
      // The rows read back as this text only; anything else the old text held (another shape, other
      // members, other spacing) goes aside first, so the move loses nothing.
      auto entries = Entries(values_);
      const std::string reshaped = platform::JoinList(Traits::prefix, entries, Traits::suffix);
      auto original = store.Get(Traits::key);
      if (!original) return original.error();
      if (*original && **original != reshaped) {
        if (Status s = docs.KeepAsideStored(Traits::key, "not in the shape of a list", &reshaped); !s) return s;
      }
      // The one-time move to one row per entry, in one transaction: a kill leaves the old text.
      if (Status s = store.SetList(Traits::key, Shape(), entries); !s) return s;
      isList_ = true;
    }
    return {};
  }

  // The id counts are built on the first lookup, not by every read of the list: a load that only
  // hands the list out never needs them.
  void SetValues(std::vector<Value> values) {
    values_ = std::move(values);
    idCounts_.clear();
    counted_ = false;
  }
  void AppendValue(Value value) {
    if (counted_) ++idCounts_[HashOf(Traits::Id(value))];
    values_.push_back(std::move(value));
  }
  void EraseValue(std::string_view id) {
    if (!MayHold(id)) return;
    auto count = idCounts_.find(HashOf(id));
    const size_t before = values_.size();
    EraseId(values_, id);
    // A different id of the same hash leaves the list as it was, and its count stays.
    if (values_.size() != before && --count->second == 0) idCounts_.erase(count);
  }
  // Whether a value may have the id: false only when none has.
  bool MayHold(std::string_view id) const {
    if (!counted_) {
      idCounts_.reserve(values_.size());
      for (const Value& v : values_) ++idCounts_[HashOf(Traits::Id(v))];
      counted_ = true;
    }
    return idCounts_.find(HashOf(id)) != idCounts_.end();
  }
  static size_t HashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

  std::vector<Value> values_;
  // Values by the hash of their id; ids that share a hash share a count.
  mutable std::unordered_map<size_t, int> idCounts_;
  mutable bool counted_ = false;
  bool loaded_ = false;
  bool isList_ = false;
  uint64_t revision_ = 0;
};

}  // namespace doodle::store
