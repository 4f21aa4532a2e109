/*
 * Builds the lines shown during and after a fight from fixed phrases plus the names and numbers
 * passed in. Fixed phrases come back as views of string literals, which stay valid for the whole
 * run, while lines holding a name or number are new strings the caller owns. No state is kept, so
 * the calls need no order.
 */
#include "battle/rules/BattleTexts.h"

#include <cstdint>
#include <cstdlib>

namespace doodle::battle {
namespace {

bool Japanese(core::LANGUAGE language) { return language == core::LANGUAGE::JAPANESE; }

// Unused parts default to empty views and add nothing. Summing the sizes first lets the text grow
// with a single reservation.
std::string Join(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {}) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size() + d.size());
  text.append(a).append(b).append(c).append(d);
  return text;
}

}  // namespace

std::string_view BattleTexts::LeadIn(CharasAnimation leadIn, core::LANGUAGE language) {
  switch (leadIn) {
    case CharasAnimation::yokeai: return Japanese(language) ? "すごい スピード だ！" : "Awsome speed!";
    case CharasAnimation::naguriai: return Japanese(language) ? "はげしい なぐりあい だ!" : "It's a fierce fight!";
    case CharasAnimation::maai: return Japanese(language) ? "まあい を はかっているぞ！" : "measuring the distance!";
    default: return {};
  }
}

std::string BattleTexts::Hissatsu(std::string_view name, std::string_view move, core::LANGUAGE language) {
  return Japanese(language) ? Join(name, "の ", move, " だーーーーっ！！！") : Join(name, "'s ", move, " Ohhhhh!");
}

std::string BattleTexts::Rush(std::string_view name, core::LANGUAGE language) {
  return Japanese(language) ? Join(name, "の れんげきぃ！") : Join(name, "'s Rush！");
}

std::string BattleTexts::Attack(std::string_view name, core::LANGUAGE language) {
  return Japanese(language) ? Join(name, " の こうげき！") : Join(name, " 's Attack！");
}

std::string_view BattleTexts::Word(VictoryWord word, core::LANGUAGE language) {
  switch (word) {
    case VictoryWord::Overwhelming: return Japanese(language) ? "あっしょう！" : "Overwhelming victory !";
    case VictoryWord::Judgment: return Japanese(language) ? "はんていがち！" : "Judgment win!";
    case VictoryWord::Victory: return Japanese(language) ? "しょうり！" : "Victory!";
  }
  // Reached only by a value outside the enumerators; Victory would then end after the possessive.
  return {};
}

// Judgment for "Bo" in English gives "Bo 's Judgment win!".
std::string BattleTexts::Victory(std::string_view winnerName, VictoryWord word, core::LANGUAGE language) {
  return Join(winnerName, Japanese(language) ? " の " : " 's ", Word(word, language));
}

std::string BattleTexts::RateText(int32_t startRate, int32_t change) {
  // Widened before taking the size, because the size of INT32_MIN, 2147483648, does not fit in 32
  // bits.
  const int64_t size = std::llabs(static_cast<int64_t>(change));
  // The sign is written apart from the size, so 1500 and -100 give "1500 - 100"; a change of zero
  // reads "+ 0".
  return std::to_string(startRate) + (change >= 0 ? " + " : " - ") + std::to_string(size);
}

std::string BattleTexts::NewRateText(int32_t startRate, int32_t newRate) {
  return std::to_string(startRate) + " → " + std::to_string(newRate);
}

std::string BattleTexts::RemainRoundText(int32_t remainRoundCount) {
  // Zero is still a valid count and shows as "0".
  return remainRoundCount < 0 ? "??" : std::to_string(remainRoundCount);
}

}  // namespace doodle::battle
