#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureCache.h"
#include "app/TextCache.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace doodle::engine::ui {
class Button;
class ColorPicker;
class Dropdown;
class Image;
class InputField;
class Panel;
class Slider;
class Text;
}  // namespace doodle::engine::ui

namespace doodle::app {

// Draws the engine's scenes into the current render target (the 1280 × 720 canvas). It only reads
// widget state; nothing here changes the game.
//
// A frame is first listed as fills and copies, then handed to SDL. Where the target still holds
// the last frame (KeepFrames), only the parts whose drawing changed are drawn again: most screens
// change a few hundred pixels a frame, and a software frame costs what it paints.
class Renderer {
 public:
  static constexpr float kUiPixel = 4;  // one UI pixel in canvas pixels

  Renderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile);
  ~Renderer();

  void Draw(const engine::Engine& engine);
  bool hasFont() const { return text_.hasFont(); }

  // The target keeps what the last Draw left on it, unscaled (a software window of the canvas's
  // size). Off, every frame is drawn whole.
  void KeepFrames(bool keeps);
  // The target lost its pixels (a resize): the next frame is drawn whole.
  void Invalidate() { lastValid_ = false; }
  // The parts of the canvas the last Draw changed, disjoint; the whole canvas for a frame drawn whole.
  const std::vector<SDL_Rect>& Damage() const { return damage_; }

 private:
  // One drawing on the target, with everything it depends on, so two frames' lists can be compared.
  struct Op {
    enum class Kind : uint8_t { Clear, Fill, Copy };
    Kind kind = Kind::Fill;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color color{};  // the fill, or the copy's colour and alpha modulation
    SDL_FRect target{};
    SDL_Texture* texture = nullptr;
    uint64_t generation = 0;  // of the texture's pixels
    bool cropped = false;
    SDL_Rect source{};
    double degrees = 0;
    SDL_FPoint centre{};
    bool flip = false;
    bool opaque = false;  // replaces every pixel it covers
    bool scaled = false;  // SDL resamples it, so a clip would move its samples: drawn whole or not at all
    SDL_Rect bounds{};    // every pixel it may change
    bool operator==(const Op& other) const;
  };
  void Add(Op op);
  void AddCopy(const PictureCache::Copy& copy, bool flipX, double degrees, SDL_FPoint centre);
  void FindDamage();
  void Submit(const Op& op, const SDL_Rect* clip);

  void DrawNode(const engine::Node& node, float alpha);
  void DrawFocusRing(const engine::Engine& engine);
  void DrawPanel(const engine::ui::Panel& panel, engine::Rect rect, float alpha);
  void DrawImage(const engine::ui::Image& image, float alpha);
  void DrawText(const engine::ui::Text& text, engine::Rect rect, float alpha);
  void DrawButton(const engine::ui::Button& button, engine::Rect rect, float alpha);
  void DrawSlider(const engine::ui::Slider& slider, engine::Rect rect, float alpha);
  void DrawInputField(const engine::ui::InputField& field, engine::Rect rect, float alpha);
  void DrawDropdown(const engine::ui::Dropdown& dropdown, engine::Rect rect, float alpha);
  void DrawDropdownList(const engine::ui::Dropdown& dropdown, float alpha);
  void DrawColorPicker(const engine::ui::ColorPicker& picker, engine::Rect rect, float alpha);

  void Fill(engine::Rect rect, engine::Color color, float alpha);
  void Outline(engine::Rect rect, engine::Color color, float alpha, float thickness = kUiPixel);
  void Box(engine::Rect rect, engine::Color fill, engine::Color outline, float alpha, bool shadedBottom);
  struct Label {
    std::string text;
    int size = 32;
    engine::Color color;
    engine::ui::TextAlign align = engine::ui::TextAlign::Center;
    bool wrap = true;
    bool shrinkToFit = true;
    bool shadow = false;
  };
  // Draws the label inside rect, vertically centred; returns the drawn text's rect.
  engine::Rect DrawLabel(const Label& label, engine::Rect rect, float alpha);
  void DrawTextTexture(const TextTexture& texture, float x, float y, float alpha);
  // Text in canvas units, made at the output's own pixel size.
  int OutputSize(int size) const;
  SDL_FPoint MeasureText(const std::string& text, int size, int wrapWidth, int align);
  const TextTexture& TextOf(const std::string& text, int size, SDL_Color color, int wrapWidth, int align);

  SDL_Renderer* renderer_;
  TextCache text_;
  PictureCache pictures_;
  engine::Picture hueBar_;
  engine::Picture saturationSquare_;
  float squareHue_ = -1;
  double time_ = 0;
  float textScale_ = 1;  // output pixels per canvas pixel
  bool keepFrames_ = false;
  bool lastValid_ = false;
  std::vector<Op> ops_, lastOps_;
  std::vector<SDL_Rect> damage_;
  std::vector<std::function<void()>> overlays_;
};

}  // namespace doodle::app
