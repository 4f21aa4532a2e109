/*
 * Builds character records for the battle and deal tests, with each combat number defaulted so
 * that a test spells out just the ones it is about.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"

namespace doodle::samepicture::testing {

struct Stats {
  int32_t hitPoint = 500;
  int32_t attackPoint = 60;
  int32_t diffencePoint = 40;
  int32_t speedPoint = 50;
  int32_t hitRate = 90;
  int32_t dodgeRate = 10;
  int32_t hissatsuHatsudoRate = 10;
};

// A record without a picture: the rules never look at one.
inline core::CharactorPtr Chara(const std::string& id, Stats s = {}) {
  auto c = std::make_shared<core::Charactor>();
  c->id = id;
  c->name = "name-" + id;
  c->maxHitPoint = c->hitPoint = s.hitPoint;
  c->attackPoint = s.attackPoint;
  // Derived, not settable through Stats: the default attack of 60 gives 120 here.
  c->hissatsuAttackPoint = s.attackPoint * 2;
  c->diffencePoint = s.diffencePoint;
  c->maxSpeedPoint = c->speedPoint = s.speedPoint;
  c->hitRate = s.hitRate;
  c->dodgeRate = s.dodgeRate;
  c->hissatsuHatsudoRate = s.hissatsuHatsudoRate;
  return c;
}

// Ids are the prefix plus the index, so they differ within one pool, while two calls give equal
// ids on separate records.
inline std::vector<core::CharactorPtr> Pool(int count, const std::string& prefix = "c") {
  std::vector<core::CharactorPtr> pool;
  for (int i = 0; i < count; ++i) pool.push_back(Chara(prefix + std::to_string(i)));
  return pool;
}

}  // namespace doodle::samepicture::testing
