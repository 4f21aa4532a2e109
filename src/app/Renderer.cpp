/*
 * Paints the scenes of the engine through a list of drawing operations instead of directly. Draw
 * walks the node trees, and the widget methods break each widget down into fills and copies that
 * Add records with their pixel bounds. FindDamage then compares the list with the previous
 * frame's, and Submit sends SDL the operations that touch a changed part. The order of the list is
 * the painting order, so later entries cover earlier ones. Textures belong to the text and picture
 * caches, whose EndFrame must come after the last Submit because it may destroy them.
 */
#include "app/Renderer.h"

#include <algorithm>
#include <cmath>

#include "app/RenderableText.h"
#include "app/Viewport.h"
#include "engine/Palette.h"
#include "engine/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace doodle::app {

using engine::Color;
using engine::Rect;
namespace palette = engine::palette;
namespace ui = engine::ui;

namespace {

constexpr float kU = Renderer::kUiPixel;
constexpr SDL_Rect kCanvas{0, 0, Viewport::kLogicalWidth, Viewport::kLogicalHeight};
// More separate changed parts than this are drawn as their one bounding part.
constexpr size_t kMostDamageParts = 16;

// Clamped before rounding, so a value outside 0 to 1 cannot wrap round in the byte; 0.5 gives 128.
SDL_Color ToSdl(Color c, float alpha) {
  auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

SDL_FRect ToSdl(Rect r) { return {r.x, r.y, r.width, r.height}; }

// Paper has a shade of its own in the palette; other colours keep 78% of each channel and their
// alpha.
Color Darker(Color c) {
  if (c == palette::Paper) return palette::PaperShade;
  return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
}

// A negative amount grows the rect, which the focus ring relies on. The size stops at zero: a
// width of 10 inset by 6 gives 0, not -2.
Rect Inset(Rect r, float by) {
  return {r.x + by, r.y + by, std::max(0.0f, r.width - 2 * by), std::max(0.0f, r.height - 2 * by)};
}

int TtfAlign(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case ui::TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_CENTER;
  }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile)
    : renderer_(renderer), text_(renderer, fontFile), pictures_(renderer) {
  // The bar is filled once here, as its colours do not depend on the picker; the square is filled
  // in DrawColorPicker when the hue is known. Half a row is added to sample row centres: row 0
  // gets hue 0.995 and row 95 gets 0.005.
  hueBar_ = engine::Picture(1, 96);
  for (int y = 0; y < 96; ++y) {
    // Hue runs from the top (0) to the bottom (1); picture rows count from the bottom.
    Color c = ui::ColorPicker::FromHsv(1.0f - (y + 0.5f) / 96, 1, 1);
    hueBar_.Set(
        0, y, {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255), 255});
  }
  hueBar_.pointFilter = false;
  saturationSquare_ = engine::Picture(32, 32);
  saturationSquare_.pointFilter = false;
}

Renderer::~Renderer() = default;

// With frames kept, Draw leaves unchanged pixels alone, so the render target must still hold the
// previous frame. Turning this off also forgets the last list, so the first frame after turning it
// on again is drawn whole.
void Renderer::KeepFrames(bool keeps) {
  if (!keeps) lastValid_ = false;
  keepFrames_ = keeps;
}

