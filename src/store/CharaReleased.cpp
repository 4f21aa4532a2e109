/*
 * Finds, replaces and writes the entries of the list, matching them by id with a linear scan.
 */
#include "store/CharaReleased.h"

#include <algorithm>

#include "platform/Json.h"

namespace doodle::store {

CharaStatusReleased CharaReleased::GetOne(std::string_view id) const {
  auto it = std::find_if(list.begin(), list.end(), [&](const CharaStatusReleased& one) { return one.id == id; });
  // Hands out a copy, so changes to it reach the list only through MergeOne.
  if (it != list.end()) return *it;
  CharaStatusReleased fresh;
  fresh.id = std::string(id);
  return fresh;
}

void CharaReleased::MergeOne(CharaStatusReleased one) {
  auto it = std::find_if(list.begin(), list.end(), [&](const CharaStatusReleased& e) { return e.id == one.id; });
  // Removing one match is enough while entries arrive through here, since that keeps ids unique.
  if (it != list.end()) list.erase(it);
  list.push_back(std::move(one));
}

void CharaReleased::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("list").StartArray();
  for (const auto& one : list) one.WriteJson(w);
  w.EndArray();
  w.EndObject();
}

}  // namespace doodle::store
