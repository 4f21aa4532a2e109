/*
 * Lets the player drag a rectangle over a shown photo and hands back that part of the original.
 * The selection is kept in source pixels with y upwards, while pointer positions and the frame use
 * canvas coordinates with y downwards, so SelectBetween and PlaceSelectionFrame convert in
 * opposite directions. Show takes ownership of the photo and callback; Confirm and Cancel both
 * close through Finish, which releases them. Build must run before the other instance methods, as
 * it sets the image and frame pointers.
 */
#include "paint/scene/ImageCropper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ApplicationUtility.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "sceneutil/Layout.h"

namespace doodle::paint {
namespace {

namespace palette = engine::palette;
namespace layout = sceneutil::layout;
using layout::Both;

// The photo under the selection: drags select.
class CropArea : public engine::Behaviour {
 public:
  explicit CropArea(ImageCropper& cropper) : cropper_(cropper) {}
  bool ReceivesPointer() const override { return true; }
  // Only the press point is stored; each later event selects from it to the current position, so a
  // drag can shrink or reverse freely.
  void OnPointerDown(const engine::PointerEvent& event) override { from_ = event.position; }
  void OnDrag(const engine::PointerEvent& event) override { cropper_.SelectBetween(from_, event.position); }
  void OnPointerUp(const engine::PointerEvent& event) override { cropper_.SelectBetween(from_, event.position); }