void Renderer::Draw(const engine::Engine& engine) {
  time_ = engine.time().unscaledTime;
  // A window smaller than the canvas draws at its own size (GameWindow scales the output): text
  // is then made at that size instead of losing rows to the scaling.
  float scaleY = 1;
  SDL_RenderGetScale(renderer_, &textScale_, &scaleY);
  if (textScale_ <= 0) textScale_ = 1;
  ops_.clear();
  Op clear;
  clear.kind = Op::Kind::Clear;
  clear.color = ToSdl(palette::Night, 1);
  // The clear has to replace what was there, whatever alpha the palette colour has.
  clear.color.a = 255;
  clear.target = {0, 0, static_cast<float>(kCanvas.w), static_cast<float>(kCanvas.h)};
  clear.opaque = true;
  Add(clear);
  // Overlays are collected during the walk and run after it, so an open dropdown list lies over
  // later widgets and scenes. They refer to widgets directly and must therefore run within the
  // same Draw.
  overlays_.clear();
  for (engine::Scene* scene : engine.scenes().ScenesInDrawOrder()) DrawNode(scene->root(), 1);
  for (auto& overlay : overlays_) overlay();
  DrawFocusRing(engine);
  FindDamage();
  // Most screens start with a sky or a ground over the whole canvas: the clear under it would only
  // be painted over. SDL truncates towards zero, so a cover that reaches the edges in floats still
  // does in pixels.
  const SDL_FRect* cover = ops_.size() > 1 && ops_[1].opaque ? &ops_[1].target : nullptr;
  // Judged from the first drawing after the clear, and only at scale 1. The clear can then be
  // skipped in partial redraws too, because a cover of the whole canvas meets every damaged part.
  const bool covered = cover && textScale_ == 1 && scaleY == 1 && cover->x <= 0 && cover->y <= 0 &&
                       cover->x + cover->w >= static_cast<float>(kCanvas.w) &&
                       cover->y + cover->h >= static_cast<float>(kCanvas.h);
  const bool whole = damage_.size() == 1 && SDL_RectEquals(&damage_[0], &kCanvas);
  // Each part replays the list in its original order under its own clip. An unchanged frame has no
  // parts and submits nothing.
  for (const SDL_Rect& part : damage_) {
    if (!whole) SDL_RenderSetClipRect(renderer_, &part);
    for (const Op& op : ops_) {
      if (op.kind == Op::Kind::Clear && covered) continue;
      if (whole || SDL_HasIntersection(&op.bounds, &part)) Submit(op, whole ? nullptr : &part);
    }
  }
  if (!whole) SDL_RenderSetClipRect(renderer_, nullptr);
  // The swap keeps both buffers' memory for reuse. Textures named in the old list may be destroyed
  // later; that is harmless as lastOps_ is compared and not drawn.
  lastOps_.swap(ops_);
  lastValid_ = keepFrames_;
  text_.EndFrame();
  pictures_.EndFrame();
}

