#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"

namespace doodle::shell {

// The parameters one scene leaves for the next: one static block per destination. Values stay
// until overwritten; a scene that finds its block empty falls back to sample characters.
class ShareAllScenes {
 public:
  struct Title {
    static inline std::string beforeScene;
    // A character drawn from the title's Draw button: the title offers it a first fight.
    static inline core::CharactorPtr justDrawn;
  };

  struct Battle {
    static inline std::optional<std::vector<core::CharactorPtr>> charactors;
    static inline std::optional<std::vector<int32_t>> rates;
    static inline core::Const::BattleType battleType = core::Const::BattleType::VsLocal;
    static inline bool isShowBanner = true;
    // A replayed duel starts its rules from this seed and rates nothing; only GoToBattleReplay sets
    // it, every other way into a battle clears it.
    static inline std::optional<int32_t> replaySeed;
  };

  struct BattleOnline {
    static inline core::CharactorPtr selectedCharactor;
  };

  struct BattleResult {
    static inline std::optional<std::vector<core::CharactorPtr>> charactersInRankOrder;
  };

  struct BattleRoyalCharaSelect {
    static inline std::function<void()> whenBack;
  };

  struct Paint {
    static inline std::function<void(core::CharactorPtr)> whenCharaCreated;
    // Where the back button leads: the screen that opened the paint scene (the title when unset).
    static inline std::function<void()> whenBack;
  };

  struct StrategyBattle {
    enum class Winner { Invalid = 0, winnerLeft = 1, winnerRight = 2 };
    enum class BattleType { Invalid = 0, Online = 1, Offline = 2 };

    class BattleResult {
     public:
      BattleResult(Winner winner, int32_t yourRemainLife) : winner_(winner), yourRemainLife_(yourRemainLife) {}
      Winner winner() const { return winner_; }
      int32_t yourRemainLife() const { return yourRemainLife_; }

     private:
      Winner winner_;
      int32_t yourRemainLife_;
    };

    static inline std::function<void()> whenCharaSelectSceneBackButton;
    static inline std::vector<core::CharactorPtr> charactorsLeft;
    static inline core::CharactorPtr bossLeft;
    static inline std::vector<core::CharactorPtr> charactorsRight;
    static inline core::CharactorPtr bossRight;
    static inline int32_t timeLimit = 0;
    static inline int32_t castleLifeLeft = 0;
    static inline int32_t castleLifeRight = 0;
    static inline std::function<void(BattleResult)> whenBattleEnd;
    static inline std::function<void()> whenBattleEndBackButton;
    static inline BattleResult battleResult{Winner::winnerLeft, 1000};
    static inline BattleType battleType = BattleType::Invalid;
    static inline std::function<void()> whenBattleStarted;
    // An offline battle against the computer: it plays the right side, planning with this many
    // consecutive wins. None: two people.
    static inline std::optional<int32_t> rightCpuConsecutiveWins;
  };

  // Back to the start-of-process values (tests, and a fresh run of the flow).
  static void ResetAll();
};

std::string_view ToString(ShareAllScenes::StrategyBattle::Winner winner);
std::string_view ToString(ShareAllScenes::StrategyBattle::BattleType type);

}  // namespace doodle::shell
