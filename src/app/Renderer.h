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
class Renderer {
 public:
  static constexpr float kUiPixel = 4;  // one UI pixel in canvas pixels

  Renderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile);
  ~Renderer();

  void Draw(const engine::Engine& engine);
  bool hasFont() const { return text_.hasFont(); }

 private:
  // The frame's clear, done before the first drawing unless that drawing covers the whole canvas
  // with opaque pixels (opaqueCover, in canvas pixels).
  void BeforeDrawing(const SDL_FRect* opaqueCover);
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
  bool clearPending_ = false;
  std::vector<std::function<void()>> overlays_;
};

}  // namespace doodle::app
