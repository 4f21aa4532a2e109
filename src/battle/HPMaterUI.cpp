#include "battle/HPMaterUI.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace doodle::battle {

namespace palette = engine::palette;
using engine::Color;
using engine::Node;

namespace {

constexpr float kPadding = 8;
constexpr float kPercentWidth = 112;

struct Layout {
  float barLeft = 0;
  float barTop = 0;
  float barMaxWidth = 0;
  float barMinWidth = 0;
};

Layout LayoutOf(const HPMaterDef& def) {
  const float w = def.rect.width;
  const float h = def.rect.height;
  const float picture = def.charaImageSize > 0 ? def.charaImageSize + kPadding : 0;
  const float room = w - 2 * kPadding - picture - kPercentWidth;
  Layout layout;
  layout.barMaxWidth = def.materMaxWidth > 0 ? std::min(def.materMaxWidth, room) : room;
  layout.barMinWidth = std::min(def.materMinWidth, layout.barMaxWidth);
  layout.barLeft = def.mirrored ? kPadding + kPercentWidth : kPadding + picture;
  layout.barTop = h - kPadding - def.barHeight;
  return layout;
}

}  // namespace

HPMaterUI& HPMaterUI::Create(Node& parent, const HPMaterDef& def) {
  Node& root = parent.AddChild(def.name);
  root.SetRect(def.rect);
  const Layout layout = LayoutOf(def);
  const float w = def.rect.width;
  const float h = def.rect.height;

  auto& back = root.AddChild("Back").AddComponent<engine::ui::Panel>(palette::Paper);
  back.node().fillParent = true;
  back.raycastTarget = false;

  engine::ui::Image* picture = nullptr;
  if (def.charaImageSize > 0) {
    Node& node = root.AddChild("CharaImage");
    const float s = def.charaImageSize;
    node.SetRect(def.mirrored ? w - kPadding - s : kPadding, (h - s) / 2, s, s);
    picture = &node.AddComponent<engine::ui::Image>();
  }

  Node& nameNode = root.AddChild("NameText");
  nameNode.SetRect(def.mirrored ? kPadding : layout.barLeft, kPadding / 2, layout.barMaxWidth + kPercentWidth,
                   h - def.barHeight - 2 * kPadding);
  auto& name = nameNode.AddComponent<engine::ui::Text>("", def.nameFontSize);
  name.align = def.mirrored ? engine::ui::TextAlign::Right : engine::ui::TextAlign::Left;
  name.wrap = false;

  Node& barBack = root.AddChild("MaterBack");
  barBack.SetRect(layout.barLeft, layout.barTop, layout.barMaxWidth, def.barHeight);
  barBack.AddComponent<engine::ui::Image>(palette::Ink);
  Node& barNode = root.AddChild("Mater");
  barNode.SetRect(layout.barLeft, layout.barTop, layout.barMinWidth, def.barHeight);
  auto& bar = barNode.AddComponent<engine::ui::Image>(palette::Grass);

  Node& percentNode = root.AddChild("PercentText");
  const float percentLeft = def.mirrored ? kPadding : layout.barLeft + layout.barMaxWidth;
  percentNode.SetRect(percentLeft, layout.barTop + def.barHeight - 40, kPercentWidth, 40);
  auto& percent = percentNode.AddComponent<engine::ui::Text>("0%", def.percentFontSize);
  percent.align = engine::ui::TextAlign::Center;
  percent.wrap = false;

  Node& selectedNode = root.AddChild("Selected");
  selectedNode.fillParent = true;
  auto& selected = selectedNode.AddComponent<engine::ui::Panel>(palette::WithAlpha(palette::Gold, 0));
  selected.outline = palette::Gold;
  selected.shadedBottom = false;
  selected.raycastTarget = false;

  HPMaterUI& meter = root.AddComponent<HPMaterUI>();
  meter.def_ = def;
  meter.def_.materMaxWidth = layout.barMaxWidth;
  meter.def_.materMinWidth = layout.barMinWidth;
  meter.mater_ = &bar;
  meter.percentText_ = &percent;
  meter.nameText_ = &name;
  meter.charaImage_ = picture;
  meter.selected_ = &selectedNode;
  meter.selected_->SetActive(false);
  return meter;
}

void HPMaterUI::Awake() {
  node().SetActive(false);
  if (selected_) selected_->SetActive(false);
}

void HPMaterUI::Init() {
  node().SetActive(true);
  rate_ = 0;
  nextRate_ = 1;
  Redraw();
}

void HPMaterUI::Init(const std::string& name, const engine::Sprite& charaSprite) {
  Init();
  nameText_->SetText(name);
  if (charaImage_) charaImage_->picture = charaSprite.texture;
  DeSelect();
}

void HPMaterUI::SetNextRate(float nextRate) {
  nextRate_ = std::isnan(nextRate) ? 0.0f : std::clamp(nextRate, 0.0f, 1.0f);
}

void HPMaterUI::Select() { selected_->SetActive(true); }
void HPMaterUI::DeSelect() { selected_->SetActive(false); }
bool HPMaterUI::IsSelected() const { return selected_->activeSelf(); }

float HPMaterUI::Speed(float rate, float nextRate) {
  if (rate < kLowRate && nextRate < kLowRate) return kLowSpeed;
  return (std::fabs(std::fabs(nextRate) - std::fabs(rate)) * 2 + 1) * kSpeedFactor;
}

void HPMaterUI::Update(float dt) {
  if (rate_ == nextRate_) return;
  const float step = Speed(rate_, nextRate_) * dt;
  if (nextRate_ > rate_)
    rate_ = std::clamp(rate_ + step, 0.0f, nextRate_);
  else
    rate_ = std::clamp(rate_ - step, nextRate_, 1.0f);
  Redraw();
}

Color HPMaterUI::HPColor(float rate) {
  if (rate <= 0.2f) return palette::Fire;
  if (rate <= 0.5f) return palette::Gold;
  return palette::Grass;
}

// Ink on the meter's paper panel; red once the fighter is nearly out.
Color HPMaterUI::TextColor(float rate) { return rate <= 0.2f ? palette::Fire : palette::Ink; }

std::string HPMaterUI::PercentOf(float rate) {
  // The tolerance keeps float noise (0.29f × 100 = 29.000002) from adding a whole percent.
  const int percent = static_cast<int>(std::ceil(static_cast<double>(rate) * 100 - 1e-4));
  return std::to_string(std::clamp(percent, 0, 100)) + "%";
}

Color HPMaterUI::BarColor() const { return mater_->color; }
float HPMaterUI::BarWidth() const { return mater_->node().size.x; }

void HPMaterUI::Redraw() {
  percent_ = PercentOf(rate_);
  percentText_->SetText(percent_);
  percentText_->color = TextColor(rate_);
  mater_->color = HPColor(rate_);
  const float width = def_.materMinWidth + (def_.materMaxWidth - def_.materMinWidth) * rate_;
  engine::Node& bar = mater_->node();
  const float barLeft = LayoutOf(def_).barLeft;
  bar.SetRect(def_.mirrored ? barLeft + def_.materMaxWidth - width : barLeft, bar.position.y, width, bar.size.y);
  const float alpha = rate_ <= 0 ? kKnockedOutAlpha : 1.0f;
  percentText_->node().alpha = alpha;
  nameText_->node().alpha = alpha;
  if (charaImage_) charaImage_->node().alpha = alpha;
}

}  // namespace doodle::battle
