/*
 * Builds the controls and meters of one side and keeps them up to date. Create stores the side and
 * the two players, then Build lays out castle life, boss, economy and hand, with the CPU's block
 * on top. Refresh reads the players and writes sizes, texts and visibility into the widgets found
 * through the pointers that Build saved. The panel holds the players as const and changes nothing
 * in the battle: a press only calls the function given to Create.
 */
#include "strategy/scene/StrategyPlayerPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Arithmetic.h"
#include "engine/Palette.h"
#include "engine/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "strategy/StrategyPlayer.h"
#include "strategy/scene/StrategyArt.h"
#include "strategy/scene/StrategyLayout.h"

namespace doodle::strategy {

namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
namespace layout = sceneutil::layout;
using engine::Key;
using engine::Node;
using engine::Rect;

constexpr float kCardWidth = 100;
constexpr float kCardGap = 4;
constexpr float kHandHeight = 228;
constexpr float kPictureSize = 100;
constexpr float kBossGaugeHeight = 96;
constexpr float kLifeBarWidth = 400;
// Side lengths in pixels of the square morale mark: when the sides are level, at its smallest and
// at its largest.
constexpr float kShikiDefault = 24, kShikiMin = 12, kShikiMax = 48;

// The top row is mirrored for the right side, so each side's meters sit by its own castle.
Rect Mirrored(Side side, Rect r) {
  // Reflects the rectangle about the canvas centre and keeps its width. On a canvas 1280 wide, x =
  // 16 with width 528 becomes 1280 - 16 - 528 = 736, again 16 px from the edge.
  if (side == Side::Right) r.x = engine::kCanvasWidth - r.x - r.width;
  return r;
}

ui::Text& AddText(Node& parent, const char* name, Rect rect, ui::TextValue value, int size,
                  engine::Color color = palette::Ink, bool shadow = false) {
  ui::Text& text = layout::AddText(parent, name, rect, std::move(value), size, color);
  text.shadow = shadow;
  return text;
}

Node& AddFill(Node& parent, const char* name, Rect rect, engine::Color color) {
  return layout::AddImage(parent, name, rect, color).node();
}

Node& AddPanel(Node& parent, const char* name, Rect rect, engine::Color fill, bool blocks = false) {
  return layout::AddPanel(parent, name, rect, fill, {.blocksPointers = blocks});
}

// Names are drawn on one line: a long one is cut, wide (Japanese) letters sooner than narrow ones.
std::string ShortName(const std::string& name, int wideLetters) {
  // In UTF-8 every byte of a non-ASCII letter is 0x80 or above; the cast is needed because char
  // may be signed. With wideLetters = 5, ten narrow letters fit, so a 12-letter ASCII name becomes
  // its first 9 letters and the ellipsis. One wide letter is enough to put the whole name under
  // the tighter limit.
  const bool wide = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const int fits = wide ? wideLetters : wideLetters * 2;
  if (engine::Utf8::Length(name) <= fits) return name;
  return engine::Utf8::Prefix(name, fits - 1) + "…";
}

std::string Round(float value) { return std::to_string(core::RoundHalfEvenToInt32(static_cast<double>(value))); }

}  // namespace

// The number row is split between the hands, and the letter keys mirror each other from the outer
// ends of their row inwards: Q, W, E against P, O, I. Cards are dealt with first, as only they
// have an index into the tables.
Key StrategyPlayerPanel::KeyOf(Side side, StrategyButton button) {
  const bool left = side == Side::Left;
  if (IsCard(button)) {
    static constexpr Key kLeft[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5};
    static constexpr Key kRight[] = {Key::Num6, Key::Num7, Key::Num8, Key::Num9, Key::Num0};
    return (left ? kLeft : kRight)[CardIndex(button)];
  }
  switch (button) {
    case StrategyButton::LevelUp: return left ? Key::Q : Key::P;
    case StrategyButton::BossSortie: return left ? Key::W : Key::O;
    case StrategyButton::BossHissatsu: return left ? Key::E : Key::I;
    default: return Key::Unknown;
  }
}

