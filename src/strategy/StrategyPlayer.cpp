/*
 * Runs one side of a battle. Each frame refills the resources, then steps the cards, the units and
 * the boss panel; presses arrive separately and pass one gate before they act. Init hands the
 * cards and the boss panel callbacks that summon units here, and each unit gets a death callback
 * that rewards the opponent and takes it off the field list. The battle creates the units, so this
 * class holds plain pointers to them.
 */
#include "strategy/StrategyPlayer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "strategy/CharaForStrategy.h"
#include "strategy/StrategyBattle.h"

namespace doodle::strategy {

StrategyPlayer::StrategyPlayer(StrategyBattle& battle) : battle_(battle) {}
StrategyPlayer::~StrategyPlayer() = default;

const ResourcePointRegulations& StrategyPlayer::GetResourcePointRegulations(int32_t level) {
  // The level is the table index; row 0 is only a filler, so valid levels run from 1 to 8.
  if (level < 1 || level > kMaxLevel) throw std::out_of_range("そんなlevelない:" + std::to_string(level));
  return _resourcePointRegulations[static_cast<size_t>(level)];
}

void StrategyPlayer::Init(InitDef def) {
  _isCpuPlay = def.isCpuPlay;
  _maxLife = def.castleLife;
  for (size_t i = 0; i < def.charactorsAtHands.size() && i < CharactorsAtHandses.size(); ++i)
    CharactorsAtHandses[i].Init(
        def.charactorsAtHands[i], [this] { return _resourcePoint; }, [this](const core::CharactorPtr& c) { Sotie(c); });
  _level = 1;
  _life = _maxLife;
  _side = def.side;
  if (def.boss)
    BossButton_.Init(
        *def.boss, [this](const core::CharactorPtr& b) { SotieBoss(b); },
        [this] {
          if (_boss) _boss->ActiveHissatsu();
        });
  _getOpponentShiki = std::move(def.getOpponentShiki);
  _addOpponentShiki = std::move(def.addOpponentShiki);
  if (_isCpuPlay) cpu_ = std::make_unique<StrategyCpu>(*this, battle_.Rand(), def.cpuConsecutiveWins);
}

float StrategyPlayer::GetRemainLifeRate() const {
  return _maxLife > 0 ? static_cast<float>(_life) / static_cast<float>(_maxLife) : 0.0f;
}

void StrategyPlayer::DeleteLife(int32_t value) {
  // A negative damage never heals a castle.
  if (value <= 0) return;
  _life = std::max(_life - value, 0);
}

float StrategyPlayer::Lead() const {
  const float opponent = _getOpponentShiki ? _getOpponentShiki() : 0.0f;
  return std::max(_myShiki - opponent, 0.0f);
}

bool StrategyPlayer::IsResourcePointMax() const {
  return _resourcePoint >= static_cast<float>(ResourcePointRegulationsNowLevel().MaxResoucePoint);
}

void StrategyPlayer::ElapsedTimeSecond(float dt) {
  const ResourcePointRegulations& now = ResourcePointRegulationsNowLevel();
  _resourcePoint = std::min(_resourcePoint + now.IncreasePerSeconds * dt, static_cast<float>(now.MaxResoucePoint));
  for (CharactorAtHands& card : CharactorsAtHandses) card.ElapsedTimeSecond(dt);
  // Taken once before the loop, so a death midway, which shifts morale, does not change the lead
  // for units stepped later.
  const float lead = Lead();
  // A copy: a unit's step may end another's life, never the list it walks.
  const std::vector<CharaForStrategy*> units = charaInSortie;
  // The copy may hold units that died earlier in this pass, so a dead unit's object has to outlive
  // the loop.
  for (CharaForStrategy* unit : units)
    if (!unit->IsDestroyed()) unit->ElapsedTimeSecond(dt, lead);
  BossButton_.ElapsedTimeSecond(dt);
  if (cpu_) cpu_->DecreaseWaits(dt);
}

void StrategyPlayer::RunCpu(float dt) {
  if (cpu_) cpu_->ElapsedTimeSecond(dt);
}

void StrategyPlayer::HeatUp() {
  _heatUpRate += 1;
  for (CharaForStrategy* unit : charaInSortie) unit->HeatUp(_heatUpRate);
}

bool StrategyPlayer::IsPressable(StrategyButton button) const {
  if (IsCard(button)) return CharactorsAtHandses[static_cast<size_t>(CardIndex(button))].IsPressable();
  switch (button) {
    case StrategyButton::LevelUp: return !IsLevelMax() && _resourcePoint >= static_cast<float>(NextResources());
    case StrategyButton::BossSortie: return BossButton_.IsSotiePressable();
    case StrategyButton::BossHissatsu: return BossButton_.IsHissatsuPressable() && _boss != nullptr;
    default: return false;
  }
}

bool StrategyPlayer::Press(StrategyButton button) {
  if (battle_.IsBattleEnd() || !IsPressable(button)) return false;
  bool pressed = false;
  if (IsCard(button)) {
    pressed = CharactorsAtHandses[static_cast<size_t>(CardIndex(button))].Sortie();
  } else if (button == StrategyButton::LevelUp) {
    LevelUp();
    pressed = true;
  } else if (button == StrategyButton::BossSortie) {
    pressed = BossButton_.Sotie();
  } else if (button == StrategyButton::BossHissatsu) {
    pressed = BossButton_.Hissatsu();
  }
  if (pressed) ++pressCounts_[static_cast<size_t>(button)];
  return pressed;
}

bool StrategyPlayer::PressByPerson(StrategyButton button) {
  if (_isCpuPlay) return false;
  // The limit must be exceeded, not just reached: with 50 units out a card still works, with 51 it
  // does not. The level-up and boss buttons are not held back by it.
  if (IsCard(button) && IsSotieLimitOver()) return false;
  return Press(button);
}

void StrategyPlayer::LevelUp() {
  if (IsLevelMax() || _resourcePoint < static_cast<float>(NextResources())) return;
  // Read before the level rises, since NextResources follows the current level: 130 points at
  // level 1 pay 100 and leave 30, while level 2 would already ask 200.
  const int32_t cost = NextResources();
  _level = std::min(kMaxLevel, _level + 1);
  _resourcePoint -= static_cast<float>(cost);
}

CharaForStrategy& StrategyPlayer::Generate(bool boss) {
  // Bosses take the middle point and leave the counter alone; cards cycle through 0, 1, 2. The
  // points are laid out for the left side and mirrored for the right, -7.6 becoming 7.6.
  engine::Vec2 at = kGeneratePoints[boss ? 1 : static_cast<size_t>(NextGeneratePoint())];
  if (_side == Side::Right) at.x = -at.x;
  if (!boss) ++_generateCounter;
  ++summoned_;
  return battle_.SpawnUnit(_side, boss, at);
}

// Summons a card's character. Its morale bonus is a thirtieth of the cost and its death gives the
// opponent a tenth: cost 60 brings 2, then hands 6 to the other side. Affordability is not checked
// here, so it must be settled before the call.
void StrategyPlayer::Sotie(const core::CharactorPtr& charactor) {
  auto copy = std::make_shared<core::Charactor>(*charactor);
  copy->GetShiki = [this] { return _myShiki; };
  copy->HeatUp(_heatUpRate);
  _myShiki += static_cast<float>(copy->GetCost()) / 3.0f / 10.0f;

  CharaForStrategy& unit = Generate(false);
  // The generator's own copy: its heat-up rate starts again at 1, as the unit's record always has.
  auto record = std::make_shared<core::Charactor>(*copy);
  unit.Init(
      record,
      [this](CharaForStrategy& dead) {
        if (_addOpponentShiki) _addOpponentShiki(static_cast<float>(dead.GetCharactor()->GetCost()) / 10.0f);
        Remove(dead);
      },
      VectorX(), [this] { return static_cast<int>(charaInSortie.size()); });
  unit.move([] {});
  charaInSortie.push_back(&unit);
  _resourcePoint -= static_cast<float>(charactor->GetCost());
}

// A boss takes no resources here, and its own record goes on the field uncopied. Cost 60 brings 6
// morale, and its death gives the opponent 18.
void StrategyPlayer::SotieBoss(const core::CharactorPtr& boss) {
  _myShiki += static_cast<float>(boss->GetCost()) / 10.0f;
  boss->GetShiki = [this] { return _myShiki; };
  CharaForStrategy& unit = Generate(true);
  unit.Init(
      boss,
      [this](CharaForStrategy& dead) {
        if (_addOpponentShiki) _addOpponentShiki(static_cast<float>(dead.GetCharactor()->GetCost()) * 3.0f / 10.0f);
        BossButton_.SotieEnd();
        // Cleared so that no later special move reaches a dead boss.
        if (_boss == &dead) _boss = nullptr;
        Remove(dead);
      },
      VectorX(), [this] { return static_cast<int>(charaInSortie.size()); });
  _boss = &unit;
  charaInSortie.push_back(&unit);
}

// Only drops the pointer; the unit itself is not freed here.
void StrategyPlayer::Remove(const CharaForStrategy& unit) { std::erase(charaInSortie, &unit); }

}  // namespace doodle::strategy
