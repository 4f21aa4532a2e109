/*
 * Backs the tuning constants with what needs code: where drawings are stored, how far a rating
 * moves after a battle, and printable names for the enumerations. The folder is process-wide state
 * that UseDataFolder sets and DataPath reads afresh on each call, so a path taken before the
 * handover lies under the platform's default folder.
 */
#include "core/Const.h"

#include <algorithm>
#include <utility>

#include "core/Arithmetic.h"
#include "platform/DataFolder.h"

namespace doodle::core {

namespace {

// Until the game hands over the player's folder, the platform's default one.
std::filesystem::path& DataFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void Const::UseDataFolder(std::filesystem::path folder) { DataFolder() = std::move(folder); }

std::filesystem::path Const::DataPath() {
  const std::filesystem::path& folder = DataFolder();
  // An empty path stands for "not set", so handing over an empty folder brings the default back.
  return (folder.empty() ? platform::DefaultDataFolder() : folder) / "DrawImages";
}

int Const::GetRateChangeValue(int myRate, int enemyRate, bool win) {
  // Both sides become floats before dividing; in integers 750 / 1500 would be 0 instead of the 50
  // this gives.
  const float x = static_cast<float>(enemyRate) / static_cast<float>(myRate) * 100.0f;
  int n = TruncateToInt32(x);
  n = std::min(n, MaxRateChange);
  // The floor keeps a lopsided battle from changing nothing: 1500 against 1 truncates to 0 and
  // becomes 1, while 100 against 1500 gives 1500 and is cut to 1000.
  n = std::max(n, 1);
  return win ? n : -n;
}

std::string_view ToString(Const::BattleType type) {
  switch (type) {
    case Const::BattleType::Invalid: return "Invalid";
    case Const::BattleType::VsLocal: return "VsLocal";
    case Const::BattleType::VsOnline: return "VsOnline";
    case Const::BattleType::BattleRoyal: return "BattleRoyal";
    case Const::BattleType::Team: return "Team";
  }
  // Reached by a number cast to the type that matches no enumerator.
  return "?";
}

std::string_view ToString(Const::DamageType type) {
  switch (type) {
    case Const::DamageType::Invalid: return "Invalid";
    case Const::DamageType::Batsugun: return "Batsugun";
    case Const::DamageType::Imaichi: return "Imaichi";
  }
  return "?";
}

std::string_view ToString(Const::ChooseType type) {
  switch (type) {
    case Const::ChooseType::Invalid: return "Invalid";
    case Const::ChooseType::ViewOnly: return "ViewOnly";
    case Const::ChooseType::VsLocal: return "VsLocal";
    case Const::ChooseType::OnlineEntry: return "OnlineEntry";
    case Const::ChooseType::OnlineParticipant: return "OnlineParticipant";
    case Const::ChooseType::BattleRoyal: return "BattleRoyal";
  }
  return "?";
}

std::string_view ToString(Const::StrategyBattle::Online::Status status) {
  using S = Const::StrategyBattle::Online::Status;
  switch (status) {
    case S::Invalid: return "Invalid";
    case S::StandBy: return "StandBy";
    case S::YourTeamDecided: return "YourTeamDecided";
    case S::RivalTeamDecided: return "RivalTeamDecided";
    case S::BattleStart: return "BattleStart";
    case S::BattleWin: return "BattleWin";
    case S::Scouted: return "Scouted";
    case S::BattleLose: return "BattleLose";
  }
  return "?";
}

}  // namespace doodle::core