// A separate table from KeyOf, so a key changed in one has to be changed in the other, or the
// button shows the wrong letter.
const char* StrategyPlayerPanel::KeyLabel(Side side, StrategyButton button) {
  const bool left = side == Side::Left;
  if (IsCard(button)) {
    static constexpr const char* kLeft[] = {"1", "2", "3", "4", "5"};
    static constexpr const char* kRight[] = {"6", "7", "8", "9", "0"};
    return (left ? kLeft : kRight)[CardIndex(button)];
  }
  switch (button) {
    case StrategyButton::LevelUp: return left ? "Q" : "P";
    case StrategyButton::BossSortie: return left ? "W" : "O";
    case StrategyButton::BossHissatsu: return left ? "E" : "I";
    default: return "";
  }
}

// The panel keeps bare pointers to both players, so they must live as long as Refresh may be
// called. Side and player are set before Build, which reads both.
StrategyPlayerPanel& StrategyPlayerPanel::Create(Node& root, Side side, const StrategyPlayer& player,
                                                 const StrategyPlayer& opponent, Press press) {
  Node& node = root.AddChild(side == Side::Left ? "PlayerLeft" : "PlayerRight");
  node.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  auto& panel = node.AddComponent<StrategyPlayerPanel>();
  panel.side_ = side;
  panel.player_ = &player;
  panel.opponent_ = &opponent;
  panel.Build(node, std::move(press));
  return panel;
}

// Creates a button and enters it in buttons_ under its enum value, which is where Refresh looks
// for it. The size and label are the caller's business; the key, its small label and the listener
// are set here for all buttons alike.
ui::Button& StrategyPlayerPanel::AddButton(Node& parent, const char* name, Rect rect, StrategyButton button) {
  Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& b = node.AddComponent<ui::Button>();
  b.fontSize = 16;
  b.shortcut = KeyOf(side_, button);
  // Reads press_ when pressed, not now, and the captured `this` ties the button to this panel.
  b.AddListener([this, button] { press_(button); });
  AddText(node, "KeyLabel", {4, 2, 28, 24}, KeyLabel(side_, button), 16, palette::White, true).align =
      ui::TextAlign::Left;
  buttons_[static_cast<size_t>(button)] = &b;
  return b;
}

void StrategyPlayerPanel::Build(Node& root, Press press) {
  press_ = std::move(press);
  BuildLife(root);
  BuildBoss(root);
  BuildEconomy(root);
  BuildHand(root);
  // The CPU's side takes no touches; its buttons still show what it can do. The block lies
  // exactly over the boss panel, so it reads as a tint rather than a stray shadow.
  controlBlock_ = &AddPanel(root, "ControlBlock", Mirrored(side_, {16, 64, 320, 136}),
                            palette::WithAlpha(palette::Ink, 0.25f), true);
  // A child of the first block, so one SetActive switches both. It starts with an empty rectangle
  // because its place depends on where the parent lies on the canvas.
  Node& handBlock =
      AddPanel(*controlBlock_, "ControlBlockHand", {0, 0, 0, 0}, palette::WithAlpha(palette::Ink, 0.25f), true);
  const float handX = side_ == Side::Left ? 8.0f : 648.0f;
  const Rect top = controlBlock_->WorldRect();
  const float handWidth = 5 * (kCardWidth + kCardGap) + kCardWidth;
  // Child rectangles are relative to the parent, so the parent's corner is subtracted. On the left
  // the hand at (8, 484) under a block at (16, 64) becomes (-8, 420). The width covers five cards
  // and the level-up button: 5 × 104 + 100 = 620.
  handBlock.SetRect(handX - top.x, strategy::layout::kHandTop - top.y, handWidth, kHandHeight);
  // Named in the cards' key row, which means nothing on this side, so no card is covered.
  Node& band = AddFill(handBlock, "ControlBlockBand", {0, 0, handWidth, 24}, palette::Ink);
  AddText(band, "ControlBlockText", {0, 0, handWidth, 24},
          ui::MultilingualText{"コンピューターが そうさ中", "Played by the computer"}, 16, palette::White, true);
  controlBlock_->SetActive(player_->IsCpuPlay());
}

