#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::platform {

// A document that is one JSON list of records wrapped in fixed text: it reads as prefix, the
// entries joined by commas, then suffix. A store that keeps lists writes one entry per change.
struct ListShape {
  std::string_view prefix;
  std::string_view suffix;
};

struct ListEntry {
  std::string id;
  std::string text;
};

struct ListWrite {
  std::string_view key;
  ListShape shape;
  ListEntry entry;
};

// Learns whether writes handed over for later reached the disk. It runs once, on the store's
// writer thread, before reads of the written keys stop waiting for them; it must not call the store.
using WriteDone = std::function<void(Status)>;

// The document text of a list: what Get returns for a key kept as one.
std::string JoinList(std::string_view prefix, const std::vector<ListEntry>& entries, std::string_view suffix);

// The key-value store behind the player's saved documents. Every Set is durable when it returns.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // The stored text, or nullopt when the key is absent; an error only when the store cannot be read.
  virtual Result<std::optional<std::string>> Get(std::string_view key) = 0;
  // Replaces whatever the key holds, a list included.
  virtual Status Set(std::string_view key, std::string_view text) = 0;
  // Removing an absent key succeeds.
  virtual Status Remove(std::string_view key) = 0;
  // Every stored key, sorted.
  virtual Result<std::vector<std::string>> Keys() = 0;

  // Counts the changes made to the key through this object, so a reader that keeps a parsed copy
  // notices a write that did not come through it. 0 from stores that do not count.
  virtual uint64_t Revision(std::string_view key);

  // Stores that answer false keep whole texts only; the list operations below then fail.
  virtual bool KeepsLists() const { return false; }
  // Whether the key holds a list (an empty one included).
  virtual Result<bool> HoldsList(std::string_view key);
  // The entries in order, or nullopt when the key holds plain text or nothing.
  virtual Result<std::optional<std::vector<ListEntry>>> GetList(std::string_view key);
  // Hands the entries to `each` in order without copying them out first: the texts are valid for
  // the call only, and `each` must not call the store. It returns false to stop. A key that holds
  // no list hands over nothing.
  using EntryVisitor = std::function<bool(std::string_view id, std::string_view text)>;
  virtual Status VisitList(std::string_view key, const EntryVisitor& each);
  // Replaces whatever the key holds with this list, all at once.
  virtual Status SetList(std::string_view key, ListShape shape, const std::vector<ListEntry>& entries);
  // Replaces the entry with the same id or adds it; either way it becomes the last. A key that held
  // nothing becomes a list of this shape. Plain text under the key is replaced.
  virtual Status SetListEntry(std::string_view key, ListShape shape, const ListEntry& entry);
  // SetListEntry for each, all in one transaction: every write lands or none does.
  virtual Status SetListEntries(const std::vector<ListWrite>& writes);
  // SetListEntries without waiting for the disk: the writes land later, in the order they were
  // handed over, in one transaction, and `done` gets the outcome. Reads through this object wait for
  // pending writes of their key, so they see them; writes wait for all pending ones. Stores without
  // a writer of their own write at once and call `done` before returning.
  virtual void SetListEntriesLater(std::vector<ListWrite> writes, WriteDone done);
  // Returns once every write handed over before the call has landed or failed.
  virtual void Flush() {}
  // Removing an absent entry succeeds, and still leaves a list (empty, if need be) under the key.
  virtual Status RemoveListEntry(std::string_view key, ListShape shape, std::string_view id);
  // The number of entries and one entry by position, without reading the rest; 0 and nullopt when
  // the key is no list.
  virtual Result<size_t> ListSize(std::string_view key);
  virtual Result<std::optional<ListEntry>> ListEntryAt(std::string_view key, size_t index);
  // ListSize, but counting no further than `limit`: min(size, limit).
  virtual Result<size_t> ListSizeUpTo(std::string_view key, size_t limit);
  // Gives a uniformly drawn number n, 0 ≤ n < bound, for 0 < bound ≤ kMaxDrawBound.
  using Draw = std::function<uint32_t(uint32_t bound)>;
  static constexpr uint32_t kMaxDrawBound = 0x7FFF'FFFF;
  // One entry, each of the list's as likely as any other, or nullopt when the key holds no entry.
  virtual Result<std::optional<ListEntry>> RandomListEntry(std::string_view key, const Draw& draw);
};

}  // namespace doodle::platform
