/*
 * Gives stores that keep whole texts only their default list behaviour: list writes fail with one
 * shared error, and list reads find nothing. The remaining defaults are built on other virtual
 * methods: visiting on GetList, deferred writes on SetListEntries, bounded counting and random
 * drawing on ListSize. A store that overrides those basics therefore gets working versions of the
 * rest.
 */
#include "platform/PreferenceStore.h"

#include <algorithm>

namespace doodle::platform {
namespace {

Error NoLists() { return Error{"this preference store keeps whole texts only, no lists"}; }

}  // namespace

std::string JoinList(std::string_view prefix, const std::vector<ListEntry>& entries, std::string_view suffix) {
  // One byte per entry covers the commas, which are one fewer. With no entries the result is
  // prefix directly followed by suffix.
  size_t bytes = prefix.size() + suffix.size() + entries.size();
  for (const auto& e : entries) bytes += e.text.size();
  std::string text;
  text.reserve(bytes);
  text += prefix;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) text += ',';
    text += entries[i].text;
  }
  text += suffix;
  return text;
}

uint64_t PreferenceStore::Revision(std::string_view) { return 0; }
Result<bool> PreferenceStore::HoldsList(std::string_view) { return false; }

Result<std::optional<std::vector<ListEntry>>> PreferenceStore::GetList(std::string_view) {
  return std::optional<std::vector<ListEntry>>{};
}
Status PreferenceStore::VisitList(std::string_view key, const EntryVisitor& each) {
  auto list = GetList(key);
  if (!list) return list.error();
  // A key without a list is no error: the visitor simply never runs.
  if (*list)
    for (const ListEntry& e : **list)
      if (!each(e.id, e.text)) break;
  return {};
}
Status PreferenceStore::SetList(std::string_view, ListShape, const std::vector<ListEntry>&) { return NoLists(); }
Status PreferenceStore::SetListEntry(std::string_view, ListShape, const ListEntry&) { return NoLists(); }
Status PreferenceStore::SetListEntries(const std::vector<ListWrite>&) { return NoLists(); }
void PreferenceStore::SetListEntriesLater(std::vector<ListWrite> writes, WriteDone done) {
  Status s = SetListEntries(writes);
  // Runs on the caller's thread, failures included; an empty callback drops the outcome.
  if (done) done(std::move(s));
}
Status PreferenceStore::RemoveListEntry(std::string_view, ListShape, std::string_view) { return NoLists(); }
Result<size_t> PreferenceStore::ListSize(std::string_view) { return size_t{0}; }
Result<std::optional<ListEntry>> PreferenceStore::ListEntryAt(std::string_view, size_t) {
  return std::optional<ListEntry>{};
}
Result<size_t> PreferenceStore::ListSizeUpTo(std::string_view key, size_t limit) {
  auto size = ListSize(key);
  if (!size) return size.error();
  return std::min(*size, limit);
}
Result<std::optional<ListEntry>> PreferenceStore::RandomListEntry(std::string_view key, const Draw& draw) {
  auto size = ListSize(key);
  if (!size) return size.error();
  // Draw requires a bound above zero.
  if (*size == 0) return std::optional<ListEntry>{};
  // Checked before the cast below, which would cut a size of 0x1'0000'0000 down to a bound of 0.
  if (*size > kMaxDrawBound) return Error{"\"" + std::string(key) + "\" holds too many entries to draw from"};
  return ListEntryAt(key, draw(static_cast<uint32_t>(*size)));
}

}  // namespace doodle::platform