// The generation is compared beside the pointer because a texture can get new pixels in place, or
// a new texture can land on a freed one's address. Bounds and scaled are left out, as Add derives
// them from what is compared.
bool Renderer::Op::operator==(const Op& o) const {
  auto same = [](const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  return kind == o.kind && blend == o.blend && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
         color.a == o.color.a && same(target, o.target) && texture == o.texture && generation == o.generation &&
         cropped == o.cropped && (!cropped || SDL_RectEquals(&source, &o.source)) && degrees == o.degrees &&
         centre.x == o.centre.x && centre.y == o.centre.y && flip == o.flip;
}

// Fills in bounds and scaled, on which damage and clipping depend, so operations must enter the
// list through here.
void Renderer::Add(Op op) {
  // A step gone wrong can leave a drawing at no place at all: SDL's turned copy crashes on one,
  // and there is nothing to show.
  const float place[] = {op.target.x, op.target.y, op.target.w, op.target.h, op.centre.x, op.centre.y};
  if (!std::isfinite(op.degrees) ||
      !std::all_of(std::begin(place), std::end(place), [](float v) { return std::isfinite(v); }))
    return;
  // Whole pixels round the target, a pixel wider than SDL's own rounding; a turned copy takes
  // the box round its target turned either way, and a little more for SDL's turned surface.
  float left = op.target.x, top = op.target.y, right = op.target.x + op.target.w, bottom = op.target.y + op.target.h;
  float margin = 1;
  // The four corners are turned round the centre by the angle and by its opposite, and the box
  // grows to hold all eight points. It starts at the centre itself, so it also contains that
  // point.
  if (op.degrees != 0) {
    const float cx = op.target.x + op.centre.x, cy = op.target.y + op.centre.y;
    left = right = cx;
    top = bottom = cy;
    for (double degrees : {op.degrees, -op.degrees}) {
      const double turn = degrees * M_PI / 180;
      const float c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
      for (float x : {op.target.x, op.target.x + op.target.w})
        for (float y : {op.target.y, op.target.y + op.target.h}) {
          const float tx = cx + (x - cx) * c - (y - cy) * s, ty = cy + (x - cx) * s + (y - cy) * c;
          left = std::min(left, tx);
          right = std::max(right, tx);
          top = std::min(top, ty);
          bottom = std::max(bottom, ty);
        }
    }
    margin = 3;
  }
  // Far off the canvas is as good as a little off it, and stays within an int.
  auto pixel = [](float at) { return std::clamp(at, -1e6f, 1e6f); };
  // A target from x 10.4 to 30.4 becomes 9.4 to 31.4 with the margin and then 9 to 32 in whole
  // pixels. Bounds that are too small would leave old pixels behind; larger ones only cost some
  // drawing.
  const float x0 = std::floor(pixel(left - margin)), y0 = std::floor(pixel(top - margin));
  const float x1 = std::ceil(pixel(right + margin)), y1 = std::ceil(pixel(bottom + margin));
  const SDL_Rect box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  // An operation off the canvas stays in the list with empty bounds, so it adds no damage.
  if (!SDL_IntersectRect(&box, &kCanvas, &op.bounds)) op.bounds = {0, 0, 0, 0};
  if (op.kind == Op::Kind::Copy) {
    int width = 0, height = 0;
    SDL_QueryTexture(op.texture, nullptr, nullptr, &width, &height);
    if (op.cropped) width = op.source.w, height = op.source.h;
    // Sizes are compared after truncation: a 16-pixel texture onto 16.7 pixels is unscaled, onto
    // 64 it is scaled.
    op.scaled =
        std::trunc(op.target.w) != static_cast<float>(width) || std::trunc(op.target.h) != static_cast<float>(height);
  }
  ops_.push_back(op);
}

// Where this frame's list differs from the last one's, as disjoint rects: a pixel outside them is
// touched by the same drawings in the same order as last frame, so it already shows this frame.
void Renderer::FindDamage() {
  // An empty result means nothing changed, while one part equal to the canvas means a full redraw,
  // which Draw handles without a clip.
  damage_.clear();
  if (!keepFrames_ || !lastValid_) {
    damage_.push_back(kCanvas);
    return;
  }
  // Past a few dozen changed drawings, piecing the damage together costs more than it saves.
  constexpr size_t kMostParts = 4 * kMostDamageParts;
  std::vector<SDL_Rect> parts;
  auto add = [&parts](const Op& op) {
    // Collecting stops one past the limit, which is enough for the check below to choose the whole
    // canvas.
    if (op.bounds.w > 0 && op.bounds.h > 0 && parts.size() <= kMostParts) parts.push_back(op.bounds);
  };
  const size_t count = ops_.size(), lastCount = lastOps_.size();
  if (count == lastCount) {
    for (size_t i = 0; i < count; ++i)
      if (!(ops_[i] == lastOps_[i])) {
        // Both places count: the new one has to be painted and the old one uncovered.
        add(ops_[i]);
        add(lastOps_[i]);
      }
  } else {
    // Something appeared or went: what the two lists share at either end stays.
    size_t head = 0, tail = 0;
    while (head < std::min(count, lastCount) && ops_[head] == lastOps_[head]) ++head;
    while (tail < std::min(count, lastCount) - head && ops_[count - 1 - tail] == lastOps_[lastCount - 1 - tail]) ++tail;
    // With A B C last time and A X B C now, the head is 1 and the tail 2, so X alone is damage.
    // The tail is limited to what the head left over, or a repeated drawing could be counted at
    // both ends.
    for (size_t i = head; i < count - tail; ++i) add(ops_[i]);
    for (size_t i = head; i < lastCount - tail; ++i) add(lastOps_[i]);
  }
  if (parts.size() > kMostParts) {
    damage_.push_back(kCanvas);
    return;
  }
  // Disjoint, so nothing is drawn twice, and holding every resampled copy they touch whole.
  for (bool changed = true; changed;) {
    // Growing a part can make it touch another scaled copy or another part, so both passes repeat
    // until nothing changes. That ends, because parts grow only within the canvas and each merge
    // leaves one fewer.
    changed = false;
    for (const Op& op : ops_) {
      if (!op.scaled) continue;
      for (SDL_Rect& part : parts) {
        SDL_Rect joined;
        if (!SDL_HasIntersection(&op.bounds, &part)) continue;
        SDL_UnionRect(&part, &op.bounds, &joined);
        if (SDL_RectEquals(&joined, &part)) continue;
        part = joined;
        changed = true;
      }
    }
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j) {
        if (!SDL_HasIntersection(&parts[i], &parts[j])) continue;
        SDL_UnionRect(&parts[i], &parts[j], &parts[i]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
        // Starts over with the part after i, since the grown part may now meet one it missed
        // before.
        j = i;
        changed = true;
      }
  }
  long area = 0;
  for (const SDL_Rect& part : parts) area += static_cast<long>(part.w) * part.h;
  // Drawing most of the canvas in pieces costs more than drawing it whole.
  if (area * 2 > static_cast<long>(kCanvas.w) * kCanvas.h || parts.size() > kMostDamageParts)
    damage_.push_back(kCanvas);
  else
    damage_ = std::move(parts);
}

// A null clip means the whole canvas is redrawn; otherwise Draw has already set the same rect as
// SDL's clip.
void Renderer::Submit(const Op& op, const SDL_Rect* clip) {
  switch (op.kind) {
    case Op::Kind::Clear:
      SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
      if (!clip) {
        SDL_RenderClear(renderer_);
        return;
      }
      // A clear ignores the clip; the same colour filled unblended gives the same pixels.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, clip);
      return;
    case Op::Kind::Fill:
      SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_SetRenderDrawBlendMode(renderer_, op.blend);
      SDL_RenderFillRectF(renderer_, &op.target);
      return;
    case Op::Kind::Copy:
      // Blend mode and modulation belong to the texture, and several operations may share one with
      // different values, so they are set again for each copy.
      SDL_SetTextureBlendMode(op.texture, op.blend);
      SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.color.a);
      if (op.degrees == 0 && !op.flip)
        SDL_RenderCopyF(renderer_, op.texture, op.cropped ? &op.source : nullptr, &op.target);
      else
        SDL_RenderCopyExF(renderer_, op.texture, op.cropped ? &op.source : nullptr, &op.target, op.degrees, &op.centre,
                          op.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      return;
  }
}

// Gold inside an ink edge, one UI pixel each, just outside the widget so its own outline shows.
void Renderer::DrawFocusRing(const engine::Engine& engine) {
  if (!engine.focus().Visible()) return;
  const engine::Node* node = engine.focus().Focused();
  // The negative inset pushes the ring out by two UI pixels: ink takes the outer one, gold the one
  // next to the widget.
  const Rect rect = Inset(node->WorldRect(), -2 * kU);
  Outline(rect, palette::Ink, 1, kU);
  Outline(Inset(rect, kU), palette::Gold, 1, kU);
}

// Alpha multiplies down the tree: a child at 0.5 under a parent at 0.5 is drawn at 0.25. An
// inactive, dying or wholly transparent node takes its children with it.
void Renderer::DrawNode(const engine::Node& node, float parentAlpha) {
  if (!node.activeSelf() || node.IsDestroyPending()) return;
  const float alpha = parentAlpha * node.alpha;
  if (alpha <= 0) return;
  const Rect rect = node.WorldRect();
  // The first matching type wins, and a behaviour that matches none draws nothing, so a new kind
  // of widget needs a branch here.
  for (const auto& behaviour : node.behaviours()) {
    if (!behaviour->enabled()) continue;
    const engine::Behaviour* b = behaviour.get();
    if (auto* panel = dynamic_cast<const ui::Panel*>(b))
      DrawPanel(*panel, rect, alpha);
    else if (auto* image = dynamic_cast<const ui::Image*>(b))
      DrawImage(*image, alpha);
    else if (auto* text = dynamic_cast<const ui::Text*>(b))
      DrawText(*text, rect, alpha);
    else if (auto* button = dynamic_cast<const ui::Button*>(b))
      DrawButton(*button, rect, alpha);
    else if (auto* slider = dynamic_cast<const ui::Slider*>(b))
      DrawSlider(*slider, rect, alpha);
    else if (auto* field = dynamic_cast<const ui::InputField*>(b))
      DrawInputField(*field, rect, alpha);
    else if (auto* dropdown = dynamic_cast<const ui::Dropdown*>(b))
      DrawDropdown(*dropdown, rect, alpha);
    else if (auto* picker = dynamic_cast<const ui::ColorPicker*>(b))
      DrawColorPicker(*picker, rect, alpha);
  }
  // Children come after their parent's own behaviours and so lie on top of them, later siblings
  // over earlier ones.
  for (const auto& child : node.children()) DrawNode(*child, alpha);
}

void Renderer::Fill(Rect rect, Color color, float alpha) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const SDL_Color c = ToSdl(color, alpha);
  // An alpha that rounds to 0 would leave the pixels as they are, so it is not recorded.
  if (c.a == 0) return;
  // Opaque fills skip blending: the software renderer fills far faster that way.
  Op op;
  op.kind = Op::Kind::Fill;
  op.color = c;
  op.blend = c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  op.target = ToSdl(rect);
  op.opaque = c.a == 255;
  Add(op);
}

