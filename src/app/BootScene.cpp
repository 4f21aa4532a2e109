/*
 * Builds a first screen from code: a sky with drifting clouds, two sample characters facing each
 * other, and a few controls. RegisterBootScene hands the scene manager a function that adds these
 * groups under the scene's root and starts the music. After that the scene lives through its
 * components: CloudDrift and Bob move their own nodes on each update, while the button and the
 * slider call back into the engine's audio.
 */
#include "app/BootScene.h"

#include <cmath>
#include <memory>

#include "core/SamplePictures.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/Png.h"

namespace doodle::app {
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;

// Returns null when the picture does not decode, after logging why; BuildCharacters then colours
// the empty image instead.
engine::PicturePtr SamplePicture(int kind) {
  auto picture = platform::DecodePng(core::SamplePicturePng(kind));
  if (!picture) {
    engine::Log::Warning("Sample picture " + std::to_string(kind) + " does not decode: " + picture.message());
    return nullptr;
  }
  return std::make_shared<engine::Picture>(std::move(*picture));
}

// Clouds drift to the right and wrap around.
class CloudDrift : public engine::Behaviour {
 public:
  // The speed is in canvas units per second.
  explicit CloudDrift(float speed) : speed_(speed) {}
  void Update(float dt) override {
    node().position.x += speed_ * dt;
    // The cloud leaves completely on the right before it starts again just outside the left edge,
    // so the jump is not seen. A cloud 160 wide at speed 12 covers 1440 units, which takes about
    // 120 seconds.
    if (node().position.x > engine::kCanvasWidth) node().position.x = -node().size.x;
  }

 private:
  float speed_;
};

// Idle characters bob by one UI pixel.
class Bob : public engine::Behaviour {
 public:
  // The phase is in seconds and shifts the one-second cycle.
  explicit Bob(float phase) : phase_(phase) {}
  // The resting height is read once, so the node must be placed before Start; a later change to
  // its y is overwritten by the next Update.
  void Start() override { baseY_ = node().position.y; }
  void Update(float) override {
    // Half of each second is spent up and half down. At time 0.2 a phase of 0 gives 0.2, which is
    // up, and a phase of 0.5 gives 0.7, which is down, so the two characters take turns.
    const bool up = std::fmod(time().time + phase_, 1.0) < 0.5;
    node().position.y = baseY_ - (up ? 4.0f : 0.0f);
  }

