/*
 * Gives the screens shared string constants for their scene names, and gathers the mode screens in
 * kModeScenes. A name travels as a string_view from a button handler through SceneChanger to the
 * scene manager, so registering and loading must use the same constant. The array leaves out
 * Title, Loading, HouseAd and LeaderBoard, which ShellScenes::Register sets up itself. A new mode
 * screen needs its constant, its entry and a larger array size: with too small a size the build
 * fails, with too large a one empty names fill the end.
 */
#pragma once

#include <array>
#include <string_view>

namespace doodle::shell {

// Scene names are part of the flow between screens: exact strings.
namespace scene {
// These views point at string literals, which live as long as the program, so a view may be kept
// or passed on without copying the text.
inline constexpr std::string_view Title = "Title";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view CharaChoose = "CharaChoose";
// The title's roster opens this one through SceneChanger::AddSceneCharaDetail, which is paired
// with UnloadSceneCharaDetail, not through one of the GoTo operations.
inline constexpr std::string_view CharaDetail = "CharaDetail";
inline constexpr std::string_view Paint = "Paint";
inline constexpr std::string_view BattleLocalSelect = "BattleLocalSelect";
inline constexpr std::string_view BattleRoyalCharaSelect = "BattleRoyalCharaSelect";
inline constexpr std::string_view BattleStandBy = "BattleStandBy";
inline constexpr std::string_view Battle = "Battle";
inline constexpr std::string_view BattleResult = "BattleResult";
inline constexpr std::string_view BattleOnlineSelect = "BattleOnlineSelect";
inline constexpr std::string_view BattleOnlineEntry = "BattleOnlineEntry";
// The title asks the scene manager whether this name is still a placeholder. If so, its button
// goes straight there and skips the coin check, so the name must match the registered one exactly.
inline constexpr std::string_view StrategyBattleSelect = "StrategyBattleSelect";
inline constexpr std::string_view StrategyBattle = "StrategyBattle";
inline constexpr std::string_view StrategyBattleEnd = "StrategyBattleEnd";
// Handled like StrategyBattleSelect on the title: the placeholder test comes before the unlock
// test.
inline constexpr std::string_view StrategyBattleOnlineTitle = "StrategyBattleOnlineTitle";
inline constexpr std::string_view TheSameTitle = "TheSameTitle";
inline constexpr std::string_view TheSameGame = "TheSameGame";
// The gauntlet's own screens, loaded by its controllers without the overlay.
inline constexpr std::string_view StrategyBattleOnlineTeamEdit = "StrategyBattleOnlineTeamEdit";
inline constexpr std::string_view StrategyBattleOnlineStandBy = "StrategyBattleOnlineStandBy";
inline constexpr std::string_view StrategyBattleOnlineScout = "StrategyBattleOnlineScout";
inline constexpr std::string_view StrategyBattleOnlineResult = "StrategyBattleOnlineResult";
// Our own: the house advertisement on top of everything, and the leaderboard screen.
inline constexpr std::string_view HouseAd = "HouseAd";
inline constexpr std::string_view LeaderBoard = "LeaderBoard";

// Every mode screen that is not the title or an overlay.
inline constexpr std::array<std::string_view, 20> kModeScenes{CharaChoose,
                                                              CharaDetail,
                                                              Paint,
                                                              BattleLocalSelect,
                                                              BattleRoyalCharaSelect,
                                                              BattleStandBy,
                                                              Battle,
                                                              BattleResult,
                                                              BattleOnlineSelect,
                                                              BattleOnlineEntry,
                                                              StrategyBattleSelect,
                                                              StrategyBattle,
                                                              StrategyBattleEnd,
                                                              StrategyBattleOnlineTitle,
                                                              TheSameTitle,
                                                              TheSameGame,
                                                              StrategyBattleOnlineTeamEdit,
                                                              StrategyBattleOnlineStandBy,
                                                              StrategyBattleOnlineScout,
                                                              StrategyBattleOnlineResult};
}  // namespace scene

}  // namespace doodle::shell
