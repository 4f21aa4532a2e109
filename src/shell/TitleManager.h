#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextValue.h"
#include "store/UserInfo.h"

namespace doodle::shell {

class NeedsCoinDialog;
class PleaseReviewManager;
class SceneChanger;

// The hub: mode buttons, the coin count, the treasure box and the 24-hour unlocks.
class TitleManager : public engine::Behaviour {
 public:
  static constexpr double kTresureBoxPeriodSeconds = 900;
  static constexpr double kCountdownShownFromSeconds = 360;
  static constexpr int kTresureBoxReward = 50;
  static constexpr int kUnlockPrice = 50;
  static constexpr double kUnlockHours = 24;
  static constexpr int kTresureMinutes = 15;

  engine::ui::Button* viewButton = nullptr;
  engine::ui::Button* toBattleLocalButton = nullptr;
  engine::ui::Button* toBattleOnlineButton = nullptr;
  engine::ui::Button* toStrategyBattleButton = nullptr;
  engine::ui::Button* toStrategyBattleOnlineButton = nullptr;
  engine::ui::Button* toBattleRoyalButton = nullptr;
  engine::ui::Button* toTheSameButton = nullptr;
  engine::ui::Button* languageButton = nullptr;
  engine::ui::Button* rankingButton = nullptr;
  engine::ui::Button* toPaintButton = nullptr;
  engine::Node* firstFightWindow = nullptr;
  engine::ui::Text* firstFightText = nullptr;
  engine::ui::Button* firstFightButton = nullptr;
  engine::Node* TitleWindow = nullptr;
  engine::ui::Text* shojicoinsuText = nullptr;
  engine::ui::Text* RemainHourTresure = nullptr;
  engine::Node* RemainHourLoading = nullptr;
  engine::Node* RemainHourTresureSorosoro = nullptr;
  engine::Node* RemainHourTresureError = nullptr;
  engine::Node* TresureActive = nullptr;
  engine::Node* TresureDisactive = nullptr;
  NeedsCoinDialog* BattleRoyalNeedsCoinWindow = nullptr;
  NeedsCoinDialog* StrategyNeedsCoinWindow = nullptr;
  NeedsCoinDialog* StrategyOnlineNeedsCoinWindow = nullptr;
  PleaseReviewManager* pleaseReviewManager = nullptr;

  void Start() override;
  void Update(float dt) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void ClickShowRewardVideo();
  void ClickBattleRoyalButton();
  void ClickStrategyButton();
  void ClickStrategyOnlineButton();
  void ChangeSelectLang();
  void ClickRankingButton();
  void ClickPaintButton();

  void RefreshCoins();
  // The countdown's text with "{min}" filled in for this frame.
  static engine::ui::TextValue FillMinutes(const engine::ui::TextValue& countdownTemplate, int minutes);
  // 15 minus the whole minutes since the box was opened, kept to 0–15 (a clock set back included).
  static int MinutesLeft(double elapsedSeconds);
  // Saves now; a failure is logged, never shown as success.
  static bool SaveProfile(std::string_view why);

 private:
  void WireButtons();
  // Modes whose screens are not built say "coming soon" and are never sold.
  void MarkComingSoon();
  void OfferFirstFight();
  bool ResumeStandby(store::UserInfo& profile);
  void UpdateTresureBox(const store::UserInfo& profile);
  bool UnlockExpired(int64_t unlockTicks) const;
  SceneChanger& Changer();

  engine::ui::TextValue countdownTemplate_;
  bool profileLoaded_ = false;
};

}  // namespace doodle::shell
