/*
 * Runs the team screen for a two-sided battle. Start copies the scene parameters into fields,
 * builds the character pool and gives both pickers callbacks that read and write those fields; a
 * write ends in Refresh, which shows or hides the battle controls. The ways out are back, battle
 * and paint, and they call Leave before handing control on. Callbacks passed to the battle and
 * paint screens hold the engine pointer and copies of the teams, not this controller, and return
 * through the static Reopen.
 */
#include "strategy/scene/select/StrategyBattleSelectManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/ConsistencyError.h"
#include "core/Const.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "sceneutil/Layout.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "store/UserInfo.h"
#include "strategy/scene/select/PlayerUI.h"

namespace doodle::strategy {

namespace layout = sceneutil::layout;
namespace ui = engine::ui;
using shell::SceneChanger;
using SB = shell::ShareAllScenes::StrategyBattle;

namespace {

ui::MultilingualText CpuToggleLabel(bool cpu) {
  return cpu ? ui::MultilingualText{"2P: コンピューター", "2P: computer"}
             : ui::MultilingualText{"2P: ひと", "2P: person"};
}

// Finds the dropdown row with this win count: 0, 5 and 18 give rows 0, 1 and 2. A count outside
// the table, such as 7, falls back to row 1.
int StrengthIndex(int32_t consecutiveWins) {
  const auto& strengths = StrategyBattleSelectManager::kCpuStrengths;
  for (size_t i = 0; i < strengths.size(); ++i)
    if (strengths[i].consecutiveWins == consecutiveWins) return static_cast<int>(i);
  return StrategyBattleSelectManager::kDefaultCpuStrength;
}

}  // namespace

std::vector<core::CharactorPtr> StrategySelectPool() {
  auto rows = shell::CharaChoosesCharactor::GetLocalCharactors(true);
  // A failed read is only logged: the pool stays empty, own stays 0 and the samples further down
  // fill it.
  if (!rows) engine::Log::Error("strategy team screen: the characters cannot be read: " + rows.message());
  size_t scouted = 0;
  if (auto profile = store::UserInfo::TryInstance())
    scouted = (*profile)->strategyBattleOnlineData.GetEternalScoutedCharactors().size();
  std::vector<core::CharactorPtr> pool;
  size_t own = 0;
  if (rows) {
    // The scouted characters come last in the list.
    const size_t ownRows = rows->size() > scouted ? rows->size() - scouted : 0;
    // The index counts rows as read, before any is skipped, so leaving one out does not shift the
    // split. With 7 rows and 2 scouted, rows 0 to 4 are the player's own. With fewer rows than
    // scouted characters the guard above gives 0 instead of wrapping round.
    for (size_t i = 0; i < rows->size(); ++i) {
      const core::CharactorPtr& c = (*rows)[i].charactor;
      if (!c) continue;
      if (Status shown = c->Init(); !shown) {
        engine::Log::Warning("strategy team screen: \"" + c->name + "\" (" + c->id +
                             ") is left out, its picture cannot be shown: " + shown.message());
        continue;
      }
      // Counts only own characters that passed Init, so a player whose own pictures all fail still
      // gets the samples.
      if (i < ownRows) ++own;
      pool.push_back(c);
    }
  }
  // A first-time player can still start a battle.
  if (own == 0)
    for (const core::CharactorPtr& sample : core::Const::GetSampleCharas()) pool.push_back(sample);
  return pool;
}

// Only one branch runs, so the drawing is moved once. An unknown code throws before the teams are
// touched.
void StrategyBattleSelectManager::PutIntoSlot(Teams& teams, int code, core::CharactorPtr c) {
  auto member = [&](Charactors& side, int index) {
    // Grows the side just far enough: code 203 on an empty right team gives index 3, so the vector
    // becomes 4 long with null in slots 0 to 2, which IsComplete counts as unfilled. A side that
    // is already longer keeps its size.
    if (side.size() <= static_cast<size_t>(index)) side.resize(static_cast<size_t>(index) + 1);
    side[static_cast<size_t>(index)] = std::move(c);
  };
  if (code == 1) {
    teams.leftBoss = std::move(c);
  } else if (code == 2) {
    teams.rightBoss = std::move(c);
  } else if (code >= 100 && code <= 199) {
    member(teams.lefts, code - 100);
  } else if (code >= 200 && code <= 299) {
    member(teams.rights, code - 200);
  } else {
    throw core::ConsistencyError("そんなnowSelectedない " + std::to_string(code));
  }
}

// Static, so a callback can still call it once the controller that created it is gone. The teams
// come by value and their parts are moved on.
bool StrategyBattleSelectManager::Reopen(engine::Engine& engine, Teams teams, std::function<void()> onBack) {
  return SceneChanger::Of(engine).GoToStrategyBattleSelectManager(std::move(teams.leftBoss), std::move(teams.rightBoss),
                                                                  std::move(teams.lefts), std::move(teams.rights),
                                                                  std::move(onBack), teams.rightCpu);
}

void StrategyBattleSelectManager::Start() {
  _onBackButton = SB::whenCharaSelectSceneBackButton;
  _leftBoss = SB::bossLeft;
  _rightBoss = SB::bossRight;
  _lefts = SB::charactorsLeft;
  _rights = SB::charactorsRight;
  _rightCpu = SB::rightCpuConsecutiveWins;
  _charactorsPool = StrategySelectPool();

  engine::Engine* owner = &engine();
  // The picker gets getters and setters over this controller's fields, so the fields stay the one
  // source for IsComplete and CurrentTeams. A code it reports for drawing travels through
  // GoToPaint to PutIntoSlot.
  if (auto* left = Left())
    left->Init([this] { return _leftBoss; },
               [this](core::CharactorPtr c) {
                 _leftBoss = std::move(c);
                 Refresh();
               },
               [this] { return _lefts; },
               [this](Charactors c) {
                 _lefts = std::move(c);
                 Refresh();
               },
               _charactorsPool, [this](int code) { GoToPaint(code); }, 1);
  if (auto* right = Right())
    right->Init([this] { return _rightBoss; },
                [this](core::CharactorPtr c) {
                  _rightBoss = std::move(c);
                  Refresh();
                },
                [this] { return _rights; },
                [this](Charactors c) {
                  _rights = std::move(c);
                  Refresh();
                },
                _charactorsPool, [this](int code) { GoToPaint(code); }, 2);

  layout::SetOnClick(BackButton, [this, owner] {
    // A second press, or a press after another way out was taken, does nothing.
    if (leaving_) return;
    Leave();
    if (_onBackButton)
      _onBackButton();
    else
      SceneChanger::Of(*owner).GoToTitle();
  });
  layout::SetOnClick(BattleButton, [this] { GoToBattle(); });

  if (auto* dropdown = layout::Component<ui::Dropdown>(CastleLifeDropdown)) {
    // Rows are filled in table order because GoToBattle uses the selected row as an index into
    // kCastleLives.
    dropdown->options.clear();
    for (const CastleLife& entry : kCastleLives) dropdown->options.emplace_back(entry.text);
    // The sturdiness is not carried: "Normal" on every visit.
    dropdown->SetValueWithoutNotify(_castleLifeValue);
  }
  if (auto* strength = layout::Component<ui::Dropdown>(CpuStrengthDropdown)) {
    strength->options.clear();
    for (const CpuStrength& entry : kCpuStrengths) strength->options.emplace_back(entry.text);
    // With a person on 2P the list rests on Normal, ready for the toggle. The value is set before
    // the handler is attached.
    strength->SetValueWithoutNotify(_rightCpu ? StrengthIndex(*_rightCpu) : kDefaultCpuStrength);
    strength->onValueChanged.clear();
    strength->onValueChanged.push_back([this](int index) {
      // A change while a person plays 2P must not switch the computer on. The clamp keeps the
      // table index within 0 to 2.
      if (_rightCpu) SetRightCpu(kCpuStrengths[static_cast<size_t>(std::clamp(index, 0, 2))].consecutiveWins);
    });
  }
  layout::SetOnClick(CpuToggle, [this] {
    if (_rightCpu) {
      SetRightCpu(std::nullopt);
      return;
    }
    // Switching to the computer takes the strength the list shows now, so row 2 gives 18 wins;
    // without a list it is row 1 and 5 wins.
    const auto* strength = layout::Component<ui::Dropdown>(CpuStrengthDropdown);
    const int index = strength ? std::clamp(strength->value(), 0, 2) : kDefaultCpuStrength;
    SetRightCpu(kCpuStrengths[static_cast<size_t>(index)].consecutiveWins);
  });
  // Both calls bring the freshly built nodes in line with the carried state, since the teams may
  // already be complete on a return visit.
  SetRightCpu(_rightCpu);
  Refresh();
}

// No value means a person. Easy is 0 wins, so the tests ask whether a value is present, not
// whether it is non-zero.
void StrategyBattleSelectManager::SetRightCpu(std::optional<int32_t> consecutiveWins) {
  _rightCpu = consecutiveWins;
  if (auto* toggle = layout::Component<ui::Button>(CpuToggle)) {
    toggle->label = CpuToggleLabel(_rightCpu.has_value());
    toggle->fill = _rightCpu ? engine::palette::Sky : engine::palette::Paper;
  }
  layout::SetActive(CpuStrengthDropdown, _rightCpu.has_value());
}

PlayerUI* StrategyBattleSelectManager::Left() const { return layout::Component<PlayerUI>(PlayerLeftUI); }
PlayerUI* StrategyBattleSelectManager::Right() const { return layout::Component<PlayerUI>(PlayerRightUI); }

bool StrategyBattleSelectManager::IsComplete() const {
  auto filled = [](const Charactors& side) {
    // The empty check is needed because all_of is true for an empty list.
    return !side.empty() && std::all_of(side.begin(), side.end(), [](const auto& c) { return c != nullptr; });
  };
  return _leftBoss && _rightBoss && filled(_lefts) && filled(_rights);
}

void StrategyBattleSelectManager::Refresh() {
  const bool ready = IsComplete();
  layout::SetActive(BattleButton, ready);
  layout::SetActive(TimeLimitInputArea, ready);
  layout::SetActive(CastleLifeDropDownArea, ready);
  layout::SetActive(Hint, !ready);
}

StrategyBattleSelectManager::Teams StrategyBattleSelectManager::CurrentTeams() const {
  return Teams{_leftBoss, _rightBoss, _lefts, _rights, _rightCpu};
}

// Nothing here sets leaving_ back to false, so this is one-way: a return to the screen goes
// through Reopen.
void StrategyBattleSelectManager::Leave() {
  leaving_ = true;
  if (auto* left = Left()) left->SetInteractable(false);
  if (auto* right = Right()) right->SetInteractable(false);
  layout::SetInteractable(BattleButton, false);
  layout::SetInteractable(BackButton, false);
  layout::SetInteractable(CpuToggle, false);
  if (auto* dropdown = layout::Component<ui::Dropdown>(CastleLifeDropdown)) dropdown->interactable = false;
  if (auto* dropdown = layout::Component<ui::Dropdown>(CpuStrengthDropdown)) dropdown->interactable = false;
}

void StrategyBattleSelectManager::GoToBattle() {
  // Completeness is tested again here, so the rule does not rest on the button being hidden.
  if (leaving_ || !IsComplete()) return;
  Leave();
  // Without a dropdown the field keeps its default row 1, which gives 8000 life.
  if (const auto* dropdown = layout::Component<ui::Dropdown>(CastleLifeDropdown))
    _castleLifeValue = std::clamp(dropdown->value(), 0, static_cast<int>(kCastleLives.size()) - 1);
  const int32_t castleLife = kCastleLives[static_cast<size_t>(_castleLifeValue)].life;
  // The end screen's back action: this screen again with the same teams, whatever became of this controller.
  engine::Engine* owner = &engine();
  Teams teams = CurrentTeams();
  std::function<void()> onBack = _onBackButton;
  std::function<void()> backToTeams = [owner, teams, onBack] { Reopen(*owner, teams, onBack); };
  SceneChanger::Of(*owner).GoToStrategyBattle(_lefts, _leftBoss, _rights, _rightBoss, timeLimit, castleLife,
                                              std::move(backToTeams), _rightCpu);
}

void StrategyBattleSelectManager::GoToPaint(int code) {
  if (leaving_) return;
  Leave();
  nowSelected = code;
  engine::Engine* owner = &engine();
  // The drawing comes back after this controller is gone: the code and the teams go along by value.
  Teams teams = CurrentTeams();
  std::function<void()> onBack = _onBackButton;
  SceneChanger::Of(*owner).GoToPaint(
      [owner, teams, code, onBack](core::CharactorPtr c) {
        // Works on a copy because the captured teams are const inside the lambda. A null drawing
        // leaves the teams as they were.
        Teams withDrawn = teams;
        if (c) PutIntoSlot(withDrawn, code, std::move(c));
        Reopen(*owner, std::move(withDrawn), onBack);
      },
      [owner, teams, onBack] { Reopen(*owner, teams, onBack); });
}

}  // namespace doodle::strategy
