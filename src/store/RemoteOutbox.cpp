/*
 * Keeps a list of writes, each a path with its JSON or none, as one JSON array under a single key
 * of the local store. Every change reads the whole list with Entries, alters it in memory and puts
 * it back with Save, so changes have to come one after another. Without a store nothing is read or
 * written. A damaged list is set aside only once KeepDamagedUnder has supplied a clock; before
 * that it is logged and left.
 */
#include "store/RemoteOutbox.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/Json.h"
#include "store/DocumentStore.h"

namespace doodle::store {

void RemoteOutbox::KeepDamagedUnder(std::filesystem::path dataFolder, std::shared_ptr<const engine::Clock> clock) {
  dataFolder_ = std::move(dataFolder);
  clock_ = std::move(clock);
}

std::vector<RemoteOutbox::Entry> RemoteOutbox::Entries() const {
  if (!store_) return {};
  auto text = store_->Get(kKey);
  if (!text) {
    engine::Log::Warning(std::string("online outbox: cannot read it: ") + text.message());
    return {};
  }
  if (!*text) return {};
  auto doc = platform::JsonDocument::Parse(**text, 64u << 20);
  if (!doc || !doc->Root().IsArray()) {
    const std::string reason = doc ? "not a list of writes" : doc.message();
    if (!clock_) {
      engine::Log::Warning("online outbox: the stored document is damaged (" + reason + "); left as it is");
      return {};
    }
    DocumentStore documents(*store_, *clock_, dataFolder_);
    if (Status s = documents.KeepAsideStored(kKey, reason, nullptr); !s)
      engine::Log::Warning("online outbox: " + s.message());
    return {};
  }
  std::vector<Entry> entries;
  auto root = doc->Root();
  for (size_t i = 0; i < root.Size(); ++i) {
    auto item = root[i];
    // Items that are not objects or have no path are passed over, so the next Save leaves them
    // out.
    if (!item.IsObject()) continue;
    auto path = item.StringAt("path");
    if (!path) continue;
    Entry entry{*path, std::nullopt};
    if (auto json = item.StringAt("json")) entry.json = *json;
    entries.push_back(std::move(entry));
  }
  return entries;
}

void RemoteOutbox::Save(const std::vector<Entry>& entries) {
  if (!store_) return;
  Status s;
  if (entries.empty()) {
    // Entries reads a missing key as an empty list, so no empty array needs to be stored.
    s = store_->Remove(kKey);
  } else {
    platform::JsonWriter w;
    w.StartArray();
    for (const auto& e : entries) {
      w.StartObject().Key("path").String(e.path).Key("json");
      if (e.json)
        w.String(*e.json);
      else
        w.Null();
      w.EndObject();
    }
    w.EndArray();
    s = store_->Set(kKey, w.Take());
  }
  if (!s) engine::Log::Error("online outbox: cannot save it: " + s.message());
}

void RemoteOutbox::Add(Entry entry) {
  if (!store_) return;
  auto entries = Entries();
  // A path has at most one write after this. The newer one goes to the end, keeping the oldest in
  // front: adding A, B and A again leaves B, A.
  std::erase_if(entries, [&](const Entry& e) { return e.path == entry.path; });
  entries.push_back(std::move(entry));
  if (entries.size() > kMaxEntries) {
    engine::Log::Warning("online outbox: full; dropping the oldest write, of " + entries.front().path);
    entries.erase(entries.begin());
  }
  Save(entries);
}

void RemoteOutbox::Forget(const std::string& path) {
  if (!store_) return;
  auto entries = Entries();
  // The size shows whether anything was removed; if not, the store is not written.
  auto before = entries.size();
  std::erase_if(entries, [&](const Entry& e) { return e.path == path; });
  if (entries.size() != before) Save(entries);
}

void RemoteOutbox::Acknowledge(const Entry& entry) {
  if (!store_) return;
  auto entries = Entries();
  auto before = entries.size();
  // Goes by the whole entry where Forget goes by the path alone, so a newer write to the same path
  // with other JSON stays in the list.
  std::erase(entries, entry);
  if (entries.size() != before) Save(entries);
}

}  // namespace doodle::store