void Renderer::Outline(Rect r, Color color, float alpha, float t) {
  // The thickness is held to half the smaller side so that opposite edges cannot overlap. The side
  // strips leave out the corners, which the top and bottom already cover; a translucent outline
  // would otherwise be darker there.
  t = std::min({t, r.width / 2, r.height / 2});
  Fill({r.x, r.y, r.width, t}, color, alpha);
  Fill({r.x, r.Bottom() - t, r.width, t}, color, alpha);
  Fill({r.x, r.y + t, t, r.height - 2 * t}, color, alpha);
  Fill({r.Right() - t, r.y + t, t, r.height - 2 * t}, color, alpha);
}

// Paper fill, one-UI-pixel ink outline and a darker bottom edge: the look of every panel.
void Renderer::Box(Rect rect, Color fill, Color outline, float alpha, bool shadedBottom) {
  // The order matters: the outline goes last, over the rim of the fill. A rect up to three UI
  // pixels high has no room for the shade between the outlines.
  Fill(rect, fill, alpha);
  if (shadedBottom && rect.height > 3 * kU)
    Fill({rect.x + kU, rect.Bottom() - 2 * kU, rect.width - 2 * kU, kU}, Darker(fill), alpha);
  Outline(rect, outline, alpha);
}

void Renderer::DrawPanel(const ui::Panel& panel, Rect rect, float alpha) {
  Fill(rect, panel.fill, alpha);
  if (panel.shadedBottom && rect.height > 3 * kU) {
    const float inset = panel.outlined ? kU : 0;
    // Without an outline the shaded strip moves down to the very edge and takes the full width.
    Fill({rect.x + inset, rect.Bottom() - inset - kU, rect.width - 2 * inset, kU}, Darker(panel.fill), alpha);
  }
  if (panel.outlined) Outline(rect, panel.outline, alpha);
}

