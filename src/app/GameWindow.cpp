/*
 * Opens an SDL window with its renderer, gives each frame a target to draw into and puts the
 * result on screen. Open builds window, renderer and canvas in that order, then Resized derives
 * the state that drawing depends on: the letterbox, the direct flag and the optional small canvas.
 * A frame runs from BeginCanvas through drawing to Present, which uses the target choice that
 * BeginCanvas stored. SaveScreenshot reads the full-size target, so the frame it saves must be
 * drawn with exactCanvas set.
 */
#include "app/GameWindow.h"

#include <fstream>
#include <memory>

#include "engine/Log.h"
#include "platform/Png.h"

namespace doodle::app {

// The object exists before the first SDL resource does, so an early error return runs the
// destructor, which frees just the parts already made.
Result<std::unique_ptr<GameWindow>> GameWindow::Open(const AppOptions& options, bool vsync) {
  // SDL gives a texture its scale mode from this hint when the texture is created, so the hint
  // comes first.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::unique_ptr<GameWindow> window(new GameWindow);
  const WindowSize size = options.windowed.value_or(WindowSize{});
  window->window_ = SDL_CreateWindow("Doodle Brawl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                     size.height, SDL_WINDOW_RESIZABLE);
  if (!window->window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
  SDL_SetWindowMinimumSize(window->window_, 320, 180);
  if (!options.softwareRenderer) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    window->renderer_ = SDL_CreateRenderer(window->window_, -1, flags);
    if (!window->renderer_)
      engine::Log::Message(std::string("No GPU renderer (") + SDL_GetError() + "), drawing in software.");
  }
  // Reached both when software was asked for and when the GPU renderer failed; software_ is set
  // either way.
  if (!window->renderer_) {
    // Otherwise SDL presents the software framebuffer through a GL texture, which on a machine
    // without a GPU is itself drawn in software, and costs more than the whole frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window->renderer_ = SDL_CreateRenderer(window->window_, -1, SDL_RENDERER_SOFTWARE);
    window->software_ = true;
  }
  if (!window->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
  // In software a canvas in the window's own format is shown by a plain copy, not a conversion.
  if (window->software_) {
    window->canvasFormat_ = SDL_GetWindowPixelFormat(window->window_);
    // SDL textures cannot have a palette format, so an indexed or unknown window format falls back
    // to plain 32-bit RGB.
    if (window->canvasFormat_ == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(window->canvasFormat_))
      window->canvasFormat_ = SDL_PIXELFORMAT_RGB888;
  }
  window->canvas_ = SDL_CreateTexture(window->renderer_, window->canvasFormat_, SDL_TEXTUREACCESS_TARGET,
                                      Viewport::kLogicalWidth, Viewport::kLogicalHeight);
  if (!window->canvas_) return Error{std::string("cannot create the 1280 × 720 canvas: ") + SDL_GetError()};
  SDL_SetTextureScaleMode(window->canvas_, SDL_ScaleModeNearest);
  // Every frame paints the whole canvas opaque; blending it onto the window would only cost time.
  SDL_SetTextureBlendMode(window->canvas_, SDL_BLENDMODE_NONE);
  // Needs the renderer, software_ and canvasFormat_ to be final, since it may create the small
  // canvas from them.
  window->Resized();
  return window;
}

// Textures belong to the renderer and the renderer to the window, so they go in reverse order of
// creation. Destroying the renderer first would free the textures and leave stale pointers here.
GameWindow::~GameWindow() {
  if (smallCanvas_) SDL_DestroyTexture(smallCanvas_);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void GameWindow::Resized() {
  SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  viewport_ = Viewport(outputWidth_, outputHeight_);
  // Drawing straight into the window needs both the software renderer and an output of exactly
  // 1280 × 720; one pixel more or less goes through a canvas.
  direct_ = software_ && outputWidth_ == Viewport::kLogicalWidth && outputHeight_ == Viewport::kLogicalHeight;
  int width = 0, height = 0;
  if (smallCanvas_) SDL_QueryTexture(smallCanvas_, nullptr, nullptr, &width, &height);
  const bool small = viewport_.scale() < 1;
  // An existing small canvas survives only while the scale stays below 1 and its size still equals
  // the letterbox's. Otherwise it is dropped here, and the next step makes a new one if the window
  // is still small.
  if (smallCanvas_ && (!small || width != viewport_.width() || height != viewport_.height())) {
    SDL_DestroyTexture(smallCanvas_);
    smallCanvas_ = nullptr;
  }
  if (small && !smallCanvas_) {
    smallCanvas_ =
        SDL_CreateTexture(renderer_, canvasFormat_, SDL_TEXTUREACCESS_TARGET, viewport_.width(), viewport_.height());
    if (smallCanvas_)
      SDL_SetTextureBlendMode(smallCanvas_, SDL_BLENDMODE_NONE);
    else
      engine::Log::Warning(std::string("The small window is drawn by scaling the canvas: ") + SDL_GetError());
  }
}

void GameWindow::ToggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The new size is taken over at once, so that the next frame does not use the old letterbox.
  Resized();
}

void GameWindow::BeginCanvas(bool exactCanvas) {
  // Present reads this flag later to copy the same texture. Resized may free that texture, so it
  // belongs between frames and not between BeginCanvas and Present.
  drewSmall_ = smallCanvas_ && !exactCanvas;
  SDL_SetRenderTarget(renderer_, direct_ ? nullptr : drewSmall_ ? smallCanvas_ : canvas_);
  // After the target: SDL resets the scale for each new one.
  if (drewSmall_) SDL_RenderSetScale(renderer_, viewport_.scale(), viewport_.scale());
}

Status GameWindow::SaveScreenshot(const std::filesystem::path& file) {
  // Selects the full-size target even if the last frame went to the small canvas, whose pixels are
  // not read here.
  SDL_SetRenderTarget(renderer_, direct_ ? nullptr : canvas_);
  engine::Picture picture(Viewport::kLogicalWidth, Viewport::kLogicalHeight);
  std::vector<uint8_t> rows(static_cast<size_t>(Viewport::kLogicalWidth) * Viewport::kLogicalHeight * 4);
  const int pitch = Viewport::kLogicalWidth * 4;
  // RGBA32 names a byte order, not a word layout, so on any machine the four bytes are red, green,
  // blue and alpha in turn.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rows.data(), pitch) != 0)
    return Error{"screenshot " + file.string() + ": cannot read the canvas: " + SDL_GetError()};
  // Screen rows run top down, picture rows bottom up.
  for (int y = 0; y < Viewport::kLogicalHeight; ++y) {
    // Picture row 0 takes screen row 719, and picture row 719 takes screen row 0. The alpha that
    // was read is ignored and set to 255.
    const uint8_t* row = &rows[static_cast<size_t>(Viewport::kLogicalHeight - 1 - y) * pitch];
    for (int x = 0; x < Viewport::kLogicalWidth; ++x)
      picture.Set(x, y, {row[4 * x], row[4 * x + 1], row[4 * x + 2], 255});
  }
  const std::vector<uint8_t> png = platform::EncodePng(picture);
  std::error_code error;
  // The error is not checked here: if the folder cannot be made, the file cannot be written and
  // the test below reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffered bytes, so a write that fails only at this point still shows in
  // the stream state.
  out.close();
  if (!out) return Error{"screenshot " + file.string() + ": cannot write the file"};
  return {};
}

void GameWindow::Present(const std::vector<SDL_Rect>& damage) {
  const bool whole = damage.size() == 1 && damage[0].x <= 0 && damage[0].y <= 0 &&
                     damage[0].w >= Viewport::kLogicalWidth && damage[0].h >= Viewport::kLogicalHeight;
  if (!direct_ || whole) {
    Present();
    return;
  }
  // SDL may still hold queued draw commands. They must reach the window's surface before parts of
  // it are shown, and also when nothing is shown, as the surface carries over to the next frame.
  SDL_RenderFlush(renderer_);
  if (damage.empty()) return;  // the window already shows this frame
  if (SDL_UpdateWindowSurfaceRects(window_, damage.data(), static_cast<int>(damage.size())) != 0) Present();
}

void GameWindow::Present() {
  if (direct_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  // The canvas cannot be copied while it is itself the target, so drawing goes back to the window
  // first.
  SDL_SetRenderTarget(renderer_, nullptr);
  const SDL_Rect target{viewport_.x(), viewport_.y(), viewport_.width(), viewport_.height()};
  // Bars only where the canvas leaves some.
  if (target.x > 0 || target.y > 0 || target.w < outputWidth_ || target.h < outputHeight_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, drewSmall_ ? smallCanvas_ : canvas_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace doodle::app
