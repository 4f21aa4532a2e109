#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "engine/Picture.h"
#include "engine/Result.h"
#include "paint/scene/ImageSource.h"

namespace doodle::paint {

// What the paint scene needs from the machine it runs on. The game window installs image decoding
// (PNG and JPEG), the native file dialog and the camera; headless, PNG files decode and there is
// neither a dialog nor a camera.
struct PaintPlatform {
  // Files bigger than this are refused before they are read.
  static constexpr size_t kMaxImageFileBytes = 64u << 20;

  // Decodes the image file at a path. Must refuse (with a clear message) an image wider or taller
  // than ImportLayout::kMaxSourceSide.
  std::function<Result<engine::Picture>(const std::filesystem::path&)> loadImage;
  // Opens a native file chooser titled `title`; reports the chosen path, or nullopt when the player
  // closed it. Returns false when there is no native chooser: the scene shows its own file list.
  std::function<bool(const std::string& title, std::function<void(std::optional<std::filesystem::path>)>)>
      openFileDialog;
  // A new, not yet started camera stream; unset means the machine has no camera support.
  std::function<std::unique_ptr<ImageSource>()> openCamera;
  // Where a native dialog reports from its own thread; the scene drains it every frame.
  std::shared_ptr<engine::MainThreadQueue> completions = std::make_shared<engine::MainThreadQueue>();
  // Folders our own file list shows image files from.
  std::vector<std::filesystem::path> pictureFolders;

  // The engine's platform (the headless one until Install is called): one per run, so a test's
  // engine never sees another's.
  static PaintPlatform& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, PaintPlatform platform);
  // PNG only, through libspng, size-checked before decoding; no folders until the caller names them.
  static PaintPlatform Headless();

  // The file's bytes, refusing a missing file, a folder and anything over kMaxImageFileBytes.
  static Result<std::vector<unsigned char>> ReadImageFile(const std::filesystem::path& path);
  static Result<engine::Picture> LoadPngFile(const std::filesystem::path& path);
  // home/Pictures (and its localised name from configHome/user-dirs.dirs when set), then home.
  // The caller reads the environment; configHome defaults to home/.config.
  static std::vector<std::filesystem::path> PictureFoldersIn(const std::filesystem::path& home,
                                                             std::optional<std::filesystem::path> configHome);
};

}  // namespace doodle::paint
