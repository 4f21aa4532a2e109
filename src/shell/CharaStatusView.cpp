/*
 * Lays out the status bars and the element badge of a character and refreshes them. AddBar and
 * AddElementBadge create the nodes and return handles to them; SetBar and SetElementBadge fill
 * those in and can be called again for another character. A Statistic carries label, value and
 * maximum from SevenStatistics or SpecialAttack to SetBar, where Fraction turns it into a share of
 * the track.
 */
#include "shell/CharaStatusView.h"

#include <algorithm>
#include <exception>

#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::shell::chara_status {

namespace palette = engine::palette;
namespace ui = engine::ui;
using namespace sceneutil::layout;
using Z = core::Charactor::Zokusei;

namespace {
// The highest values generation draws, so a full bar means the best a drawing can get.
constexpr int32_t kMaxHitPoint = 999, kMaxAttack = 100, kMaxDefence = 100, kMaxSpeed = 100, kMaxSpecialRate = 30,
                  kMaxHitRate = 99, kMaxDodge = 50, kMaxSpecialAttack = 300;
}  // namespace

// Invalid leaves the switch and gets the dashes, as does a value outside the enumerators.
ui::MultilingualText ElementName(Z element) {
  switch (element) {
    case Z::Red: return {"あか", "Red"};
    case Z::Green: return {"みどり", "Green"};
    case Z::Blue: return {"あお", "Blue"};
    case Z::White: return {"しろ", "White"};
    case Z::Black: return {"くろ", "Black"};
    case Z::Invalid: break;
  }
  return {"-", "-"};
}

// Rank 0 is "F", 6 is "S" and 10 is "Perfect!!"; a rank outside 0 to 10 gives an empty view
// instead of reading past the table. The views point at string literals, so they stay valid after
// the call.
std::string_view RankLabel(int rank) {
  static constexpr std::array<std::string_view, 11> labels{"F", "E",  "D",   "C",      "B",        "A",
                                                           "S", "SS", "SSS", "Ultra!", "Perfect!!"};
  if (rank < 0 || rank >= static_cast<int>(labels.size())) return {};
  return labels[static_cast<size_t>(rank)];
}

// The special move's attack is not among these; SpecialAttack supplies it separately.
std::array<Statistic, 7> SevenStatistics(const core::Charactor& c) {
  return {{
      {{"たいりょく", "HP"}, c.maxHitPoint, kMaxHitPoint},
      {{"こうげき", "Attack"}, c.attackPoint, kMaxAttack},
      {{"ぼうぎょ", "Defence"}, c.diffencePoint, kMaxDefence},
      {{"すばやさ", "Speed"}, c.maxSpeedPoint, kMaxSpeed},
      {{"ひっさつ%", "Sp. rate"}, c.hissatsuHatsudoRate, kMaxSpecialRate},
      {{"めいちゅう", "Hit rate"}, c.hitRate, kMaxHitRate},
      {{"かいひ", "Dodge"}, c.dodgeRate, kMaxDodge},
  }};
}

Statistic SpecialAttack(const core::Charactor& c) {
  return {{"ひっさつ", "Special"}, c.hissatsuAttackPoint, kMaxSpecialAttack};
}

// The casts matter: integer division would give 0 for every value below the maximum. An attack of
// 25 of 100 gives 0.25, 120 of 100 is held at 1 and a negative value at 0. A maximum of zero or
// less gives 0 before the division.
float Fraction(const Statistic& statistic) {
  if (statistic.max <= 0) return 0;
  return std::clamp(static_cast<float>(statistic.value) / static_cast<float>(statistic.max), 0.0f, 1.0f);
}

