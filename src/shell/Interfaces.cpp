/*
 * Builds three interface objects through one pattern: each factory makes its object with a Key,
 * keeps it in `instance` and returns that same shared pointer. A later Create replaces the kept
 * object, so the earlier one lives on only while something else still holds it.
 */
#include "shell/BattleLocalInterface.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaDetailInterface.h"

namespace doodle::shell {

std::shared_ptr<CharaDetailInterface> CharaDetailInterface::Create(core::CharactorPtr charactor,
                                                                   std::optional<int> rate,
                                                                   std::function<void()> onBackButton) {
  instance = std::make_shared<CharaDetailInterface>(Key{}, std::move(charactor), rate, std::move(onBackButton));
  return instance;
}

std::shared_ptr<CharaChooseInterface> CharaChooseInterface::Create(
    std::function<void()> whenBack, std::vector<CharaChoosesCharactor> charactors,
    std::function<void(core::CharactorPtr)> onSelect,
    std::function<void(std::shared_ptr<CharaDetailInterface>)> onDetail) {
  // The list and the callbacks arrive by value, so they can be moved into the object without a
  // further copy.
  instance = std::make_shared<CharaChooseInterface>(Key{}, std::move(whenBack), std::move(charactors),
                                                    std::move(onSelect), std::move(onDetail));
  return instance;
}

std::shared_ptr<BattleLocalInterface> BattleLocalInterface::Create(core::CharactorPtr left, core::CharactorPtr right) {
  instance = std::make_shared<BattleLocalInterface>(Key{}, std::move(left), std::move(right));
  return instance;
}

}  // namespace doodle::shell
