#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/CharaStatusReleased.h"

namespace doodle::store {

// The revealed values of every character the player has looked into.
struct CharaReleased {
  // The entry with that id, or a fresh all-false entry (not added).
  CharaStatusReleased GetOne(std::string_view id) const;
  // Replaces the entry with the same id and moves it to the end; in memory only.
  void MergeOne(CharaStatusReleased one);

  void WriteJson(platform::JsonWriter& writer) const;

  std::vector<CharaStatusReleased> list;
};

}  // namespace doodle::store
