#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Viewport.h"
#include "engine/Result.h"

namespace doodle::app {

// The SDL window, its renderer and the 1280 × 720 canvas texture everything is drawn into. The canvas
// is shown letterboxed with nearest-neighbour scaling, and screenshots read it at its own size. A
// window smaller than the canvas is drawn at its own size instead, so text is made for its pixels.
// In software a window of exactly the canvas's size is drawn into directly, since copying the
// canvas would cost as much as a quarter of the frame.
class GameWindow {
 public:
  static Result<std::unique_ptr<GameWindow>> Open(const AppOptions& options, bool vsync);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  const Viewport& viewport() const { return viewport_; }
  SDL_Window* window() const { return window_; }
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }
  bool software() const { return software_; }

  // Recomputes the letterbox after a resize.
  void Resized();
  void ToggleFullscreen();
  // exactCanvas: this frame goes to the 1280 × 720 canvas whatever the window (a screenshot is due).
  void BeginCanvas(bool exactCanvas = false);
  // Writes what the canvas holds now as a PNG.
  Status SaveScreenshot(const std::filesystem::path& file);
  void Present();
  // Shows only the damaged parts of the canvas where the window keeps its pixels (keepsFrames);
  // nothing at all when no part changed.
  void Present(const std::vector<SDL_Rect>& damage);
  // The render target holds the last frame drawn, unscaled, until the next window event.
  bool keepsFrames() const { return direct_; }

 private:
  GameWindow() = default;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;
  SDL_Texture* smallCanvas_ = nullptr;  // the letterbox's size, while it is below the canvas's
  bool drewSmall_ = false;
  Viewport viewport_;
  int windowWidth_ = 0, windowHeight_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  Uint32 canvasFormat_ = SDL_PIXELFORMAT_RGBA32;
  bool software_ = false;
  bool direct_ = false;
};

}  // namespace doodle::app
