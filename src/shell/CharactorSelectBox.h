#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::shell {

// A character slot of the setup screens: offers "draw" and "choose" while empty, shows the chosen
// character with a clear button otherwise. Children of the node made by Create: "<name>/Draw",
// "<name>/Choose", "<name>/Name", "<name>/Image", "<name>/Clear".
class CharactorSelectBox : public engine::Behaviour {
 public:
  using IndexAction = std::function<void(std::optional<int>)>;

  // The template, laid out in `rect` (at least 256 × 320: a 4× picture, its name and buttons).
  static CharactorSelectBox& Create(engine::Node& parent, std::string name, engine::Rect rect);

  void Init(std::function<void()> onDrawButton, std::function<void()> onChooseButton);
  void Init(core::CharactorPtr charactor, std::function<void()> onDrawButton, std::function<void()> onChooseButton);
  void Init(std::optional<int> index, core::CharactorPtr charactor, IndexAction onDrawButtonCallbackIndex,
            IndexAction onChooseButtonCallbackIndex, IndexAction onCharaClearCallbackIndex);

  core::CharactorPtr GetCharactor() const { return _charactor; }
  bool IsSelected() const { return _charactor != nullptr; }
  std::optional<int> index() const { return index_; }

  engine::NodeRef drawButton, chooseButton, charaNameText, charaImage, charaClearButton;

 private:
  void ShowEmpty();
  void ShowCharactor(const core::CharactorPtr& charactor);

  std::optional<int> index_;
  core::CharactorPtr _charactor;
  IndexAction onClear_;
};

}  // namespace doodle::shell