void Renderer::DrawImage(const ui::Image& image, float alpha) {
  const Rect rect = image.DrawRect();
  // An image without pixels serves as a plain rectangle in its colour.
  if (!image.picture || image.picture->empty()) {
    Fill(rect, image.color, alpha);
    return;
  }
  const engine::Node& node = image.node();
  const Rect nodeRect = node.WorldRect();
  // The pivot belongs to the node's rect, but SDL wants it relative to the drawn rect, which may
  // start elsewhere. A node at x 100, 50 wide with pivot 0.5, turns round x 125; if the image
  // starts at 110, the centre is 15.
  const SDL_FPoint centre{nodeRect.x + node.pivot.x * nodeRect.width - rect.x,
                          nodeRect.y + node.pivot.y * nodeRect.height - rect.y};
  const double degrees = node.WorldRotation();
  AddCopy(pictures_.Prepare(*image.picture, ToSdl(image.color, alpha), ToSdl(rect), image.flipX, degrees != 0),
          image.flipX, degrees, centre);
}

void Renderer::AddCopy(const PictureCache::Copy& copy, bool flipX, double degrees, SDL_FPoint centre) {
  if (!copy.texture || (copy.cropped && (copy.source.w <= 0 || copy.source.h <= 0))) return;
  Op op;
  op.kind = Op::Kind::Copy;
  // Read now, while it is still the mode Prepare chose: another use of the same texture later in
  // the walk may change it before Submit runs.
  SDL_GetTextureBlendMode(copy.texture, &op.blend);
  op.color = copy.tint;
  op.target = copy.target;
  op.texture = copy.texture;
  op.generation = copy.generation;
  op.cropped = copy.cropped;
  op.source = copy.source;
  op.degrees = degrees;
  op.centre = centre;
  // A texture that is already mirrored must not be flipped back.
  op.flip = flipX && !copy.mirrored;
  op.opaque = copy.opaque;
  Add(op);
}

void Renderer::DrawTextTexture(const TextTexture& texture, float x, float y, float alpha) {
  if (!texture.texture) return;
  // Whole output pixels keep the pixel font sharp; the texture is already at the output's size.
  const float s = textScale_;
  // At scale 0.5 an x of 101 is 50.5 output pixels, rounded to 51 and returned as 102. The size is
  // divided by the same scale, so that SDL's scaling brings the texture back to its own pixels.
  const SDL_FRect target{std::round(x * s) / s, std::round(y * s) / s, static_cast<float>(texture.width) / s,
                         static_cast<float>(texture.height) / s};
  Op op;
  op.kind = Op::Kind::Copy;
  SDL_GetTextureBlendMode(texture.texture, &op.blend);
  // White modulation leaves the texture's colours alone; only the fade is applied here.
  op.color = {255, 255, 255, static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255)};
  op.target = target;
  op.texture = texture.texture;
  op.generation = texture.generation;
  Add(op);
}

