#pragma once

#include <functional>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Picture.h"
#include "engine/ui/Image.h"

namespace doodle::paint {

// Our own cropper: a full-screen overlay showing a photo; dragging over it selects a rectangle
// (free aspect), OK hands back the selected part, Cancel or Esc hands back nothing. It starts
// with the whole photo selected. Build() makes its nodes under a parent.
class ImageCropper : public engine::Behaviour {
 public:
  // Bigger photos are shown from a reduced copy; the crop always comes from the original.
  static constexpr int kMaxShownSide = 1024;

  // In source pixels, (0, 0) at the lower left.
  struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CropRect&, const CropRect&) = default;
  };

  static ImageCropper& Build(engine::Node& parent);

  void Show(engine::Picture source, std::function<void(std::optional<engine::Picture> cropped)> done);
  bool IsVisible() const;
  // OK: the selection, or nothing when it is empty (an empty crop counts as cancelled).
  void Confirm();
  void Cancel();

  CropRect Selection() const { return selection_; }
  // Clamped to the photo.
  void SetSelection(CropRect rect);
  const engine::Picture& Source() const { return source_; }

  // The part of `picture` inside `rect` after clamping to it; nullopt when nothing is left.
  static std::optional<engine::Picture> Crop(const engine::Picture& picture, CropRect rect);
  static CropRect Clamp(CropRect rect, int width, int height);

  // Selection from a drag between two canvas points over the shown photo.
  void SelectBetween(engine::Vec2 from, engine::Vec2 to);
  void Update(float dt) override;

 private:
  void Finish(std::optional<engine::Picture> result);
  void PlaceSelectionFrame();

  engine::Picture source_;
  CropRect selection_;
  std::function<void(std::optional<engine::Picture>)> done_;
  engine::ui::Image* shown_ = nullptr;
  engine::Node* frame_ = nullptr;
};

}  // namespace doodle::paint
