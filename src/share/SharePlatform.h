#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"

namespace doodle::share {

// The system clipboard. The game window installs one over SDL; headless, text stays in memory.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // None when the clipboard holds no text (or cannot be read).
  virtual std::optional<std::string> GetText() = 0;
  virtual bool SetText(const std::string& text) = 0;
};

class MemoryClipboard final : public Clipboard {
 public:
  std::optional<std::string> GetText() override { return text_; }
  bool SetText(const std::string& text) override {
    text_ = text;
    return true;
  }

 private:
  std::optional<std::string> text_;
};

// What sharing needs of the machine it runs on.
struct SharePlatform {
  std::shared_ptr<Clipboard> clipboard = std::make_shared<MemoryClipboard>();
  // Where "Save card" writes; empty means DefaultPicturesFolder().
  std::filesystem::path picturesFolder;

  // The engine's platform (an in-memory clipboard until Install is called).
  static SharePlatform& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, SharePlatform platform);
  // $XDG_PICTURES_DIR, else $HOME/Pictures, else the current folder.
  static std::filesystem::path DefaultPicturesFolder();
  std::filesystem::path PicturesFolder() const {
    return picturesFolder.empty() ? DefaultPicturesFolder() : picturesFolder;
  }
};

}  // namespace doodle::share