// At scale 0.5 size 32 becomes 16; at 0.25 size 16 would become 4 and is held at 8.
int Renderer::OutputSize(int size) const {
  return textScale_ == 1 ? size : std::max(8, static_cast<int>(std::lround(static_cast<float>(size) * textScale_)));
}

// Takes and returns canvas units, while the text cache measures in output pixels: at scale 0.5 a
// wrap width of 200 is passed as 100. Zero means no wrapping, so a positive width is kept at 1 or
// more.
SDL_FPoint Renderer::MeasureText(const std::string& text, int size, int wrapWidth, int align) {
  const int outputWrap = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth * textScale_))) : 0;
  const SDL_Point measured = text_.Measure(text, OutputSize(size), outputWrap, align);
  return {static_cast<float>(measured.x) / textScale_, static_cast<float>(measured.y) / textScale_};
}

// Converts size and wrap width just as MeasureText does; if the two differed, measured and drawn
// text would no longer match.
const TextTexture& Renderer::TextOf(const std::string& text, int size, SDL_Color color, int wrapWidth, int align) {
  const int outputWrap = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth * textScale_))) : 0;
  return text_.Get(text, OutputSize(size), color, outputWrap, align);
}

// Returns the rect the text takes up, which may be smaller or larger than the one given. The text
// is centred vertically, and an empty label returns zero size at the rect's corner.
Rect Renderer::DrawLabel(const Label& label, Rect rect, float alpha) {
  if (label.text.empty()) return {rect.x, rect.y, 0, 0};
  const int wrapWidth = label.wrap ? std::max(1, static_cast<int>(rect.width)) : 0;
  const int align = TtfAlign(label.align);
  int size = SnapFontSize(static_cast<float>(label.size));
  SDL_Color color = ToSdl(label.color, 1);
  SDL_FPoint measured{};
  // Starts at 16, 32, 48 or 64 and goes down by 16, so it ends after at most four passes, at the
  // first size that fits or at 16.
  for (;; size -= 16) {
    if (text_.hasFont()) {
      // Measured from the texture that is drawn, so the label is made once.
      const TextTexture& made = TextOf(label.text, size, color, wrapWidth, align);
      measured = {static_cast<float>(made.width) / textScale_, static_cast<float>(made.height) / textScale_};
    } else {
      measured = MeasureText(label.text, size, wrapWidth, align);
    }
    // The glyphs of the last line fill its nominal size, but every line before it takes the font's
    // whole line box, which is half as tall again.
    const float lineSkip = static_cast<float>(text_.LineSkip(OutputSize(size))) / textScale_;
    // With size 32 and a line skip of 48, text 96 high counts as 2 lines and its glyphs need 48 +
    // 32 = 80. The one-pixel tolerance below absorbs rounding.
    const int lines = std::max(1, static_cast<int>(std::lround(measured.y / lineSkip)));
    const float glyphs = static_cast<float>(lines - 1) * lineSkip + static_cast<float>(size);
    // Wrapped text is tested for height only, since its width was already given to the font as the
    // limit.
    const bool fits = glyphs <= rect.height + 1 && (label.wrap || measured.x <= rect.width + 1);
    if (fits || !label.shrinkToFit || size <= 16) break;
  }
  float x = rect.x;
  if (label.align == ui::TextAlign::Center) x = rect.x + (rect.width - measured.x) / 2;
  if (label.align == ui::TextAlign::Right) x = rect.Right() - measured.x;
  const float y = rect.y + (rect.height - measured.y) / 2;
  if (!text_.hasFont()) {
    // Without the font: a hollow box for each character cell keeps the layout readable as layout.
    float cx = x;
    for (unsigned char c : label.text) {
      // UTF-8 continuation bytes are skipped, so a character of several bytes gets one box. At
      // size 32 an ASCII character is 16 wide and another one 32.
      if ((c & 0xC0) == 0x80) continue;
      const float w = c < 0x80 ? size / 2.0f : static_cast<float>(size);
      if (c != ' ') Outline({cx + 2, y + 2, w - 4, size - 4.0f}, label.color, alpha, 2);
      cx += w;
    }
    return {x, y, static_cast<float>(measured.x), static_cast<float>(measured.y)};
  }
  if (label.shadow) {
    const float offset = size >= 32 ? kU : kU / 2;
    // The shadow goes first so that the text lies over it. Both calls use the same size and
    // wrapping, so the two line up.
    DrawTextTexture(TextOf(label.text, size, ToSdl(palette::Ink, 1), wrapWidth, align), x + offset, y + offset,
                    alpha * label.color.a);
  }
  DrawTextTexture(TextOf(label.text, size, color, wrapWidth, align), x, y, alpha * label.color.a);
  return {x, y, static_cast<float>(measured.x), static_cast<float>(measured.y)};
}

