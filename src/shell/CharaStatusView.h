#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ui/TextValue.h"

// What a character is, drawn the same way wherever it is shown: its element in the element's own
// colour, its rank letter, and its statistics as labelled bars measured against the highest value
// generation can give.
namespace doodle::shell::chara_status {

engine::ui::MultilingualText ElementName(core::Charactor::Zokusei element);
// "F" … "Perfect!!" for ranks 0–10, empty otherwise.
std::string_view RankLabel(int rank);

struct Statistic {
  engine::ui::MultilingualText label;
  int32_t value = 0;
  int32_t max = 1;
};
// The seven that make up the rank, in the order of the statistic types.
std::array<Statistic, 7> SevenStatistics(const core::Charactor& charactor);
Statistic SpecialAttack(const core::Charactor& charactor);
// The bar's share of its track: value / max within 0…1 (a stored record may be out of range).
float Fraction(const Statistic& statistic);

// A label, a track with a fill and the number, in one row; no label when labelWidth is 0.
struct Bar {
  engine::NodeRef row, fill, value;
  engine::Rect track;
};
Bar AddBar(engine::Node& parent, const std::string& name, engine::Rect rect, engine::ui::MultilingualText label,
           float labelWidth, int fontSize = 32);
void SetBar(const Bar& bar, const Statistic& statistic);

// A swatch in the element's colour with the element's name beside it.
struct ElementBadge {
  engine::NodeRef swatch, name;
};
ElementBadge AddElementBadge(engine::Node& parent, const std::string& name, engine::Rect rect, int fontSize = 32);
void SetElementBadge(const ElementBadge& badge, core::Charactor& charactor);

}  // namespace doodle::shell::chara_status
