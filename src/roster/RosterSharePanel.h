#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "share/CharacterImport.h"

namespace doodle::roster {

// The roster's way in for shared things: "Paste code" imports a character from the clipboard's
// share code, "Watch replay" plays the clipboard's replay code, and a card PNG dropped onto the
// window is imported like a pasted code.
class RosterSharePanel : public engine::Behaviour {
 public:
  void Start() override;
  void Update(float dt) override;

  void Open();
  void Close();
  // Each reports what happened in the panel's message; true when something was imported or started.
  bool PasteCode();
  bool WatchReplay();
  bool ImportFile(const std::filesystem::path& path);

  // Runs with every character imported here, after it is stored.
  std::function<void(core::CharactorPtr)> onImported;

  engine::NodeRef openButton, panel, pasteButton, replayButton, closeButton, messageText;

 private:
  bool Finish(const share::ImportResult& result);
  void ShowMessage(const core::MultilingualString& text, bool good);
};

}  // namespace doodle::roster
