/*
 * Makes fighters and battle definitions from plain numbers, and records what the battle rules ask
 * of their presenter as lines of text. A test attaches the rules to the presenter, starts them
 * and, in deferred mode, calls Frame until it returns false. The lines land in one list in call
 * order, which can be compared whole, searched by prefix or reduced to a hash. A hook runs after
 * each line is stored, so a check can look at the fighters in the middle of a fight.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/BattlePresenter.h"
#include "battle/rules/BattleRules.h"
#include "core/Charactor.h"

namespace doodle::battle::testing {

// The defaults make an ordinary fighter. Tests override single fields with designated
// initialisers, which must follow the declaration order.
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

// A record without a picture: the rules never need one.
inline core::CharactorPtr Fighter(const std::string& name, const Stats& s = {}) {
  auto c = std::make_shared<core::Charactor>();
  c->id = "id-" + name;
  c->name = name;
  // Full and current hit points start equal, as do full and current speed below, so a fighter
  // enters unhurt and at its own speed.
  c->maxHitPoint = c->hitPoint = s.hitPoint;
  c->attackPoint = s.attack;
  c->hissatsuAttackPoint = s.hissatsuAttack;
  c->diffencePoint = s.defence;
  c->maxSpeedPoint = c->speedPoint = s.speed;
  c->hissatsuHatsudoRate = s.hissatsuRate;
  c->hitRate = s.hitRate;
  c->dodgeRate = s.dodgeRate;
  c->hissatsuwazaName = name + " beam";
  return c;
}

inline BattleDef Duel(core::CharactorPtr a, core::CharactorPtr b,
                      core::Const::BattleType type = core::Const::BattleType::VsLocal) {
  BattleDef def;
  def.type = type;
  def.charactors = {std::move(a), std::move(b)};
  def.rates = {1500, 1500};
  return def;
}

inline BattleDef Royale(std::vector<core::CharactorPtr> fighters) {
  BattleDef def;
  def.type = core::Const::BattleType::BattleRoyal;
  // The count has to be read before the next line moves the vector away.
  def.rates.assign(fighters.size(), 1500);
  def.charactors = std::move(fighters);
  return def;
}

// Xors each byte in and then multiplies, with 64-bit wraparound. The newline mixed in after each
// line keeps {"ab", "c"} and {"a", "bc"} apart. Bytes are read as unsigned char, so non-ASCII text
// hashes the same whether plain char is signed or not.
inline uint64_t Fnv1a(const std::vector<std::string>& lines) {
  uint64_t hash = 1469598103934665603ull;
  for (const std::string& line : lines) {
    for (unsigned char ch : line) hash = (hash ^ ch) * 1099511628211ull;
    hash = (hash ^ '\n') * 1099511628211ull;
  }
  return hash;
}

// Writes every request down. At once: continues inside the call, as headless does. Deferred:
// keeps the continuations and ends one animation per Frame(), reporting its impact first, as the
// scene does when clips end on later frames.
class RecordingPresenter final : public BattlePresenter {
 public:
  enum class Mode { AtOnce, Deferred };
  explicit RecordingPresenter(Mode mode = Mode::AtOnce) : mode_(mode) {}

  void Attach(BattleRules& rules) { rules_ = &rules; }

  void PlayAnimation(CharasAnimation animation, Continuation onEnd) override {
    // Counts the calls of this method that are still open. At once, onEnd runs inside the call, so
    // a continuation that started the next animation directly would bring the depth to 2.
    ++animationDepth;
    maxAnimationDepth = std::max(maxAnimationDepth, animationDepth);
    Note("anim " + std::string(ToString(animation)));
    if (mode_ == Mode::AtOnce) {
      onEnd();
    } else if (onEnd) {
      pending_.push_back(std::move(onEnd));
    }
    --animationDepth;
  }
  void ShowCommentary(std::string_view text) override { Note("text " + std::string(text)); }
  void SetFigures(const core::CharactorPtr& first, const core::CharactorPtr& second) override {
    Note("figures " + first->name + " " + second->name);
  }
  void InitMeters(core::Const::BattleType type, const std::vector<core::CharactorPtr>& charactors) override {
    Note("meters " + std::string(core::ToString(type)) + " " + std::to_string(charactors.size()));
  }
  void DeselectAllMeters() override { Note("deselect"); }
  void SelectMeter(const std::vector<core::CharactorPtr>&, const core::Charactor& selected) override {
    Note("select " + selected.name + " " + std::to_string(selected.hitPoint));
  }
  void SetDuelMeterRates(float a, float b) override { Note("duel meters " + Float(a) + " " + Float(b)); }
  void RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors) override {
    std::string line = "royale meters";
    for (const auto& c : charactors) line += " " + std::to_string(c->hitPoint);
    Note(line);
  }
  void OnDuelFinished(const DuelResult& result) override {
    Note("duel end " + std::to_string(result.winner) + " " + result.rateTexts[0] + " / " + result.rateTexts[1]);
  }
  void OnRoyaleFinished(const RoyaleResult& result) override {
    std::string line = "royale end";
    for (size_t i = 0; i < result.charactersInRankOrder.size(); ++i)
      line += " " + result.charactersInRankOrder[i]->name + ":" + std::to_string(result.places[i]);
    Note(line);
  }

  // One frame of the scene: the oldest animation reports its impact, then ends.
  bool Frame() {
    if (pending_.empty()) return false;
    // Taken off the queue before it runs, because the continuation may queue the next animation.
    Continuation next = std::move(pending_.front());
    pending_.pop_front();
    // The impact comes before the end, so the damage is done when the rules go on. Without Attach
    // no impact is reported.
    if (rules_) rules_->AttackHit();
    next();
    return true;
  }

  std::vector<std::string> events;
  int animationDepth = 0;
  int maxAnimationDepth = 0;
  // Called with every event, to check invariants while the fight runs.
  std::function<void()> onEvent;

 private:
  static std::string Float(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
    return text;
  }
  void Note(std::string line) {
    // Stored first, so the hook finds the new line at the back of events.
    events.push_back(std::move(line));
    if (onEvent) onEvent();
  }

  Mode mode_;
  // Not owned: the rules must stay alive for as long as Frame is called.
  BattleRules* rules_ = nullptr;
  std::deque<Continuation> pending_;
};

}  // namespace doodle::battle::testing
