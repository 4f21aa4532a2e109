#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Charactor.h"

namespace doodle::core {

// The game's tuning constants, the rating change rule, shared enumerations and the sample characters.
class Const {
 public:
  static constexpr bool IsDebug = false;
  static constexpr int DefaultRate = 1500;
  static constexpr int DefaultRateOnline = 100;
  static constexpr int MaxRateChange = 1000;
  static constexpr int BattleRoundCount = 30;
  static constexpr int standbyTimeSecond = 30;
  // Shown when a character's special move has no name at all (an empty name shows as empty).
  static constexpr std::string_view DefaultHissatsuwazaName = "ひっさつわざ";
  static constexpr int SampleCharaCount = 35;

  // The data folder's "DrawImages", where saved PNG files go. The game gives the folder at start.
  static void UseDataFolder(std::filesystem::path folder);
  static std::filesystem::path DataPath();

  enum class BattleType { Invalid = 0, VsLocal = 1, VsOnline = 2, BattleRoyal = 3, Team = 4 };
  enum class DamageType { Invalid = 0, Batsugun = 1, Imaichi = 2 };
  enum class ChooseType {
    Invalid = 0,
    ViewOnly = 1,
    VsLocal = 2,
    OnlineEntry = 3,
    OnlineParticipant = 4,
    BattleRoyal = 5
  };

  class StrategyBattle {
   public:
    class Online {
     public:
      enum class Status {
        Invalid = 0,
        StandBy = 1,
        YourTeamDecided = 2,
        RivalTeamDecided = 3,
        BattleStart = 4,
        BattleWin = 5,
        Scouted = 6,
        BattleLose = 7
      };
    };
  };

  // enemyRate / myRate × 100 in 32-bit floats, truncated, clamped to 1…1000; negative on a loss.
  static int GetRateChangeValue(int myRate, int enemyRate, bool win);

  // The 35 sample characters, built on the first call and kept for the process.
  static const std::vector<CharactorPtr>& GetSampleCharas();
  // Throws std::out_of_range for a kind outside 0–34.
  static CharactorPtr GetSampleChara(int kind);

  struct SampleEntry {
    std::string_view name;
    std::string_view hissatsuwazaName;
    // Negative: drawn from the global generator right after the entry's statistics.
    float hue;
  };
  static SampleEntry GetSampleEntry(int kind);
};

std::string_view ToString(Const::BattleType type);
std::string_view ToString(Const::DamageType type);
std::string_view ToString(Const::ChooseType type);
std::string_view ToString(Const::StrategyBattle::Online::Status status);

}  // namespace doodle::core