// The fill starts at full width and the text empty; Refresh sets both from the player.
void StrategyPlayerPanel::BuildLife(Node& root) {
  const Rect rect = Mirrored(side_, {16, 8, 528, 48});
  Node& life = AddPanel(root, "LifeMater", rect, palette::Paper);
  AddText(life, "LifeMaterLabel", {8, 8, 104, 32}, ui::MultilingualText{"おしろ", "Castle"}, 16);
  Node& bar = AddFill(life, "LifeMaterBar", {112, 14, kLifeBarWidth, 20}, palette::Ink);
  lifeFill_ = &AddFill(bar, "LifeMaterFill", {0, 0, kLifeBarWidth, 20}, StrategyArt::SideColor(side_));
  lifeText_ = &AddText(bar, "LifeMaterText", {0, 0, kLifeBarWidth, 20}, "", 16, palette::White, true);
}

void StrategyPlayerPanel::BuildBoss(Node& root) {
  Node& boss = AddPanel(root, "BossButton", Mirrored(side_, {16, 64, 320, 136}), palette::Paper);
  // The boss record may be null. The panel is then still built, with no picture, an empty name and
  // the button's default colour.
  const core::CharactorPtr& record = player_->GetBossButton().Boss();
  Node& picture = boss.AddChild("BossImages");
  picture.SetRect(8, 18, kPictureSize, kPictureSize);
  auto& image = picture.AddComponent<ui::Image>(record ? record->OmoteTexture() : nullptr);
  image.flipX = side_ == Side::Right;
  Node& gauge = AddFill(boss, "BossMater", {112, 20, 14, kBossGaugeHeight}, palette::Ink);
  // Starts with no height at the bottom edge; Refresh raises it from there.
  bossGauge_ = &AddFill(gauge, "BossMaterFill", {0, kBossGaugeHeight, 14, 0}, palette::Gold);
  AddText(boss, "BossNameText", {132, 6, 180, 24}, record ? ShortName(record->name, 11) : "", 16);

  beforeSotie_ = boss.AddChild("BeforeSotie").Ref().Get();
  beforeSotie_->SetRect(132, 36, 180, 92);
  ui::Button& sortie = AddButton(*beforeSotie_, "SotieButton", {0, 8, 180, 80}, StrategyButton::BossSortie);
  sortie.label = ui::MultilingualText{"ボス しゅつげき", "Send the boss"};
  sortie.fill = palette::Gold;

  // Shares its rectangle with BeforeSotie, and Refresh shows one of the two. Both buttons are
  // built now, as Refresh goes through all of buttons_ even while one is hidden.
  afterSotie_ = boss.AddChild("AfterSotie").Ref().Get();
  afterSotie_->SetRect(132, 36, 180, 92);
  Node& hp = AddFill(*afterSotie_, "HPMater", {0, 4, 180, 12}, palette::Ink);
  bossLifeFill_ = &AddFill(hp, "HPMaterFill", {0, 0, 180, 12}, palette::Grass);
  ui::Button& hissatsu = AddButton(*afterSotie_, "HissatsuButton", {0, 24, 180, 64}, StrategyButton::BossHissatsu);
  hissatsu.label = ui::MultilingualText{"ひっさつ", "Special"};
  if (record) hissatsu.fill = StrategyArt::HueColor(record->hissatsuwazaColor);
  hissatsuRemain_ = &AddText(hissatsu.node(), "HissatsuRemainText", {132, 36, 44, 24}, "", 16, palette::White, true);
  afterSotie_->SetActive(false);
}

void StrategyPlayerPanel::BuildEconomy(Node& root) {
  Node& economy = AddPanel(root, "ResourceMater", Mirrored(side_, {344, 64, 200, 136}), palette::Paper);
  AddText(economy, "ResourceLabel", {8, 4, 184, 24}, ui::MultilingualText{"しげん", "Resources"}, 16, palette::Stone);
  // A placeholder, like the other starting numbers in this panel, until the first Refresh.
  resources_ = &AddText(economy, "ResourcePointText", {8, 28, 184, 32}, "0 / 200", 32);
  AddText(economy, "ShikiLabel", {8, 72, 96, 24}, ui::MultilingualText{"しき", "Morale"}, 16, palette::Stone);
  shikiText_ = &AddText(economy, "ShikiText", {8, 96, 96, 32}, "0", 32);
  Node& markBox = economy.AddChild("ShikiMater");
  markBox.SetRect(120, 72, 64, 56);
  shikiMark_ = &markBox.AddChild("ShikiImage");
  // The centred pivot makes the mark grow evenly around (32, 28), the middle of its 64 × 56 box;
  // at its largest, 48 px, it still fits.
  shikiMark_->pivot = {0.5f, 0.5f};
  shikiMark_->position = {32, 28};
  shikiMark_->size = {kShikiDefault, kShikiDefault};
  shikiMark_->AddComponent<ui::Image>(StrategyArt::SideColor(side_));
}

