#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "shell/CharaStatusView.h"

namespace doodle::paint {

// The finishing panel: the new character's picture, its generated name (editable), its comment,
// element, rank and statistics, the special move's name and colour; its finish button stores the character and hands
// it to the callback, once. Build() makes its nodes under a parent, hidden.
class NameAndColorSetting : public engine::Behaviour {
 public:
  using WhenCharaCreated = std::function<void(const core::CharactorPtr&)>;
  static constexpr int kNameLimit = 16;

  static NameAndColorSetting& Build(engine::Node& parent);

  void Show(core::CharactorPtr charactor, core::LANGUAGE language, WhenCharaCreated whenCharaCreated);
  void Hide();
  bool IsVisible() const;
  // Stores the character (MergeCharactor) and, once that is durable, calls the callback, which is
  // then dropped: a second press stores again and calls nothing. A failed store shows its message
  // and calls nothing. While the write is under way the panel takes no presses.
  void finish();
  // Closes the panel; nothing is stored and the drawing stays.
  std::function<void()> OnCancel;

  const core::CharactorPtr& Charactor() const { return _charactor; }
  static std::string DefaultHissatsuName(core::LANGUAGE language);

  void Update(float dt) override;

 private:
  void Stored(Status stored);

  core::CharactorPtr _charactor;
  core::LANGUAGE _language = core::LANGUAGE::Invalid;
  WhenCharaCreated _whenCharaCreated;
  engine::ui::Image* charactorImage = nullptr;
  engine::ui::InputField* charanameInputField = nullptr;
  engine::ui::InputField* hissatsuNameInputField = nullptr;
  engine::ui::ColorPicker* hissatsuwazaColor = nullptr;
  engine::ui::Text* commentText = nullptr;
  shell::chara_status::ElementBadge elementBadge;
  engine::ui::Text* rankText = nullptr;
  std::array<shell::chara_status::Bar, 7> bars;
  engine::ui::Text* errorText = nullptr;
  engine::ui::Button* finishButton = nullptr;
  // Outcomes of the store's writer wait here for the frame.
  std::shared_ptr<engine::MainThreadQueue> stored_ = std::make_shared<engine::MainThreadQueue>();
  bool saving_ = false;
};

}  // namespace doodle::paint