 private:
  ImageCropper& cropper_;
  engine::Vec2 from_;
};

}  // namespace

ImageCropper& ImageCropper::Build(engine::Node& parent) {
  engine::Node& root = parent.AddChild("Cropper");
  root.fillParent = true;
  root.AddComponent<engine::ui::Panel>(palette::WithAlpha(palette::Ink, 0.9f)).outlined = false;
  auto& cropper = root.AddComponent<ImageCropper>();
  layout::AddText(root, "CropTitle", {32, 24, 1216, 48},
                  Both("ドラッグして つかうところを えらんでね", "Drag over the photo to choose the part to use"))
      .color = palette::Paper;
  engine::Node& area = layout::AddNode(root, "CropImage", {192, 96, 896, 512});
  cropper.shown_ = &area.AddComponent<engine::ui::Image>();
  area.AddComponent<CropArea>(cropper);
  // A child of the photo's area, so its rectangle is relative to that area. The fill has zero
  // alpha and only the outline shows, leaving the photo visible.
  engine::Node& frame = layout::AddPanel(area, "CropSelection", {0, 0, 0, 0}, palette::WithAlpha(palette::Gold, 0),
                                         {.shadedBottom = false});
  frame.GetComponent<engine::ui::Panel>()->outline = palette::Gold;
  cropper.frame_ = &frame;
  layout::AddButton(root, "CropCancelButton", {400, 632, 224, 64}, Both("キャンセル", "Cancel"),
                    [&cropper] { cropper.Cancel(); });
  layout::AddButton(root, "CropOkButton", {656, 632, 224, 64}, Both("OK", "OK"), [&cropper] {
    cropper.Confirm();
  }).shortcut = engine::Key::Return;
  root.SetActive(false);
  return cropper;
}

// Both corners are clamped separately, so a rectangle hanging over an edge is cut, not shifted: x
// = -10 with width 30 in a 100-wide photo becomes x = 0, width 20. Negative sizes count as zero.
ImageCropper::CropRect ImageCropper::Clamp(CropRect r, int width, int height) {
  const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
  const int x1 = std::clamp(r.x + std::max(r.width, 0), 0, width);
  const int y1 = std::clamp(r.y + std::max(r.height, 0), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<engine::Picture> ImageCropper::Crop(const engine::Picture& picture, CropRect rect) {
  const CropRect r = Clamp(rect, picture.width(), picture.height());
  if (r.width <= 0 || r.height <= 0) return std::nullopt;
  engine::Picture cropped(r.width, r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) cropped.Set(x, y, picture.At(r.x + x, r.y + y));
  return cropped;
}

void ImageCropper::Show(engine::Picture source, std::function<void(std::optional<engine::Picture>)> done) {
  source_ = std::move(source);
  done_ = std::move(done);
  selection_ = {0, 0, source_.width(), source_.height()};
  const int side = std::max(source_.width(), source_.height());
  if (side > kMaxShownSide) {
    // Keeps the aspect: 4000 × 3000 becomes 1024 × 768. The minimum of 1 matters for thin strips,
    // where 5000 × 2 would otherwise get height 0.
    const int w = std::max(1, source_.width() * kMaxShownSide / side);
    const int h = std::max(1, source_.height() * kMaxShownSide / side);
    shown_->picture = std::make_shared<engine::Picture>(core::ApplicationUtility::ResizeTexture(source_, w, h));
  } else {
    shown_->picture = std::make_shared<engine::Picture>(source_);
  }
  node().SetActive(true);
  node().SetAsLastSibling();
  PlaceSelectionFrame();
}

bool ImageCropper::IsVisible() const { return node().activeSelf(); }

void ImageCropper::SetSelection(CropRect rect) {
  selection_ = Clamp(rect, source_.width(), source_.height());
  PlaceSelectionFrame();
}

void ImageCropper::SelectBetween(engine::Vec2 from, engine::Vec2 to) {
  const engine::Rect r = shown_->DrawRect();
  // Guards the divisions below; written as a negated test, it also turns away NaN sizes.
  if (!(r.width > 0 && r.height > 0) || source_.empty()) return;
  auto toSource = [&](engine::Vec2 p) {
    // Height is measured up from the bottom edge to flip y. With a 2000-pixel-wide photo drawn 400
    // wide, a point 100 from its left edge is source x 500.
    return engine::Vec2{(p.x - r.x) / r.width * source_.width(), (r.Bottom() - p.y) / r.height * source_.height()};
  };
  const engine::Vec2 a = toSource(from), b = toSource(to);
  // A press without a real drag keeps the selection: a stray tap must not select nothing.
  if (std::abs(a.x - b.x) < 1 && std::abs(a.y - b.y) < 1) return;
  // Rounds outwards so partly covered pixels are included: 10.4 to 20.1 selects 10 up to 21, a
  // width of 11.
  const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
  SetSelection({x0, y0, x1 - x0, y1 - y0});
}

void ImageCropper::PlaceSelectionFrame() {
  if (!frame_ || source_.empty()) return;
  const engine::Rect area = shown_->node().WorldRect();
  const engine::Rect r = shown_->DrawRect();
  const float sx = r.width / source_.width(), sy = r.height / source_.height();
  // The frame's top edge is the selection's upper side, y + height, because source y grows
  // upwards. At scale 0.5, y = 200 and height = 300 put it 250 above the drawn photo's bottom.
  frame_->SetRect(r.x - area.x + selection_.x * sx, r.Bottom() - area.y - (selection_.y + selection_.height) * sy,
                  selection_.width * sx, selection_.height * sy);
}

void ImageCropper::Confirm() {
  if (!IsVisible()) return;
  // Crop copies the pixels out before Finish clears source_.
  Finish(Crop(source_, selection_));
}

void ImageCropper::Cancel() {
  if (!IsVisible()) return;
  Finish(std::nullopt);
}

// All state is cleared before the callback runs, so the callback may open the cropper again
// without losing the new photo.
void ImageCropper::Finish(std::optional<engine::Picture> result) {
  auto done = std::move(done_);
  done_ = nullptr;
  node().SetActive(false);
  source_ = {};
  shown_->picture = nullptr;
  if (done) done(std::move(result));
}

void ImageCropper::Update(float) {
  if (input().WasKeyPressed(engine::Key::Escape)) Cancel();
}

}  // namespace doodle::paint