void StrategyPlayerPanel::BuildHand(Node& root) {
  // The hand is shifted to the other half, not mirrored, so cards run left to right on both sides
  // in step with their number keys. Build uses the same two numbers to cover the hand.
  const float x0 = side_ == Side::Left ? 8.0f : 648.0f;
  for (int i = 0; i < kHandSize; ++i) {
    const Rect rect{x0 + static_cast<float>(i) * (kCardWidth + kCardGap), strategy::layout::kHandTop, kCardWidth,
                    kHandHeight};
    ui::Button& button = AddButton(root, "CharactorAtHands", rect, CardButton(i));
    button.label = "";
    CardView& view = cards_[static_cast<size_t>(i)];
    // Picture, name, cost and element are taken from the card once, here. Refresh only moves the
    // waiting bar, so a card that got another member later would keep showing the old one.
    const CharactorAtHands& card = player_->Cards()[static_cast<size_t>(i)];
    Node& picture = button.node().AddChild("CardPicture");
    picture.SetRect(0, 24, kPictureSize, kPictureSize);
    view.picture =
        &picture.AddComponent<ui::Image>(card.HasCharactor() ? card.GetCharactor()->OmoteTexture() : nullptr);
    // A card without a member shows an empty slot.
    if (!card.HasCharactor()) view.picture->color = palette::WithAlpha(palette::Ink, 0.15f);
    // Lies over the whole picture and is anchored at its top, so it draws back upwards as the wait
    // runs out.
    view.waitBar = &AddFill(picture, "CharactorAtHandsWaitTime", {0, 0, kPictureSize, kPictureSize},
                            palette::WithAlpha(palette::Ink, 0.6f));
    view.name = &AddText(button.node(), "CardName", {4, 126, 92, 24},
                         card.HasCharactor() ? ShortName(card.GetCharactor()->name, 5) : "", 16);
    // The resources a summon takes, named so the number is not a mystery.
    if (card.HasCharactor())
      AddText(button.node(), "CardCostLabel", {4, 150, 92, 16}, ui::MultilingualText{"コスト", "Cost"}, 16);
    view.cost = &AddText(button.node(), "CardCost", {4, 166, 92, 32},
                         card.HasCharactor() ? std::to_string(card.Cost()) : "", 32, palette::Ink);
    Node& element = AddFill(button.node(), "ZokuseiImage", {8, 202, 84, 16},
                            card.HasCharactor() ? card.GetCharactor()->GetZokuseiColor() : palette::Stone);
    view.element = element.GetComponent<ui::Image>();
  }
  // The level-up button takes the sixth place of the row, 5 × 104 = 520 px from the first card.
  const Rect levelRect{x0 + 5 * (kCardWidth + kCardGap), strategy::layout::kHandTop, kCardWidth, kHandHeight};
  ui::Button& levelUp = AddButton(root, "LevelUpButton", levelRect, StrategyButton::LevelUp);
  levelUp.label = "";
  levelUp.fill = palette::Gold;
  AddText(levelUp.node(), "LevelUpLabel", {4, 32, 92, 32}, ui::MultilingualText{"レベル", "Level"}, 16);
  levelText_ = &AddText(levelUp.node(), "LevelText", {4, 64, 92, 48}, "1", 48);
  AddText(levelUp.node(), "NextLabel", {4, 128, 92, 24}, ui::MultilingualText{"つぎ", "Next"}, 16);
  nextText_ = &AddText(levelUp.node(), "NextResourcesText", {4, 152, 92, 32}, "100", 32);

  // Covers the five cards and blocks their pointers but ends before the level-up button, which
  // stays in reach when the field is full.
  sotieLimitOverRay_ =
      &AddPanel(root, "SotieLimitOverRay", {x0, strategy::layout::kHandTop, 5 * (kCardWidth + kCardGap), kHandHeight},
                palette::WithAlpha(palette::Ink, 0.5f), true);
  AddText(*sotieLimitOverRay_, "SotieLimitText", {0, 88, 5 * (kCardWidth + kCardGap), 48},
          ui::MultilingualText{"フィールドが いっぱい！", "The field is full!"}, 32, palette::White, true);
  sotieLimitOverRay_->SetActive(false);
}

