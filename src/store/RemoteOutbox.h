#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "platform/PreferenceStore.h"

namespace doodle::store {

// Fire-and-forget writes of the online store, kept in the local store under "online-outbox" from
// before they are sent until the store has acknowledged them, so a write lost on the way, or by a
// game that quits or dies meanwhile, is sent again at the next start. Main thread only. At most
// kMaxEntries; a newer write of a path replaces an older one.
class RemoteOutbox {
 public:
  static constexpr const char* kKey = "online-outbox";
  static constexpr size_t kMaxEntries = 256;

  struct Entry {
    std::string path;
    std::optional<std::string> json;  // nullopt: a removal
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit RemoteOutbox(std::shared_ptr<platform::PreferenceStore> store) : store_(std::move(store)) {}
  // A damaged stored outbox is copied under dataFolder/corrupt/ before it is replaced; without this
  // it is only logged and left as it is.
  void KeepDamagedUnder(std::filesystem::path dataFolder, std::shared_ptr<const engine::Clock> clock);

  void Add(Entry entry);
  // A reported write of the path supersedes whatever waits for it.
  void Forget(const std::string& path);
  // The store has the write: it leaves the outbox, unless a newer write of its path came meanwhile.
  void Acknowledge(const Entry& entry);
  std::vector<Entry> Entries() const;

 private:
  void Save(const std::vector<Entry>& entries);

  std::shared_ptr<platform::PreferenceStore> store_;
  std::filesystem::path dataFolder_;
  std::shared_ptr<const engine::Clock> clock_;
};

}  // namespace doodle::store
