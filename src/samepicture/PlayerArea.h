#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "samepicture/Charactor.h"
#include "samepicture/TheSameGameRules.h"

namespace doodle::samepicture {

// One player's part of the screen: the six pictures, the won characters, the countdown, the
// overlays for an own miss (with the lock's seconds), an own hit and another area's hit, the
// fighters in the battle, the loss and the two result displays. It shows what the rules hold.
class PlayerArea : public engine::Behaviour {
 public:
  static constexpr int kPictureCount = CHARA_COUNT_PER_PLAYER_AREA;

  static PlayerArea& Create(engine::Node& parent, int index, engine::Rect rect,
                            std::function<void()> onNextButtonClickWhenResult);

  int GetPlayerNumber() const { return index_ + 1; }
  int Index() const { return index_; }
  Charactor& Picture(int slot) const { return *pictures_.at(static_cast<size_t>(slot)); }
  // Labels of the key or button that presses each picture, and a line saying which device plays.
  void SetDeviceLabels(const std::array<std::string, kPictureCount>& labels, engine::ui::TextValue device);
  engine::Node& BattleCharasParent() const { return *battleCharasParent_; }
  // The places of `count` fighters in a holder of that size.
  static std::vector<engine::Rect> FighterRects(size_t count, engine::Vec2 space);

  void Sync(const TheSameGameRules& rules);

  // The loss text of an area when `winPlayerNumber` won.
  static engine::ui::MultilingualText LoseText(int winPlayerNumber);

 private:
  void Build(engine::Rect rect, std::function<void()> onNext);
  void SyncPictures(const TheSameGameRules& rules, const TheSameGameRules::Area& area);
  void SyncWons(const TheSameGameRules::Area& area, bool battle);
  void SyncOverlays(const TheSameGameRules::Area& area);
  void ShowSurvivors(const TheSameBattle& fight);

  int index_ = 0;
  std::array<Charactor*, kPictureCount> pictures_{};
  engine::Node* charactorsParent_ = nullptr;
  engine::Node* wonsParent_ = nullptr;
  engine::Node* hazureDisp_ = nullptr;
  engine::ui::Image* hazureImage_ = nullptr;
  engine::ui::Text* hazureSeconds_ = nullptr;
  engine::Node* atariDisp_ = nullptr;
  engine::ui::Image* atariImage_ = nullptr;
  engine::ui::Text* atariName_ = nullptr;
  engine::Node* otherAtariDisp_ = nullptr;
  engine::ui::Image* otherAtariImage_ = nullptr;
  engine::ui::Text* otherAtariName_ = nullptr;
  engine::Node* countDownText_ = nullptr;
  engine::Node* survivors_ = nullptr;
  engine::Node* nextBattleDisp_ = nullptr;
  engine::Node* battleCharasParent_ = nullptr;
  engine::Node* loseDisp_ = nullptr;
  engine::Node* resultWinDisp_ = nullptr;
  engine::Node* resultLoseDisp_ = nullptr;
  engine::ui::Text* resultLoseText_ = nullptr;
  engine::ui::Text* deviceText_ = nullptr;
  int shownRound_ = -1;
  size_t shownWons_ = 0;
};

}  // namespace doodle::samepicture
