/*
 * Bundles a list of characters with the callbacks for going back, selecting and opening details,
 * reachable through one static pointer. The fields are const, so a different list or callback
 * needs a new object.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Charactor.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/CharaDetailInterface.h"

namespace doodle::shell {

// What the roster screen lists and what its buttons do. No onSelect: the roster only views.
class CharaChooseInterface {
 public:
  static std::shared_ptr<CharaChooseInterface> Create(
      std::function<void()> whenBack, std::vector<CharaChoosesCharactor> charactors,
      std::function<void(core::CharactorPtr)> onSelect,
      std::function<void(std::shared_ptr<CharaDetailInterface>)> onDetail = nullptr);
  // Whatever this points to stays alive, along with everything its callbacks captured, until the
  // pointer is replaced or reset.
  static inline std::shared_ptr<CharaChooseInterface> instance;

  const std::function<void()> whenBack;
  const std::vector<CharaChoosesCharactor> charactors;
  // Calling an empty std::function throws std::bad_function_call, so this and onDetail must be
  // tested before use.
  const std::function<void(core::CharactorPtr)> onSelect;
  const std::function<void(std::shared_ptr<CharaDetailInterface>)> onDetail;

 private:
  // Code outside the class cannot name this tag, while std::make_shared can still call the public
  // constructor.
  struct Key {};

 public:
  CharaChooseInterface(Key, std::function<void()> back, std::vector<CharaChoosesCharactor> list,
                       std::function<void(core::CharactorPtr)> select,
                       std::function<void(std::shared_ptr<CharaDetailInterface>)> detail)
      : whenBack(std::move(back)),
        charactors(std::move(list)),
        onSelect(std::move(select)),
        onDetail(std::move(detail)) {}
};

}  // namespace doodle::shell
