#include "strategy/scene/end/Loser.h"

#include "engine/Engine.h"
#include "engine/ui/Image.h"

namespace doodle::strategy {

Loser& Loser::Create(engine::Node& parent, float x) {
  engine::Node& node = parent.AddChild("Loser");
  node.size = {kSize, kSize};
  node.anchor = {0.5f, 0};
  node.pivot = {0.5f, 0.5f};
  node.position = {x, kStartY};
  node.AddComponent<engine::ui::Image>();
  auto& loser = node.AddComponent<Loser>();
  loser.Image = node.Ref();
  return loser;
}

void Loser::Init(engine::PicturePtr sprite) {
  if (engine::Node* node = Image.Get())
    if (auto* image = node->GetComponent<engine::ui::Image>()) image->picture = std::move(sprite);
}

void Loser::Update(float dt) {
  engine::Node& self = node();
  self.position.y += kFallSpeed * dt;
  // Pictures on the left half turn one way, on the right half the other.
  self.rotation += (self.position.x < 0 ? -kTurnSpeed : kTurnSpeed) * dt;
  // A whole picture's size past the edge, so a turned corner is out of sight too.
  const float parentHeight = self.parent() ? self.parent()->size.y : 0;
  if (self.position.y - kSize > parentHeight) self.Destroy();
}

}  // namespace doodle::strategy
