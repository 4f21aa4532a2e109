/*
 * Plays a fight as a chain of steps: Round starts it, Continue loops over Execute, and a step
 * queues its successor, requests an animation or calls Finish. Request parks the next step in
 * awaiting_ until OnAnimationEnd brings it back. Duels and battle royales choose their strikers
 * differently but share Attack, which draws the outcome, and deleteHitPoint, which records
 * knockouts. The order of the random draws is part of the result: adding, dropping or moving one
 * changes how a given seed plays out. Prepare has to come before Round, since it sets the round
 * budget.
 */
#include "battle/rules/BattleRules.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/Arithmetic.h"
#include "core/ConsistencyError.h"

namespace doodle::battle {
namespace {

using core::Charactor;
using core::CharactorPtr;
using BattleType = core::Const::BattleType;
constexpr int32_t T = BattleRules::SPEED_THRESHOLD;

// Extreme records must not wrap around: hit points and speed saturate.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
int32_t SaturatingSub(int32_t a, int64_t b) { return Saturate(static_cast<int64_t>(a) - b); }

// A float of the rules, truncated toward zero into the 32-bit range.
int32_t TruncateSaturating(float value) {
  // NaN has no integer value, so it counts as 0.
  if (std::isnan(value)) return 0;
  // Casting a floating-point value beyond the int64 range is undefined, so it is clamped first and
  // saturated to 32 bits afterwards; 3e9 becomes 2147483647.
  return Saturate(static_cast<int64_t>(std::clamp(std::trunc(static_cast<double>(value)), -4e18, 4e18)));
}

// Adds each fighter's speed until one reaches the threshold; fighters with a speed below 1 gain 1,
// and the number of steps is computed, so a very slow field costs no time at all.
template <class Fighters>
void Accumulate(const Fighters& fighters) {
  // Finds the smallest number of steps that brings one fighter to the threshold, rounding up.
  // Fighters standing at 30 and 45 who gain 30 and 45 a step need 3 and 2, so 2 steps are added
  // and they end at 90 and 135.
  int64_t steps = std::numeric_limits<int64_t>::max();
  for (const auto& f : fighters) {
    // Somebody is ready already, so nobody gains speed; the loop that changes speedPoint has not
    // run yet.
    if (f->speedPoint >= T) return;
    const int64_t step = std::max<int64_t>(1, f->maxSpeedPoint);
    steps = std::min(steps, (T - static_cast<int64_t>(f->speedPoint) + step - 1) / step);
  }
  for (const auto& f : fighters) {
    const int64_t step = std::max<int64_t>(1, f->maxSpeedPoint);
    f->speedPoint = Saturate(static_cast<int64_t>(f->speedPoint) + steps * step);
  }
}

// Speed starts at one full gain, not at zero, so a fighter with a maxSpeedPoint of 100 or more is
// ready in the first round.
void Refill(Charactor& c) {
  c.hitPoint = c.maxHitPoint;
  c.speedPoint = c.maxSpeedPoint;
}

// Slots that take stage figure 1 when they meet a slot outside this table.
constexpr std::array<int, 4> kPairingTable = {0, 2, 4, 6};
bool InPairingTable(int index) {
  return std::find(kPairingTable.begin(), kPairingTable.end(), index) != kPairingTable.end();
}

}  // namespace

Status BattleRules::CheckDef(const BattleDef& def) {
  const size_t n = def.charactors.size();
  switch (def.type) {
    case BattleType::VsLocal:
    case BattleType::VsOnline:
      if (n != 2) return Error{"a duel needs 2 characters, got " + std::to_string(n)};
      break;
    case BattleType::BattleRoyal:
      if (n < 2 || n > 8) return Error{"a battle royale needs 2 to 8 characters, got " + std::to_string(n)};
      break;
    case BattleType::Team: break;
    default: return Error{"unknown battle type " + std::to_string(static_cast<int>(def.type))};
  }
  if (def.rates.size() != n)
    return Error{std::to_string(n) + " characters need as many rates, got " + std::to_string(def.rates.size())};
  for (size_t i = 0; i < n; ++i)
    if (!def.charactors[i]) return Error{"character " + std::to_string(i) + " is missing"};
  return {};
}

BattleRules::BattleRules(BattleDef def, BattlePresenter& presenter, BattleServices& services, engine::Random& random)
    : presenter_(presenter),
      services_(services),
      random_(random),
      type_(def.type),
      language_(def.language),
      seed_(def.seed) {
  // Runs before the vectors are moved out of def, so the check sees the whole definition.
  if (Status s = CheckDef(def); !s) throw std::invalid_argument(s.message());
  charactors_ = std::move(def.charactors);
  rates_ = std::move(def.rates);
  // A Team definition passes CheckDef with any number of characters, so the pair is set only if it
  // exists.
  if (charactors_.size() >= 2) {
    player01_ = charactors_[0];
    player02_ = charactors_[1];
    player01Rate_ = rates_[0];
    player02Rate_ = rates_[1];
  }
}

bool BattleRules::IsDuel() const { return type_ == BattleType::VsLocal || type_ == BattleType::VsOnline; }

void BattleRules::Prepare() {
  if (IsDuel()) {
    Refill(*player01_);
    Refill(*player02_);
    presenter_.SetFigures(player01_, player02_);
    presenter_.InitMeters(BattleType::VsLocal, {player01_, player02_});
    roundCount_ = core::Const::BattleRoundCount;
  } else if (type_ == BattleType::BattleRoyal) {
    // The budget grows with the field: 2 fighters get 30 rounds, 8 get 90.
    roundCount_ = 10 * static_cast<int32_t>(charactors_.size()) + 10;
    for (const CharactorPtr& c : charactors_) Refill(*c);
    presenter_.InitMeters(BattleType::BattleRoyal, charactors_);
    // Picks two random fighters for the opening picture. charactors_ itself keeps its slot order,
    // on which IndexOf and the figure pairing depend.
    const std::vector<CharactorPtr> shuffled = Shuffle(charactors_);
    presenter_.SetFigures(shuffled[0], shuffled[1]);
  }
}

void BattleRules::Round() {
  // A round already under way continues by itself.
  if (running_ || awaiting_ != Step::None) return;
  Continue(Step::Round);
}

void BattleRules::AttackHit() {
  if (!attackHit_) return;
  // Copied and cleared before the damage is applied, so a second report, even one made from inside
  // the presenter's meter calls, finds nothing left.
  const Impact impact = *attackHit_;
  attackHit_.reset();
  if (!isFinished_) deleteHitPoint(*impact.target, impact.damage);
}

// Runs steps until one waits for the presenter. Called from inside a step (a skipped strike, or a
// presenter that continues at once) it only queues, and the loop below picks the step up.
void BattleRules::Continue(Step step) {
  // There is room for one waiting step, so a step must queue at most one successor.
  assert(queued_ == Step::None);
  queued_ = step;
  if (running_) return;
  running_ = true;
  // Restores the loop state on an exception too, since Finish can throw; otherwise running_ would
  // stay true and Round would do nothing from then on.
  struct Reset {
    BattleRules& rules;
    ~Reset() {
      rules.running_ = false;
      rules.queued_ = Step::None;
    }
  } reset{*this};
  while (queued_ != Step::None && !isFinished_) Execute(std::exchange(queued_, Step::None));
}

void BattleRules::Execute(Step step) {
  switch (step) {
    case Step::None: return;
    case Step::Round:
      if (IsDuel()) RoundVs();
      if (type_ == BattleType::BattleRoyal) RoundBattleRoyal();
      return;
    case Step::ExchangeFirst: ExchangeFirst(); return;
    // The roles swap for the second strike and swap back for the third. Each strike makes its own
    // skip draw, so an exchange shows between none and three.
    case Step::ExchangeSecond: Attack(*exchangeSecond_, *exchangeFirst_, Step::ExchangeThird, kDuelStrikeSkip); return;
    case Step::ExchangeThird: Attack(*exchangeFirst_, *exchangeSecond_, Step::Round, kDuelStrikeSkip); return;
    case Step::RoyaleAfterLeadIn: RoyaleAfterLeadIn(); return;
    case Step::RoyaleAfterStrike:
      presenter_.DeselectAllMeters();
      RoundBattleRoyal();
      return;
  }
}

void BattleRules::Request(CharasAnimation animation, Step then) {
  // Step and serial are set before the call because the presenter may run the continuation inside
  // PlayAnimation; OnAnimationEnd would otherwise take it for an old request and drop it.
  awaiting_ = then;
  const uint64_t request = ++requestSerial_;
  presenter_.PlayAnimation(animation, Continuation([this, request] { OnAnimationEnd(request); }));
}

void BattleRules::OnAnimationEnd(uint64_t request) {
  // An end that arrives twice or belongs to an earlier request is ignored.
  if (request != requestSerial_ || awaiting_ == Step::None) return;
  const Step then = std::exchange(awaiting_, Step::None);
  // An impact the presenter did not report is still owed before the fight goes on.
  AttackHit();
  Continue(then);
}

void BattleRules::ShowLeadIn(CharasAnimation leadIn) {
  const std::string_view text = BattleTexts::LeadIn(leadIn, language_);
  if (!text.empty()) presenter_.ShowCommentary(text);
  // A shown lead-in costs one round of the budget, just like a shown strike.
  consumedRoundCount_ += 1;
}

void BattleRules::RoundVs() {
  Charactor* p1 = player01_.get();
  Charactor* p2 = player02_.get();
  Accumulate(std::array{p1, p2});
  const bool ready1 = p1->speedPoint >= T;
  const bool ready2 = p2->speedPoint >= T;
  // Accumulate leaves at least one fighter at the threshold, so equal flags mean that both are
  // ready.
  if (ready1 != ready2) {
    Charactor* ready = ready1 ? p1 : p2;
    Charactor* other = ready1 ? p2 : p1;
    // Paid before the strike: a skipped strike goes on at once, and the next round must see it.
    ready->speedPoint = ready->maxSpeedPoint;
    Attack(*ready, *other, Step::Round, kDuelStrikeSkip);
    return;
  }
  // Both ready: the slower strikes first and third, the faster pays the threshold.
  const bool player01First =
      p1->speedPoint < p2->speedPoint || (p1->speedPoint == p2->speedPoint && random_.Value() <= 0.5f);
  // At 110 against 130, the fighter at 110 opens and the other drops to 30 in ExchangeFirst. The
  // opener keeps its 110, so the next round finds it alone at the threshold and gives it a single
  // strike.
  exchangeFirst_ = player01First ? p1 : p2;
  exchangeSecond_ = player01First ? p2 : p1;

  // Drawn before the test below decides whether it is shown, so both branches use the same number
  // of draws.
  const CharasAnimation leadIn = animationBaralnce[static_cast<size_t>(random_.Range(0, 3))];
  // Draws 81 to 99 leave the lead-in out, 19 in 100. The exchange then waits for the clip already
  // running and spends no budget.
  if (random_.Range(0, 100) > 80) {
    Request(CharasAnimation::Invalid, Step::ExchangeFirst);
    return;
  }
  ShowLeadIn(leadIn);
  Request(leadIn, Step::ExchangeFirst);
}

void BattleRules::ExchangeFirst() {
  // Paid after the lead-in and before the first strike, so the cost stands even if all three
  // strikes are skipped.
  exchangeSecond_->speedPoint = SaturatingSub(exchangeSecond_->speedPoint, T);
  Attack(*exchangeFirst_, *exchangeSecond_, Step::ExchangeSecond, kDuelStrikeSkip);
}

void BattleRules::RoundBattleRoyal() {
  presenter_.DeselectAllMeters();
  if (isFinished_) return;
  field_ = Living();
  if (field_.size() < 2) {
    Finish();
    return;
  }
  Accumulate(field_);
  ready_.clear();
  for (const CharactorPtr& c : field_)
    if (c->speedPoint >= T) ready_.push_back(c);
  // Accumulate has made at least one fighter ready, so past this branch ready_ holds two or more,
  // as the index draw in RoyaleAfterLeadIn needs.
  if (ready_.size() == 1) {
    RoyaleStrike(ready_[0]);
    return;
  }
  const CharasAnimation leadIn = animationBaralnce[static_cast<size_t>(random_.Range(0, 3))];
  const int living = static_cast<int>(field_.size());
  // Lead-ins become more frequent as the field shrinks: with 8 living the limit is 20 and 79 draws
  // in 100 leave it out, with 2 living it is 50 and 49 do.
  if (random_.Range(0, 100) > 60 - 5 * living) {
    Request(CharasAnimation::Invalid, Step::RoyaleAfterLeadIn);
    return;
  }
  ShowLeadIn(leadIn);
  Request(leadIn, Step::RoyaleAfterLeadIn);
}

void BattleRules::RoyaleAfterLeadIn() {
  // Never the last ready character: the index runs from 0 to count − 2.
  const int index = random_.Range(0, static_cast<int32_t>(ready_.size()) - 1);
  const CharactorPtr attacker = ready_[static_cast<size_t>(index)];
  attacker->speedPoint = SaturatingSub(attacker->speedPoint, T);
  RoyaleStrike(attacker);
}

void BattleRules::RoyaleStrike(const CharactorPtr& attacker) {
  if (isFinished_) return;
  const CharactorPtr target = GetTargetForBattleRoyal(attacker, field_);
  if (!target) {
    Finish();
    return;
  }
  const int a = IndexOf(attacker.get());
  const int b = IndexOf(target.get());
  // The slots decide who stands where, whoever strikes. Slots 3 and 4 put 4 on figure 1, because
  // just 4 is in the table; slots 2 and 6 are both in it, so the lower index, 2, goes there.
  if (InPairingTable(a) && !InPairingTable(b)) {
    player01_ = attacker;
    player02_ = target;
  } else if (InPairingTable(b) && !InPairingTable(a)) {
    player01_ = target;
    player02_ = attacker;
  } else {
    player01_ = a < b ? attacker : target;
    player02_ = a < b ? target : attacker;
  }
  // Held back until a strike is really shown, so a skipped one does not change the pictures on
  // stage.
  setCharactorDisp_ = Figures{player01_, player02_};
  // Paid ahead of Attack, so the cost stands even when the strike is skipped.
  attacker->speedPoint = SaturatingSub(attacker->speedPoint, T);
  Attack(*attacker, *target, Step::RoyaleAfterStrike, kRoyaleStrikeSkip);
}

CharactorPtr BattleRules::GetTargetForBattleRoyal(const CharactorPtr& attacker,
                                                  const std::vector<CharactorPtr>& field) {
  // Shuffled before the stable sort, so candidates with equal remaining ratios end up in random
  // order and not in slot order.
  std::vector<CharactorPtr> candidates = Shuffle(field);
  std::erase(candidates, attacker);
  if (candidates.empty()) return nullptr;
  std::stable_sort(candidates.begin(), candidates.end(), [](const CharactorPtr& x, const CharactorPtr& y) {
    return x->GetRemainHitPointRate() > y->GetRemainHitPointRate();
  });
  // About four times in five the candidate with the highest remaining ratio is struck.
  if (random_.Value() <= 0.8f) return candidates.front();
  // The least healthy candidate is never picked here.
  return candidates[static_cast<size_t>(random_.Range(0, static_cast<int32_t>(candidates.size()) - 1))];
}

// Plays one strike or passes over it. While the fight is open, each path queues `then`, hands it
// to Request or calls Finish; a new early return must do the same, or the fight stops without a
// result.
void BattleRules::Attack(Charactor& attacker, Charactor& target, Step then, int32_t skipRate) {
  if (isFinished_) return;
  // Reached when an earlier strike of a duel exchange knocked this fighter out before its own
  // turn.
  if (attacker.hitPoint <= 0) {
    Finish();
    return;
  }
  // Draws 0 to 50 skip a duel strike, so 49 in 100 go on; with the battle-royale limit of 80 it is
  // 19 in 100. A skipped strike uses no budget.
  if (random_.Range(0, 100) <= skipRate) {
    Continue(then);
    return;
  }
  if (LivingCount() < 2) {
    Finish();
    return;
  }
  // A spent budget does not stop the fight at once: a strike that gets this far then ends it with
  // a chance of about one in five. The extra number is drawn only in that phase.
  if (RemainRoundCount() < 1 && random_.Value() <= 0.2f) {
    Finish();
    return;
  }

  // Both damages are drawn whichever kind of strike follows, so the number of draws here does not
  // depend on it.
  const int32_t hissatsuDamage = GetDamage(attacker.hissatsuAttackPoint, target.diffencePoint / 2, 0.8f, 1.5f);
  const int32_t normalDamage = GetDamage(attacker.attackPoint, target.diffencePoint, 0.8f, 5.0f);
  // The small hit of a rush is a fifth of the normal damage, truncated: 94 gives 18. It is capped
  // one below the target's hit points, so a target with 15 left loses 14 and is not knocked out by
  // this part alone.
  int32_t rendaDamage = TruncateSaturating(static_cast<float>(normalDamage) * 0.2f);
  if (rendaDamage >= target.hitPoint) rendaDamage = SaturatingSub(target.hitPoint, 1);

  enum class Kind { Hissatsu, Rush, Normal };
  Kind kind = Kind::Normal;
  // A rate of 30 succeeds on draws 0 to 30, 31 in 100. Otherwise a second draw splits rush and
  // normal attack 51 to 49.
  if (random_.Range(0, 100) <= attacker.hissatsuHatsudoRate)
    kind = Kind::Hissatsu;
  else
    kind = random_.Range(0, 100) <= 50 ? Kind::Rush : Kind::Normal;

  bool lands = false;
  if (kind == Kind::Hissatsu) {
    const std::string_view move =
        attacker.hissatsuwazaName ? std::string_view(*attacker.hissatsuwazaName) : core::Const::DefaultHissatsuwazaName;
    presenter_.ShowCommentary(BattleTexts::Hissatsu(attacker.name, move, language_));
    // A special move lands 55 times in 100, whatever the target's dodgeRate and the attacker's
    // hitRate.
    lands = random_.Range(0, 100) < 55;
  } else {
    presenter_.ShowCommentary(kind == Kind::Rush ? BattleTexts::Rush(attacker.name, language_)
                                                 : BattleTexts::Attack(attacker.name, language_));
    // A dodgeRate of 20 against a hitRate of 90 gives 80 * 90 / 100 = 72. The 64-bit product keeps
    // extreme records from overflowing.
    const int64_t hitChance = (100 - static_cast<int64_t>(target.dodgeRate)) * attacker.hitRate / 100;
    lands = random_.Range(0, 100) < hitChance;
  }

  // The B clips show player01 striking and the A clips player02, so the attacker's address picks
  // the side.
  const bool byPlayer01 = &attacker == player01_.get();
  CharasAnimation animation = CharasAnimation::Invalid;
  // Stays empty for a missed special move or normal attack, and no impact is recorded then. A rush
  // has a value even when dodged: its small hit.
  std::optional<int32_t> damage;
  switch (kind) {
    case Kind::Hissatsu:
      animation = lands ? (byPlayer01 ? CharasAnimation::BHissatsu : CharasAnimation::AHissatsu)
                        : (byPlayer01 ? CharasAnimation::BHissatsuADodge : CharasAnimation::AHissatsuBDodge);
      if (lands) damage = hissatsuDamage;
      break;
    case Kind::Rush:
      animation = lands ? (byPlayer01 ? CharasAnimation::BRengeki : CharasAnimation::ARengeki)
                        : (byPlayer01 ? CharasAnimation::BRengekiADodge : CharasAnimation::ARengekiBDodge);
      damage = lands ? Saturate(static_cast<int64_t>(normalDamage) + rendaDamage) : rendaDamage;
      break;
    case Kind::Normal:
      animation = lands ? (byPlayer01 ? CharasAnimation::BAttack : CharasAnimation::AAttack)
                        : (byPlayer01 ? CharasAnimation::BAttackADodge : CharasAnimation::AAttackBDodge);
      if (lands) damage = normalDamage;
      break;
  }

  // Some battle-royale misses are left out: a miss is shown with a chance of 0.2 while 8 are
  // living and 0.8 with 2. One left out spends no budget and does no damage, not even the small
  // hit of a rush, though its commentary is already up.
  float showChance = 1.0f;
  if (type_ == BattleType::BattleRoyal && !lands) showChance = 1.0f - static_cast<float>(LivingCount()) / 10.0f;
  if (random_.Value() > showChance) {
    Continue(then);
    return;
  }
  if (setCharactorDisp_) {
    presenter_.SetFigures(setCharactorDisp_->first, setCharactorDisp_->second);
    setCharactorDisp_.reset();
  }
  // Set before the request: a presenter may report the impact, or the end, inside the call.
  if (damage) attackHit_ = Impact{&target, *damage};
  consumedRoundCount_ += 1;
  Request(animation, then);
}

// Attack minus defence counts as at least 10 and is multiplied by a random factor. With factors
// from 0.8 to 5, attack 120 against defence 40 gives 64 to 400, and a defence above the attack
// still gives 8 to 50.
int32_t BattleRules::GetDamage(int32_t attackPoint, int32_t diffencePoint, float minBairitsu, float maxBairitsu) {
  const float bairitsu = random_.Range(minBairitsu, maxBairitsu);
  const int64_t base = std::max<int64_t>(10, static_cast<int64_t>(attackPoint) - diffencePoint);
  return TruncateSaturating(bairitsu * static_cast<float>(base));
}

void BattleRules::deleteHitPoint(Charactor& target, int32_t damage) {
  presenter_.DeselectAllMeters();
  presenter_.SelectMeter(charactors_, target);
  // Hit points may fall below zero, so knockout tests use <= 0 and not == 0.
  target.hitPoint = SaturatingSub(target.hitPoint, damage);
  presenter_.SetDuelMeterRates(player01_->GetRemainHitPointRate(), player02_->GetRemainHitPointRate());
  presenter_.RefreshAllBattleRoyal(charactors_);
  // Places are handed out from the bottom: of 8 fighters the first one out is 8th, the next 7th. A
  // fighter already ranked keeps its place.
  if (target.hitPoint <= 0 && !ranking_.contains(&target)) {
    lowestPlace_ = ranking_.empty() ? static_cast<int32_t>(charactors_.size()) : lowestPlace_ - 1;
    ranking_.emplace(&target, lowestPlace_);
  }
}

void BattleRules::Finish() {
  // Set first, so that nothing the presenter calls back during the finish can run another step or
  // apply an impact.
  isFinished_ = true;
  if (IsDuel()) {
    FinishDuel();
  } else if (type_ == BattleType::BattleRoyal) {
    FinishRoyale();
  } else {
    throw core::ConsistencyError("そんなTypeない:" + std::string(core::ToString(type_)));
  }
}

void BattleRules::FinishDuel() {
  DuelResult result;
  const int32_t remain = RemainRoundCount();
  // With a budget of 10, 8 rounds left count as overwhelming and 7 do not. A spent budget means a
  // judgment, even if the last strike was a knockout.
  if (static_cast<float>(roundCount_) * 0.7f < static_cast<float>(remain))
    result.word = BattleTexts::VictoryWord::Overwhelming;
  else if (remain <= 0)
    result.word = BattleTexts::VictoryWord::Judgment;
  else
    result.word = BattleTexts::VictoryWord::Victory;

  // Equal remaining ratios go to player01.
  result.winner = player01_->GetRemainHitPointRate() >= player02_->GetRemainHitPointRate() ? 0 : 1;
  const bool online = type_ == BattleType::VsOnline;
  result.rates =
      RateChange::Compute(player01Rate_, player02Rate_, result.winner, online, player01_->id == player02_->id);
  if (result.rates.rated) {
    // Read once, so both ratings carry the same time.
    const int64_t now = services_.NowTicks();
    const store::Rate rate01(player01_->id, result.rates.newRates[0], now);
    const store::Rate rate02(player02_->id, result.rates.newRates[1], now);
    if (online) {
      services_.PostOnlineDuel({player01_->id, player02_->id, seed_, result.winner, rate01, rate02});
    } else {
      services_.MergeRate(rate01);
      services_.MergeRate(rate02);
    }
  }
  for (size_t i = 0; i < 2; ++i)
    result.rateTexts[i] = BattleTexts::RateText(result.rates.startRates[i], result.rates.changes[i]);

  const CharactorPtr& winner = result.winner == 0 ? player01_ : player02_;
  presenter_.ShowCommentary(BattleTexts::Victory(winner->name, result.word, language_));
  presenter_.PlayAnimation(result.winner == 0 ? CharasAnimation::BWin : CharasAnimation::AWin, Continuation{});
  result.rewardVideoOffered = !(random_.Value() <= 0.5f);
  // Added before SaveProfile, so the saved profile includes them; they are paid whichever side
  // won.
  services_.AddCoins(kDuelCoins);
  services_.SaveProfile();
  result.finishTicks = services_.NowTicks();
  // Stored before the callback, so GetDuelResult already has a value inside OnDuelFinished.
  duelResult_ = std::move(result);
  presenter_.OnDuelFinished(*duelResult_);
}

void BattleRules::FinishRoyale() {
  std::vector<CharactorPtr> survivors = Living();
  // Hit points add a small amount to the ratio and separate equal ones: at a ratio of 1, 500 and
  // 300 hit points score 1.005 and 1.003.
  std::stable_sort(survivors.begin(), survivors.end(), [](const CharactorPtr& x, const CharactorPtr& y) {
    const auto key = [](const Charactor& c) {
      return c.GetRemainHitPointRate() + static_cast<float>(c.hitPoint) / 100000.0f;
    };
    return key(*x) > key(*y);
  });
  for (size_t i = 0; i < survivors.size(); ++i) ranking_[survivors[i].get()] = static_cast<int32_t>(i + 1);

  // The knocked out follow, the last one first; a record that never had hit points comes last.
  std::vector<CharactorPtr> knockedOut;
  // The search keeps a record that fills several slots from being listed twice.
  for (const CharactorPtr& c : charactors_)
    if (c->hitPoint <= 0 && std::find(knockedOut.begin(), knockedOut.end(), c) == knockedOut.end())
      knockedOut.push_back(c);
  // A record without a place gets the largest integer, which sorts it behind the ranked ones.
  const auto placeOf = [this](const CharactorPtr& c) {
    const auto it = ranking_.find(c.get());
    return it == ranking_.end() ? std::numeric_limits<int32_t>::max() : it->second;
  };
  std::stable_sort(knockedOut.begin(), knockedOut.end(),
                   [&](const CharactorPtr& x, const CharactorPtr& y) { return placeOf(x) < placeOf(y); });

  RoyaleResult result;
  result.charactersInRankOrder = survivors;
  result.charactersInRankOrder.insert(result.charactersInRankOrder.end(), knockedOut.begin(), knockedOut.end());
  for (size_t i = 0; i < result.charactersInRankOrder.size(); ++i) {
    const int32_t place = placeOf(result.charactersInRankOrder[i]);
    result.places.push_back(place == std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(i + 1) : place);
  }
  royaleResult_ = std::move(result);
  presenter_.OnRoyaleFinished(*royaleResult_);
}

std::vector<CharactorPtr> BattleRules::Living() const {
  std::vector<CharactorPtr> living;
  living.reserve(charactors_.size());
  for (const CharactorPtr& c : charactors_)
    if (c->hitPoint > 0) living.push_back(c);
  return living;
}

int BattleRules::LivingCount() const {
  return static_cast<int>(
      std::count_if(charactors_.begin(), charactors_.end(), [](const CharactorPtr& c) { return c->hitPoint > 0; }));
}

// To shuffle is to order by fresh random keys, one per item in item order.
std::vector<CharactorPtr> BattleRules::Shuffle(const std::vector<CharactorPtr>& items) {
  // The keys are sorted and not the items, so each carries its item's index; equal keys keep the
  // item order.
  std::vector<std::pair<float, size_t>> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(random_.Value(), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<CharactorPtr> shuffled;
  shuffled.reserve(items.size());
  for (const auto& key : keys) shuffled.push_back(items[key.second]);
  return shuffled;
}

// Compares addresses, not ids: a record in several slots yields the first one, and an unknown
// record -1.
int BattleRules::IndexOf(const Charactor* charactor) const {
  for (size_t i = 0; i < charactors_.size(); ++i)
    if (charactors_[i].get() == charactor) return static_cast<int>(i);
  return -1;
}

}  // namespace doodle::battle