 private:
  float phase_;
  float baseY_ = 0;
};

// The outlined flag also switches on the shaded bottom. The node is returned so that callers can
// hang children or behaviours on it.
Node& AddPanel(Node& parent, std::string name, engine::Rect rect, engine::Color fill, bool outlined) {
  Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  auto& panel = node.AddComponent<ui::Panel>(fill);
  panel.outlined = outlined;
  panel.shadedBottom = outlined;
  panel.raycastTarget = false;
  return node;
}

Node& AddText(Node& parent, std::string name, engine::Rect rect, ui::TextValue value, int size) {
  Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  node.AddComponent<ui::Text>(std::move(value), size);
  return node;
}

// Panels are added from back to front, starting with a sky that fills the canvas.
void BuildScenery(Node& root) {
  // Sky in palette steps, drifting clouds, two hills.
  AddPanel(root, "Sky", {0, 0, 1280, 720}, palette::Sky, false);
  AddPanel(root, "SkyTop", {0, 0, 1280, 96}, palette::Sea, false);
  int index = 0;
  for (auto [x, y, w] : {std::tuple{80.0f, 120.0f, 160.0f}, {560.0f, 88.0f, 120.0f}, {960.0f, 152.0f, 200.0f}}) {
    Node& cloud = AddPanel(root, "Cloud" + std::to_string(index), {x, y, w, 40}, palette::White, false);
    // The puff is a child placed relative to its cloud, so it drifts along; for a cloud 160 wide
    // it is 80 wide and starts 40 in.
    AddPanel(cloud, "Puff", {w / 4, -16, w / 2, 16}, palette::White, false);
    // The index goes up only here, after the name has used it, which gives speeds of 12, 18 and
    // 24.
    cloud.AddComponent<CloudDrift>(12.0f + 6 * index++);
  }
  AddPanel(root, "HillBack", {-80, 500, 760, 240}, palette::Forest, false);
  AddPanel(root, "HillFront", {560, 540, 820, 200}, palette::Grass, false);
  AddPanel(root, "Ground", {0, 580, 1280, 140}, palette::Grass, false);
  AddPanel(root, "GroundEdge", {0, 580, 1280, 8}, palette::Forest, false);
}

void BuildCharacters(Node& root) {
  // Two sample characters face each other at 6× (300 px): the drawings are the biggest thing here.
  const int kinds[] = {12, 20};
  for (int side = 0; side < 2; ++side) {
    Node& slot = root.AddChild(side == 0 ? "LeftCharacter" : "RightCharacter");
    // The slots span 200 to 500 and 780 to 1080, mirrored around the canvas centre at 640, with
    // "VS" in the gap.
    slot.SetRect(side == 0 ? 200.0f : 780.0f, 248, 300, 300);
    auto& image = slot.AddComponent<ui::Image>(SamplePicture(kinds[side]));
    image.flipX = side == 1;
    if (!image.picture) image.color = palette::Paper;  // a drawn stand-in when the picture is missing
    slot.AddComponent<Bob>(side * 0.5f);
  }
  AddText(root, "Versus", {560, 340, 160, 96}, "VS", 64).GetComponent<ui::Text>()->shadow = true;
  root.FindChild("Versus")->GetComponent<ui::Text>()->color = palette::Gold;
}

void BuildControls(Node& root, engine::Engine& engine) {
  Node& card = AddPanel(root, "TitleCard", {256, 32, 768, 176}, palette::Paper, true);
  AddText(card, "GameName", {0, 16, 768, 80}, ui::MultilingualText{"ドゥードゥル・ブロウル", "Doodle Brawl"}, 64);
  AddText(card, "Tagline", {0, 100, 768, 48},
          ui::MultilingualText{"描いたキャラクターが戦う！", "Draw a character. Watch it fight!"}, 32);

  Node& name = root.AddChild("NameField");
  name.SetRect(64, 616, 416, 72);
  auto& field = name.AddComponent<ui::InputField>();
  field.placeholder = ui::MultilingualText{"なまえ", "Name"};
  field.characterLimit = 12;

  // Starts empty and is filled when the start button is pressed.
  Node& message = AddText(root, "Message", {256, 212, 768, 40}, "", 32);
  message.GetComponent<ui::Text>()->color = palette::White;
  message.GetComponent<ui::Text>()->shadow = true;

  Node& start = root.AddChild("StartButton");
  start.SetRect(528, 608, 224, 88);
  auto& button = start.AddComponent<ui::Button>(ui::MultilingualText{"スタート", "Start"});
  button.fill = palette::Gold;
  // The listener holds references to the message text and the engine, so both must outlive the
  // button; the text sits under the same root.
  button.AddListener([&text = *message.GetComponent<ui::Text>(), &engine] {
    text.SetText(ui::MultilingualText{"タイトル画面は準備中です", "The title screen is coming soon"});
    engine.audio().PlaySe("coin");
  });

  AddText(root, "PitchLabel", {800, 592, 400, 48}, ui::MultilingualText{"ピッチ", "Pitch"}, 32)
      .GetComponent<ui::Text>()
      ->shadow = true;
  Node& pitch = root.AddChild("PitchSlider");
  pitch.SetRect(800, 640, 400, 48);
  auto& slider = pitch.AddComponent<ui::Slider>();
  slider.minValue = 0.5f;
  slider.maxValue = 2;
  // The starting value is set without a notification and before the listener is added, so building
  // the scene does not touch the pitch.
  slider.SetValueWithoutNotify(1);
  slider.onValueChanged.push_back([&engine](float value) { engine.audio().SetPitch(value); });
}

}  // namespace

// Nothing is built at registration; the function takes the root and the engine from the context it
// is given.
void RegisterBootScene(engine::SceneManager& scenes) {
  scenes.Register(std::string(kBootSceneName), [](engine::SceneContext& context) {
    BuildScenery(context.root);
    BuildCharacters(context.root);
    BuildControls(context.root, context.engine);
    context.engine.audio().PlayMusic("title");
  });
}

}  // namespace doodle::app