void Renderer::DrawText(const ui::Text& text, Rect rect, float alpha) {
  DrawLabel({RenderableText(text.DisplayText()), text.fontSize, text.color, text.align, text.wrap, text.shrinkToFit,
             text.shadow},
            rect, alpha);
}

void Renderer::DrawButton(const ui::Button& button, Rect rect, float alpha) {
  const Color fill = button.interactable ? button.fill : button.disabledFill;
  if (button.IsPressedVisual()) {
    // Squashed: the top comes down one UI pixel and the shaded edge disappears, as if pushed in.
    const Rect pressed{rect.x - kU / 2, rect.y + kU, rect.width + kU, rect.height - kU};
    Box(pressed, fill, palette::Ink, alpha, false);
    // The label follows the pushed-in box, so it moves down with it.
    DrawLabel({RenderableText(button.DisplayLabel()), button.fontSize, button.textColor}, Inset(pressed, 2 * kU),
              alpha);
    return;
  }
  Box(rect, fill, palette::Ink, alpha, true);
  Rect inner = Inset(rect, 2 * kU);
  inner.height -= kU;  // above the shaded edge
  DrawLabel({RenderableText(button.DisplayLabel()), button.fontSize, button.textColor}, inner, alpha);
}

void Renderer::DrawSlider(const ui::Slider& slider, Rect rect, float alpha) {
  const float trackHeight = 4 * kU;
  const float handleWidth = std::min(rect.width, 6 * kU);
  const Rect track{rect.x, rect.y + (rect.height - trackHeight) / 2, rect.width, trackHeight};
  Fill(track, palette::White, alpha);
  // The handle's travel is the width less the handle, so it stays inside at both ends. In a slider
  // 200 wide with a handle of 20, value 0.5 puts it at 90, and the fill ends under its middle at
  // 100.
  const float along = slider.NormalizedValue() * (rect.width - handleWidth);
  Fill({track.x, track.y, along + handleWidth / 2, track.height}, slider.interactable ? palette::Sky : palette::Stone,
       alpha);
  Outline(track, palette::Ink, alpha);
  Box({rect.x + along, rect.y, handleWidth, rect.height}, palette::Paper, palette::Ink, alpha, true);
}

void Renderer::DrawInputField(const ui::InputField& field, Rect rect, float alpha) {
  Box(rect, field.interactable ? palette::White : palette::Paper, field.isFocused() ? palette::Sea : palette::Ink,
      alpha, false);
  const Rect inner = Inset(rect, 3 * kU);
  const bool showsPlaceholder = field.text().empty() && field.composition().empty();
  const std::string shown = RenderableText(field.DisplayText());
  const Label label{shown, field.fontSize, showsPlaceholder ? palette::Stone : palette::Ink, ui::TextAlign::Left, false,
                    true,  false};
  // Its rect gives the baseline for the composition underline below.
  const Rect drawn = DrawLabel(label, inner, alpha);
  if (!field.isFocused()) return;
  const int size = SnapFontSize(static_cast<float>(field.fontSize));
  // The text up to the caret is cleaned like the shown text; characters dropped from one but not
  // the other would shift the caret.
  const std::string before = RenderableText(engine::Utf8::Prefix(field.text(), field.caret()));
  const float caretX = inner.x + (before.empty() ? 0 : MeasureText(before, size, 0, TTF_WRAPPED_ALIGN_LEFT).x);
  if (!field.composition().empty()) {
    const float compositionWidth = MeasureText(RenderableText(field.composition()), size, 0, TTF_WRAPPED_ALIGN_LEFT).x;
    // Underlines the text an input method is still composing, from the caret onwards.
    Fill({caretX, drawn.y + size, compositionWidth, kU / 2}, palette::Sea, alpha);
  }
  // At 0.3 s the product truncates to 0 and the caret shows; at 0.7 s it is 1 and the caret is
  // hidden.
  const bool caretOn = static_cast<int64_t>(time_ * 2) % 2 == 0;  // blinks twice a second
  if (caretOn)
    Fill({std::round(caretX), inner.y + (inner.height - size) / 2, kU / 2, static_cast<float>(size)}, palette::Ink,
         alpha);
}

