/*
 * Builds fighters and whole battle definitions for the strategy tests. Stats gives the numbers, a
 * flat colour gives the picture, and Unit joins them under an id worked out from the name, so
 * equal names share an id. Teams uses Unit to fill both sides from two Stats records.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "engine/Picture.h"
#include "strategy/StrategyBattle.h"

namespace doodle::strategy::testing {

// The defaults pass FighterCheck, so a test sets just the fields it is about. Tests also fill this
// by position, so the order of the fields matters.
struct Stats {
  int32_t hitPoint = 500;
  int32_t attack = 60;
  int32_t hissatsuAttack = 150;
  int32_t defence = 40;
  int32_t speed = 40;
  int32_t hissatsuRate = 10;
  int32_t hitRate = 80;
  int32_t dodgeRate = 20;
};

// One flat colour decides the element: red, green, blue, white or black.
inline std::string Picture(engine::Rgba8 colour) {
  return core::ApplicationUtility::ToBase64Png(engine::Picture(50, 50, colour));
}
inline constexpr engine::Rgba8 kRed{220, 30, 30, 255};
inline constexpr engine::Rgba8 kGreen{30, 200, 30, 255};
inline constexpr engine::Rgba8 kBlue{30, 30, 220, 255};
inline constexpr engine::Rgba8 kWhite{250, 250, 250, 255};
inline constexpr engine::Rgba8 kBlack{5, 5, 5, 255};

// A GUID-shaped id that names the unit in its last digits.
inline std::string IdOf(const std::string& name) {
  // Reading each char as unsigned and letting the unsigned product wrap gives a name the same hash
  // on every platform.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char ch : name) hash = (hash ^ ch) * 1099511628211ull;
  // The mask leaves 48 bits, which are 12 hex digits, and the last place is for the terminator.
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
  return std::string("00000000-0000-4000-8000-") + digits;
}

inline core::CharactorPtr Unit(const std::string& name, const Stats& s = {}, engine::Rgba8 colour = kRed,
                               float hue = 0.3f) {
  // Keeps one encoded picture per colour for the life of the program, keyed by its four channels
  // packed into 32 bits. The list has no lock, so calls must not overlap on several threads.
  static std::vector<std::pair<uint32_t, std::string>> pictures;
  const uint32_t key = (uint32_t{colour.r} << 24) | (uint32_t{colour.g} << 16) | (uint32_t{colour.b} << 8) | colour.a;
  std::string picture;
  for (const auto& [k, p] : pictures)
    if (k == key) picture = p;
  if (picture.empty()) {
    picture = Picture(colour);
    pictures.emplace_back(key, picture);
  }
  auto c =
      std::make_shared<core::Charactor>(IdOf(name), picture, name, 0, s.hitPoint, s.attack, s.hissatsuAttack, s.defence,
                                        s.speed, s.hissatsuRate, s.hitRate, s.dodgeRate, name + " beam");
  c->hissatsuwazaColor = hue;
  return c;
}

// Three members a side leave the later places in a hand empty, which the card tests rely on.
inline StrategyBattleDef Teams(const Stats& left = {}, const Stats& right = {}) {
  StrategyBattleDef def;
  for (int i = 0; i < 3; ++i) {
    def.charactorsLeft.push_back(Unit("l" + std::to_string(i), left, kRed));
    def.charactorsRight.push_back(Unit("r" + std::to_string(i), right, kBlue));
  }
  def.bossLeft = Unit("lboss", left, kGreen);
  def.bossRight = Unit("rboss", right, kWhite);
  return def;
}

}  // namespace doodle::strategy::testing