Bar AddBar(engine::Node& parent, const std::string& name, engine::Rect rect, ui::MultilingualText label,
           float labelWidth, int fontSize) {
  Bar bar;
  engine::Node& row = AddNode(parent, name, rect);
  // A labelWidth of 0 leaves out the caption, and the track then starts at the row's left edge.
  if (labelWidth > 0) {
    auto& caption = AddText(row, name + "Label", {0, 0, labelWidth, rect.height}, std::move(label), fontSize);
    caption.align = ui::TextAlign::Left;
    caption.wrap = false;
  }
  // Room for "999" at the row's size after the track.
  const float valueWidth = static_cast<float>(fontSize) * 2;
  const float trackHeight = std::min(rect.height - 8, static_cast<float>(fontSize) * 0.75f);
  const float trackX = labelWidth > 0 ? labelWidth + 8 : 0;
  // A row of 400 by 40 with a label of 120 and font size 24 has a value column of 48 and a track
  // 18 high at x 128, y 11, 216 wide. It ends at 344, 8 before the value at 352. The row must
  // therefore be wider than the label, the value column and both gaps together.
  bar.track = {trackX, (rect.height - trackHeight) / 2, rect.width - trackX - valueWidth - 8, trackHeight};
  AddPanel(row, name + "Track", bar.track, palette::White, {.shadedBottom = false});
  // The fill has no width and the value no text until the first SetBar.
  bar.fill = AddPanel(row, name + "Fill", {bar.track.x, bar.track.y, 0, bar.track.height}, palette::Grass).Ref();
  auto& value = AddText(row, name + "Value", {rect.width - valueWidth, 0, valueWidth, rect.height}, "", fontSize);
  value.align = ui::TextAlign::Right;
  bar.value = value.node().Ref();
  bar.row = row.Ref();
  return bar;
}

void SetBar(const Bar& bar, const Statistic& statistic) {
  if (engine::Node* fill = bar.fill.Get()) {
    const float share = Fraction(statistic);
    // The width comes from the stored track, not from the fill's present size, so repeated calls
    // do not compound: 0.25 of a 216 track is 54 each time.
    fill->SetRect(bar.track.x, bar.track.y, bar.track.width * share, bar.track.height);
    // An empty bar draws nothing: the track already shows where it would be.
    fill->SetActive(share > 0);
  }
  // The text shows the value itself, so one above the maximum reads in full beside a full bar.
  SetText(bar.value, std::to_string(statistic.value));
}

ElementBadge AddElementBadge(engine::Node& parent, const std::string& name, engine::Rect rect, int fontSize) {
  engine::Node& node = AddNode(parent, name, rect);
  // With font size 24 in a row 40 high the swatch is 32 square, 4 from the top, and the name
  // starts at 44.
  const float side = std::min(rect.height, static_cast<float>(fontSize) + 8);
  ElementBadge badge;
  badge.swatch =
      AddPanel(node, name + "Swatch", {0, (rect.height - side) / 2, side, side}, palette::Ink, {.shadedBottom = false})
          .Ref();
  auto& text = AddText(node, name + "Name", {side + 12, 0, rect.width - side - 12, rect.height}, "", fontSize);
  text.align = ui::TextAlign::Left;
  text.wrap = false;
  badge.name = text.node().Ref();
  return badge;
}

void SetElementBadge(const ElementBadge& badge, core::Charactor& charactor) {
  Z element = Z::Invalid;
  engine::Color colour = palette::Stone;
  try {
    // The colour is fetched first: if that throws, both defaults stand and the badge is
    // stone-coloured with a dash. Only exceptions derived from std::exception are caught here.
    colour = charactor.GetZokuseiColor();
    element = charactor.MyZokusei();
  } catch (const std::exception&) {
    // A picture that cannot be decoded has no element; the badge says so instead of failing.
  }
  // The component is tested because it may not be found; the name is still set in that case.
  if (auto* swatch = Component<ui::Panel>(badge.swatch)) swatch->fill = colour;
  const ui::MultilingualText name = ElementName(element);
  SetText(badge.name, ui::MultilingualText{"ぞくせい " + name.japanese, "Element: " + name.english});
}

}  // namespace doodle::shell::chara_status
