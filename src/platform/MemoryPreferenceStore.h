/*
 * Declares a preference store that holds its data in two maps, one for values and one for change
 * counters, both guarded by a single mutex. The public calls that touch the maps take the lock
 * themselves, while the private helpers rely on it being held already.
 */
#pragma once

#include <map>
#include <mutex>
#include <variant>

#include "platform/PreferenceStore.h"

namespace doodle::platform {

// The same contract in memory, for tests.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  Result<std::optional<std::string>> Get(std::string_view key) override;
  Status Set(std::string_view key, std::string_view text) override;
  Status Remove(std::string_view key) override;
  Result<std::vector<std::string>> Keys() override;

  uint64_t Revision(std::string_view key) override;
  bool KeepsLists() const override { return true; }
  Result<bool> HoldsList(std::string_view key) override;
  Result<std::optional<std::vector<ListEntry>>> GetList(std::string_view key) override;
  Status SetList(std::string_view key, ListShape shape, const std::vector<ListEntry>& entries) override;
  Status SetListEntry(std::string_view key, ListShape shape, const ListEntry& entry) override;
  Status SetListEntries(const std::vector<ListWrite>& writes) override;
  Status RemoveListEntry(std::string_view key, ListShape shape, std::string_view id) override;
  Result<size_t> ListSize(std::string_view key) override;
  Result<std::optional<ListEntry>> ListEntryAt(std::string_view key, size_t index) override;

 private:
  // The text around the entries is kept apart from them, so entries can change without any
  // parsing.
  struct List {
    std::string prefix;
    std::string suffix;
    std::vector<ListEntry> entries;
  };
  List& ListOf(std::string_view key, ListShape shape);
  void Changed(std::string_view key);

  std::mutex mutex_;
  // The variant's type decides whether a key holds text or a list. std::less<> allows lookups by
  // string_view without building a string.
  std::map<std::string, std::variant<std::string, List>, std::less<>> values_;
  // Entries here are never erased, not even by Remove.
  std::map<std::string, uint64_t, std::less<>> revisions_;
};

}  // namespace doodle::platform
