#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/rules/BattlePresenter.h"
#include "battle/rules/BattleServices.h"
#include "battle/rules/BattleTexts.h"
#include "battle/rules/CharasAnimation.h"
#include "battle/rules/RateChange.h"
#include "core/Charactor.h"
#include "core/Const.h"
#include "core/Language.h"
#include "engine/Random.h"
#include "engine/Result.h"

namespace doodle::battle {

// Who fights: a duel (VsLocal, VsOnline: exactly two, the player's own character first online) or
// a battle royale (BattleRoyal: two to eight, in slot order).
struct BattleDef {
  core::Const::BattleType type = core::Const::BattleType::VsLocal;
  // Shared records: the fight writes their hitPoint and speedPoint.
  std::vector<core::CharactorPtr> charactors;
  // Ratings at the start, in the same order.
  std::vector<int32_t> rates;
  core::LANGUAGE language = core::LANGUAGE::JAPANESE;
  // What the rules' generator was started from. An online duel hands it on with its result, so
  // the game server can fight it again and settle the ratings itself.
  std::optional<int32_t> seed = std::nullopt;
};

struct DuelResult {
  int winner = 0;
  BattleTexts::VictoryWord word = BattleTexts::VictoryWord::Victory;
  RateChange rates;
  // "1500 + 100" for each fighter.
  std::array<std::string, 2> rateTexts;
  // A coin flip hides the reward video button for this duel.
  bool rewardVideoOffered = true;
  int64_t finishTicks = 0;
};

struct RoyaleResult {
  // Survivors by remaining ratio, then the knocked out from the last to the first.
  std::vector<core::CharactorPtr> charactersInRankOrder;
  std::vector<int32_t> places;
};

// The rules of the duel and the battle royale. They decide every strike and draw from one
// generator in a fixed order, and hand everything visible to a BattlePresenter. The fight goes on
// from animation ends: one request is outstanding at a time, and steps that do not wait for the
// presenter run from a loop, so a long run of skipped strikes never nests.
class BattleRules {
 public:
  static constexpr int32_t SPEED_THRESHOLD = 100;
  // A strike takes place only when a draw in [0, 100) is above this.
  static constexpr int32_t kDuelStrikeSkip = 50;
  static constexpr int32_t kRoyaleStrikeSkip = 80;
  static constexpr int32_t kDuelCoins = 20;
  static constexpr std::array<CharasAnimation, 3> animationBaralnce = {CharasAnimation::maai, CharasAnimation::naguriai,
                                                                       CharasAnimation::yokeai};

  // Two fighters for a duel, two to eight for a battle royale, one rate each, no empty entry.
  static Status CheckDef(const BattleDef& def);

  // Throws std::invalid_argument when CheckDef fails. `random` is the rules' generator.
  BattleRules(BattleDef def, BattlePresenter& presenter, BattleServices& services,
              engine::Random& random = engine::Random::Global());
  BattleRules(const BattleRules&) = delete;
  BattleRules& operator=(const BattleRules&) = delete;

  // Scene start: refills the fighters, shows them, sets up the meters and the round budget.
  void Prepare();
  // Plays the next round; the opening camera's callback. Later rounds follow by themselves.
  void Round();
  // The impact of the attack animation now playing: applies its damage once.
  void AttackHit();

  bool IsFinished() const { return isFinished_; }
  // An animation's end is awaited.
  bool IsWaiting() const { return awaiting_ != Step::None; }
  core::Const::BattleType Type() const { return type_; }
  core::LANGUAGE Language() const { return language_; }
  int32_t RoundCount() const { return roundCount_; }
  int32_t ConsumedRoundCount() const { return consumedRoundCount_; }
  int32_t RemainRoundCount() const { return roundCount_ - consumedRoundCount_; }
  const core::CharactorPtr& Player01() const { return player01_; }
  const core::CharactorPtr& Player02() const { return player02_; }
  const std::vector<core::CharactorPtr>& Charactors() const { return charactors_; }
  // The place of each knocked-out character (and, after a battle royale, of each survivor).
  const std::map<const core::Charactor*, int32_t>& Ranking() const { return ranking_; }
  const std::optional<DuelResult>& GetDuelResult() const { return duelResult_; }
  const std::optional<RoyaleResult>& GetRoyaleResult() const { return royaleResult_; }

 private:
  enum class Step : uint8_t {
    None,
    Round,
    ExchangeFirst,
    ExchangeSecond,
    ExchangeThird,
    RoyaleAfterLeadIn,
    RoyaleAfterStrike
  };
  struct Impact {
    core::Charactor* target = nullptr;
    int32_t damage = 0;
  };
  using Figures = std::pair<core::CharactorPtr, core::CharactorPtr>;

  bool IsDuel() const;
  void Continue(Step step);
  void Execute(Step step);
  void Request(CharasAnimation animation, Step then);
  void OnAnimationEnd(uint64_t request);
  void ShowLeadIn(CharasAnimation leadIn);

  void RoundVs();
  void ExchangeFirst();
  void RoundBattleRoyal();
  void RoyaleAfterLeadIn();
  void RoyaleStrike(const core::CharactorPtr& attacker);
  core::CharactorPtr GetTargetForBattleRoyal(const core::CharactorPtr& attacker,
                                             const std::vector<core::CharactorPtr>& field);

  void Attack(core::Charactor& attacker, core::Charactor& target, Step then, int32_t skipRate);
  int32_t GetDamage(int32_t attackPoint, int32_t diffencePoint, float minBairitsu, float maxBairitsu);
  void deleteHitPoint(core::Charactor& target, int32_t damage);

  void Finish();
  void FinishDuel();
  void FinishRoyale();

  std::vector<core::CharactorPtr> Living() const;
  int LivingCount() const;
  std::vector<core::CharactorPtr> Shuffle(const std::vector<core::CharactorPtr>& items);
  int IndexOf(const core::Charactor* charactor) const;

  BattlePresenter& presenter_;
  BattleServices& services_;
  engine::Random& random_;

  core::Const::BattleType type_;
  core::LANGUAGE language_;
  std::optional<int32_t> seed_;
  core::CharactorPtr player01_;
  core::CharactorPtr player02_;
  int32_t player01Rate_ = 0;
  int32_t player02Rate_ = 0;
  std::vector<core::CharactorPtr> charactors_;
  std::vector<int32_t> rates_;
  std::map<const core::Charactor*, int32_t> ranking_;
  int32_t lowestPlace_ = 0;
  int32_t roundCount_ = 0;
  int32_t consumedRoundCount_ = 0;
  bool isFinished_ = false;

  std::optional<Impact> attackHit_;
  std::optional<Figures> setCharactorDisp_;

  // The step loop and the one outstanding animation request.
  Step queued_ = Step::None;
  bool running_ = false;
  Step awaiting_ = Step::None;
  uint64_t requestSerial_ = 0;

  // The duel exchange under way: the first striker strikes first and third.
  core::Charactor* exchangeFirst_ = nullptr;
  core::Charactor* exchangeSecond_ = nullptr;
  // The battle-royale round under way: its field of living characters and those ready.
  std::vector<core::CharactorPtr> field_;
  std::vector<core::CharactorPtr> ready_;

  std::optional<DuelResult> duelResult_;
  std::optional<RoyaleResult> royaleResult_;
};

}  // namespace doodle::battle
