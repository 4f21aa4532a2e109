/*
 * Answers lookups by id from Repository; a failed read is logged and gives null, an id not stored
 * gives null silently.
 */
#include "store/RepositoryCharactorLookup.h"

#include <string>

#include "engine/Log.h"
#include "store/Repository.h"

namespace doodle::store {

core::CharactorPtr RepositoryCharactorLookup::Find(std::string_view id) {
  auto charactor = Repository::GetCharactor(id);
  if (!charactor) {
    engine::Log::Error("character " + std::string(id) + ": " + charactor.message());
    return nullptr;
  }
  return *charactor;
}

}  // namespace doodle::store
