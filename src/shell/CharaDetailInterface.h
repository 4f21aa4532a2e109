#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/Charactor.h"

namespace doodle::shell {

// What the detail screen shows: a character, its rating (none: no rating shown), and what its
// back button does (none: just close).
class CharaDetailInterface {
 public:
  // Constructing one registers it; the detail screen reads the latest.
  static std::shared_ptr<CharaDetailInterface> Create(core::CharactorPtr charactor, std::optional<int> rate,
                                                      std::function<void()> onBackButton = nullptr);
  static inline std::shared_ptr<CharaDetailInterface> instance;

  const core::CharactorPtr charactor;
  const std::optional<int> rate;
  const std::function<void()> onBackButton;

 private:
  struct Key {};

 public:
  CharaDetailInterface(Key, core::CharactorPtr c, std::optional<int> r, std::function<void()> back)
      : charactor(std::move(c)), rate(r), onBackButton(std::move(back)) {}
};

}  // namespace doodle::shell