// Copies the player's present state into the widgets. The two life meters move by a fixed share
// per call, so their pace depends on how often this is called.
void StrategyPlayerPanel::Refresh() {
  if (!player_) return;
  const StrategyPlayer& p = *player_;
  // Meters glide towards their targets like the duel's.
  shownLife_ += (p.GetRemainLifeRate() - shownLife_) * 0.2f;
  // A fifth of the remaining gap closes per call: after a fall from 1 to 0.5 the bar shows 0.9,
  // then 0.82. The text beside it shows the true value at once.
  lifeFill_->size.x = kLifeBarWidth * std::clamp(shownLife_, 0.0f, 1.0f);
  lifeText_->SetText(std::to_string(p.GetLife()) + " / " + std::to_string(p.GetMaxLife()));

  const BossButton& boss = p.GetBossButton();
  const bool out = boss.GetMode() == BossButton::Mode::Out;
  beforeSotie_->SetActive(!out);
  afterSotie_->SetActive(out);
  const float gauge = kBossGaugeHeight * boss.BossMaterRate();
  // Top and height change together so that the gauge fills from the bottom: at a rate of 0.25 it
  // is 24 px high and starts at y = 72.
  bossGauge_->SetRect(0, kBossGaugeHeight - gauge, 14, gauge);
  shownBossLife_ += (boss.HpMaterTarget() - shownBossLife_) * 0.2f;
  bossLifeFill_->size.x = 180 * std::clamp(shownBossLife_, 0.0f, 1.0f);
  hissatsuRemain_->SetText("×" + std::to_string(boss.HissatsuRemainCount()));

  resources_->SetText(Round(p.ResourcePoint()) + " / " +
                      std::to_string(p.ResourcePointRegulationsNowLevel().MaxResoucePoint));
  shikiText_->SetText(std::to_string(static_cast<int32_t>(p.GetShiki())));
  // Measures the lead over the rival, not the morale itself. Level sides give 24 px, a lead of 200
  // gives 48, and being 200 behind would give 0 but is held at 12 so the mark stays visible.
  const float mark =
      std::clamp(((p.GetShiki() - opponent_->GetShiki()) / 200 + 1) * kShikiDefault, kShikiMin, kShikiMax);
  shikiMark_->size = {mark, mark};

  levelText_->SetText(std::to_string(p.Level()));
  nextText_->SetText(p.IsLevelMax() ? std::string("MAX") : std::to_string(p.NextResources()));

  for (int i = 0; i < kHandSize; ++i) {
    const CharactorAtHands& card = p.Cards()[static_cast<size_t>(i)];
    CardView& view = cards_[static_cast<size_t>(i)];
    view.waitBar->SetActive(card.IsBarShown());
    // Shows the part still to wait: at a rate of 0.75 a quarter of the picture, 25 px, remains
    // covered.
    view.waitBar->size.y = kPictureSize * (1 - card.BarRate());
  }
  sotieLimitOverRay_->SetActive(p.IsSotieLimitOver());
  // Set again on each call, so the block follows the player if the CPU takes over or lets go of
  // the side.
  controlBlock_->SetActive(p.IsCpuPlay());

  for (size_t b = 0; b < buttons_.size(); ++b) {
    // Dereferenced without a check, so Build must have made a button for each value of
    // StrategyButton that has a place in buttons_.
    ui::Button& button = *buttons_[b];
    const auto which = static_cast<StrategyButton>(b);
    // A press by the CPU squashes the button as a finger would; its listener refuses the CPU's side.
    if (p.PressCount(which) != seenPresses_[b] && p.IsCpuPlay()) button.Click();
    // Noted for people's sides as well, so old presses are not replayed if the CPU takes over
    // later. Several presses between two calls squash the button once.
    seenPresses_[b] = p.PressCount(which);
    // Updated after the click, because the press just shown may itself be what made the button
    // unpressable.
    button.interactable = p.IsPressable(which);
  }
}

}  // namespace doodle::strategy
