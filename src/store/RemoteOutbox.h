#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PreferenceStore.h"

namespace doodle::store {

// Fire-and-forget writes that failed, kept in the local store under "online-outbox" until they are
// sent again. Main thread only. At most kMaxEntries; a newer write of a path replaces an older one.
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

  void Add(Entry entry);
  // A new write of the path supersedes whatever failed before.
  void Forget(const std::string& path);
  // Every kept entry, oldest first; the outbox is empty afterwards.
  std::vector<Entry> Take();
  std::vector<Entry> Entries() const;

 private:
  void Save(const std::vector<Entry>& entries);

  std::shared_ptr<platform::PreferenceStore> store_;
};

}  // namespace doodle::store
