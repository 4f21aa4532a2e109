/*
 * Builds a hit-point meter and animates it. Create lays out the nodes and hands their pointers to
 * the component, Init shows the meter and starts it filling from empty, and SetNextRate only moves
 * the target. Each Update then steps the shown ratio towards that target and calls Redraw, which
 * derives text, colours, bar width and opacity from rate_. Awake hides the meter, so it takes an
 * Init to bring it on show.
 */
#include "battle/HPMaterUI.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
using engine::Color;
using engine::Node;

namespace {

constexpr float kPadding = 8;
constexpr float kPercentWidth = 112;

struct BarPlace {
  float barLeft = 0;
  float barTop = 0;
  float barMaxWidth = 0;
  float barMinWidth = 0;
};

// Splits the width between picture, bar and percentage. With the default 560-wide meter and its 96
// picture, the bar gets 560 - 16 - 104 - 112 = 328, starting at x 112, or at 120 when mirrored. A
// requested maximum is capped to that room, and the minimum to the maximum.
BarPlace BarPlaceOf(const HPMaterDef& def) {
  const float w = def.rect.width;
  const float h = def.rect.height;
  const float picture = def.charaImageSize > 0 ? def.charaImageSize + kPadding : 0;
  const float room = w - 2 * kPadding - picture - kPercentWidth;
  BarPlace place;
  place.barMaxWidth = def.materMaxWidth > 0 ? std::min(def.materMaxWidth, room) : room;
  place.barMinWidth = std::min(def.materMinWidth, place.barMaxWidth);
  place.barLeft = def.mirrored ? kPadding + kPercentWidth : kPadding + picture;
  place.barTop = h - kPadding - def.barHeight;
  return place;
}

}  // namespace

HPMaterUI& HPMaterUI::Create(Node& parent, const HPMaterDef& def) {
  Node& root = layout::AddNode(parent, def.name, def.rect);
  const BarPlace place = BarPlaceOf(def);
  const float w = def.rect.width;
  const float h = def.rect.height;

  layout::AddPanel(root, "Back", {0, 0, w, h}).fillParent = true;

  engine::ui::Image* picture = nullptr;
  if (def.charaImageSize > 0) {
    const float s = def.charaImageSize;
    picture = &layout::AddImage(root, "CharaImage", {def.mirrored ? w - kPadding - s : kPadding, (h - s) / 2, s, s});
  }

  auto& name = layout::AddText(root, "NameText",
                               {def.mirrored ? kPadding : place.barLeft, kPadding / 2,
                                place.barMaxWidth + kPercentWidth, h - def.barHeight - 2 * kPadding},
                               "", def.nameFontSize);
  name.align = def.mirrored ? engine::ui::TextAlign::Right : engine::ui::TextAlign::Left;
  name.wrap = def.wrapName;

  layout::AddImage(root, "MaterBack", {place.barLeft, place.barTop, place.barMaxWidth, def.barHeight}, palette::Ink);
  auto& bar =
      layout::AddImage(root, "Mater", {place.barLeft, place.barTop, place.barMinWidth, def.barHeight}, palette::Grass);

  const float percentLeft = def.mirrored ? kPadding : place.barLeft + place.barMaxWidth;
  auto& percent =
      layout::AddText(root, "PercentText", {percentLeft, place.barTop + def.barHeight - 40, kPercentWidth, 40}, "0%",
                      def.percentFontSize);
  percent.align = engine::ui::TextAlign::Center;
  percent.wrap = false;

  Node& selectedNode = layout::AddPanel(root, "Selected", {0, 0, w, h}, palette::WithAlpha(palette::Gold, 0),
                                        {.outlined = true, .shadedBottom = false});
  selectedNode.fillParent = true;
  selectedNode.GetComponent<engine::ui::Panel>()->outline = palette::Gold;

  HPMaterUI& meter = root.AddComponent<HPMaterUI>();
  // Keeps the resolved widths rather than the requested ones, so Redraw never meets the 0 that
  // stands for "as wide as fits".
  meter.def_ = def;
  meter.def_.materMaxWidth = place.barMaxWidth;
  meter.def_.materMinWidth = place.barMinWidth;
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
  // selected_ stays null until Create assigns it, so an Awake that runs before that must skip it.
  if (selected_) selected_->SetActive(false);
}

void HPMaterUI::Init() {
  node().SetActive(true);
  // Empty now with full as the target, so the following updates fill the bar.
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
  // A NaN would pass through clamp and never equal rate_, so Update could not settle; it counts as
  // empty instead.
  nextRate_ = std::isnan(nextRate) ? 0.0f : std::clamp(nextRate, 0.0f, 1.0f);
}

void HPMaterUI::Select() { selected_->SetActive(true); }
void HPMaterUI::DeSelect() { selected_->SetActive(false); }
bool HPMaterUI::IsSelected() const { return selected_->activeSelf(); }

// The wider the gap, the faster: 1.0 towards 0.5 starts at (0.5 × 2 + 1) × 0.2 = 0.4 per second
// and slows to nearly 0.2. Once both ratios are under kLowRate the bar creeps at 0.04.
float HPMaterUI::Speed(float rate, float nextRate) {
  if (rate < kLowRate && nextRate < kLowRate) return kLowSpeed;
  return (std::fabs(std::fabs(nextRate) - std::fabs(rate)) * 2 + 1) * kSpeedFactor;
}

void HPMaterUI::Update(float dt) {
  if (rate_ == nextRate_) return;
  const float step = Speed(rate_, nextRate_) * dt;
  // Clamping to the target makes rate_ land on it exactly, which the equality test above relies on
  // to stop.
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

// Rounds up, so a fighter with a sliver left still shows 1%: 0.001 gives 0.0999, then 1.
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
  const float barLeft = BarPlaceOf(def_).barLeft;
  // A mirrored bar keeps its right edge: with left 120, full width 284, minimum 0 and a ratio of
  // 0.5, it starts at 120 + 284 - 142 = 262 and still ends at 404.
  bar.SetRect(def_.mirrored ? barLeft + def_.materMaxWidth - width : barLeft, bar.position.y, width, bar.size.y);
  const float alpha = rate_ <= 0 ? kKnockedOutAlpha : 1.0f;
  percentText_->node().alpha = alpha;
  nameText_->node().alpha = alpha;
  if (charaImage_) charaImage_->node().alpha = alpha;
}

}  // namespace doodle::battle
