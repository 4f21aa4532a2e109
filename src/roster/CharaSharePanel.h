#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "share/CharacterCard.h"

namespace doodle::roster {

// The detail screen's "Share" panel: saves the character's card into the pictures folder (the
// path is shown) or copies its share code to the clipboard.
class CharaSharePanel : public engine::Behaviour {
 public:
  void Start() override;

  void Open();
  void Close();
  // The saved card's path, or none when it could not be written (the message says why).
  std::optional<std::filesystem::path> SaveCard();
  bool CopyCode();

  // The character on the screen, the language of its card and the values the player has revealed.
  std::function<core::CharactorPtr()> charactor;
  std::function<core::LANGUAGE()> language;
  std::function<share::CardShown()> shown;

  engine::NodeRef openButton, panel, saveCardButton, copyCodeButton, closeButton, messageText;

 private:
  void ShowMessage(std::string japanese, std::string english, bool good);
};

}  // namespace doodle::roster
