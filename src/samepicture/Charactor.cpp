/*
 * Builds a picture cell and animates it: Init fills it from a deal, Update moves the image with a
 * wrapping phase, and the pause flag freezes that phase and dims the image.
 */
#include "samepicture/Charactor.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Panel.h"

namespace doodle::samepicture {

namespace palette = engine::palette;

Charactor& Charactor::Create(engine::Node& parent, int area, int slot, engine::Rect rect) {
  const std::string name = "Area" + std::to_string(area + 1) + "Picture" + std::to_string(slot + 1);
  engine::Node& cell = parent.AddChild(name);
  cell.SetRect(rect);
  auto& frame = cell.AddComponent<engine::ui::Panel>(palette::White);
  frame.raycastTarget = false;
  auto& picture = cell.AddComponent<Charactor>();
  picture.area_ = area;
  picture.slot_ = slot;
  // The image has a node of its own, so the bob and the dimming in Update leave the frame and the
  // key tag still.
  engine::Node& body = cell.AddChild(name + "Image");
  body.SetRect(0, 0, rect.width, rect.height);
  picture.image_ = &body.AddComponent<engine::ui::Image>();
  engine::Node& tag = cell.AddChild(name + "KeyTag");
  tag.SetRect(4, 4, 48, 28);
  tag.AddComponent<engine::ui::Panel>(palette::Ink).raycastTarget = false;
  picture.keyTag_ = &tag;
  picture.keyLabel_ = &tag.AddChild(name + "KeyLabel").AddComponent<engine::ui::Text>("", 16);
  picture.keyLabel_->node().SetRect(0, 2, 48, 24);
  picture.keyLabel_->color = palette::White;
  tag.SetActive(false);
  return picture;
}

// A deal without a charactor leaves a stone-coloured image that takes no pointer.
void Charactor::Init(const DealtPicture& dealt) {
  charactor_ = dealt.charactor;
  image_->picture = charactor_ ? charactor_->OmoteTexture() : nullptr;
  image_->color = image_->picture ? palette::White : palette::Stone;
  phase_ = dealt.animationPhase;
  speed_ = dealt.animatorSpeed;
  Resume();
}

void Charactor::SetKeyLabel(const std::string& label) {
  keyLabel_->SetText(label);
  keyTag_->SetActive(!label.empty());
}

void Charactor::Update(float dt) {
  // The idle bob: one UI pixel, each picture at its own phase and pace; a paused one holds still.
  if (!paused_) phase_ = std::fmod(phase_ + dt * speed_, 1.0f);
  // The first half of the phase lifts the image by 4, the second puts it back. A pause keeps
  // whichever height the phase had reached.
  image_->node().position.y = phase_ < 0.5f ? -4.0f : 0.0f;
  image_->node().alpha = paused_ ? 0.55f : 1.0f;
}

}  // namespace doodle::samepicture