void Renderer::DrawDropdown(const ui::Dropdown& dropdown, Rect rect, float alpha) {
  Box(rect, dropdown.interactable ? palette::Paper : palette::Stone, palette::Ink, alpha, true);
  const float arrowSpace = 10 * kU;
  Rect captionRect = Inset(rect, 3 * kU);
  captionRect.width -= arrowSpace;
  DrawLabel({RenderableText(dropdown.CaptionText()), dropdown.fontSize, palette::Ink, ui::TextAlign::Left, false},
            captionRect, alpha);
  // A pixel triangle, pointing down when closed and up when open.
  const float cx = rect.Right() - arrowSpace / 2 - kU, cy = rect.y + rect.height / 2;
  // Row 0 is the widest, six UI pixels. Closed, the rows go downwards from there; open, they go
  // upwards, which turns the tip round.
  for (int row = 0; row < 3; ++row) {
    const float half = (3 - row) * kU;
    const float y = dropdown.isExpanded() ? cy + kU - row * kU : cy - 2 * kU + row * kU;
    Fill({cx - half, y, 2 * half, kU}, palette::Ink, alpha);
  }
  // The list is put off until the scenes are drawn. The alpha is captured by value because it
  // belongs to this walk of the tree.
  if (dropdown.isExpanded()) overlays_.push_back([this, &dropdown, alpha] { DrawDropdownList(dropdown, alpha); });
}

void Renderer::DrawDropdownList(const ui::Dropdown& dropdown, float alpha) {
  for (int i = 0; i < static_cast<int>(dropdown.options.size()); ++i) {
    const Rect option = dropdown.OptionRect(i);
    // The current value stands out by its fill; option rects come from the dropdown itself, not
    // from the rect of its closed box.
    Box(option, i == dropdown.value() ? palette::Sky : palette::Paper, palette::Ink, alpha, false);
    DrawLabel({RenderableText(dropdown.OptionText(i)), dropdown.fontSize, palette::Ink, ui::TextAlign::Left, false},
              Inset(option, 3 * kU), alpha);
  }
}

void Renderer::DrawColorPicker(const ui::ColorPicker& picker, Rect, float alpha) {
  const Rect square = picker.SquareRect();
  const Rect bar = picker.HueBarRect();
  // The 1024 colours are worked out again only when the hue changes. The picture is edited in
  // place, and the cache notices by its hash.
  if (picker.hue() != squareHue_) {
    squareHue_ = picker.hue();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Saturation grows to the right, brightness upward (picture rows count from the bottom).
        Color c = ui::ColorPicker::FromHsv(squareHue_, x / 31.0f, y / 31.0f);
        saturationSquare_.Set(
            x, y,
            {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255), 255});
      }
  }
  const auto alphaMod = static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255);
  for (auto [picture, rect] : {std::pair{&saturationSquare_, square}, std::pair{&hueBar_, bar}}) {
    AddCopy(pictures_.Prepare(*picture, {255, 255, 255, alphaMod}, ToSdl(rect), false, false), false, 0, {});
    Outline(rect, palette::Ink, alpha);
  }
  // Brightness is turned over because it grows upwards while canvas y grows downwards: brightness
  // 1 puts the marker on the top edge. The hue marker needs no turning, as the bar starts with hue
  // 0 at the top.
  const float mx = square.x + picker.saturation() * square.width;
  const float my = square.y + (1 - picker.brightness()) * square.height;
  Outline({mx - 3 * kU, my - 3 * kU, 6 * kU, 6 * kU}, palette::Ink, alpha);
  Outline({mx - 2 * kU, my - 2 * kU, 4 * kU, 4 * kU}, palette::White, alpha);
  const float hy = bar.y + picker.hue() * bar.height;
  Outline({bar.x - kU, hy - 2 * kU, bar.width + 2 * kU, 4 * kU}, palette::Ink, alpha);
}

}  // namespace doodle::app
