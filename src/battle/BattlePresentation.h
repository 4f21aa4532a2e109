#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/BattlePresenter.h"
#include "battle/rules/BattleRules.h"

namespace doodle::engine {
class AudioService;
class Node;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace doodle::engine

namespace doodle::battle {

class BattleCameraManager;
class Charas;
class HPMaters;

// One stage figure: the node the clips move and its three renderers.
struct StageFigure {
  engine::Node* node = nullptr;
  engine::ui::Image* front = nullptr;
  // The back picture, drawn as the figure's shadow behind it.
  engine::ui::Image* back = nullptr;
  // The special-move glow, tinted with the character's hue.
  engine::ui::Image* effect = nullptr;
};

// Shows the rules' fight on the scene's objects: stage clips through Charas, meters, commentary,
// figures, damage numbers and sound.
class BattlePresentation final : public BattlePresenter {
 public:
  struct Def {
    Charas* charas = nullptr;
    HPMaters* maters = nullptr;
    BattleCameraManager* cameras = nullptr;
    StageFigure figure1;
    StageFigure figure2;
    engine::ui::Text* jikkyo = nullptr;
    // Where damage numbers appear (stage coordinates).
    engine::Node* popupLayer = nullptr;
    engine::AudioService* audio = nullptr;
  };

  explicit BattlePresentation(Def def) : def_(def) {}

  void PlayAnimation(CharasAnimation animation, Continuation onEnd) override;
  void ShowCommentary(std::string_view text) override;
  void SetFigures(const core::CharactorPtr& first, const core::CharactorPtr& second) override;
  void InitMeters(core::Const::BattleType type, const std::vector<core::CharactorPtr>& charactors) override;
  void DeselectAllMeters() override;
  void SelectMeter(const std::vector<core::CharactorPtr>& charactors, const core::Charactor& selected) override;
  void SetDuelMeterRates(float player01Rate, float player02Rate) override;
  void RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors) override;
  void OnDuelFinished(const DuelResult& result) override;
  void OnRoyaleFinished(const RoyaleResult& result) override;

  std::function<void(const DuelResult&)> onDuelFinished;
  std::function<void(const RoyaleResult&)> onRoyaleFinished;

  // Every commentary line in order, the same lines a headless run keeps.
  const std::vector<std::string>& Log() const { return log_; }
  const core::CharactorPtr& Figure1Charactor() const { return shown1_; }
  const core::CharactorPtr& Figure2Charactor() const { return shown2_; }
  int PopupCount() const { return popupCount_; }

 private:
  void ShowFigure(const StageFigure& figure, const core::CharactorPtr& charactor);
  void SpawnDamage(const core::Charactor& target, int32_t damage);

  Def def_;
  std::vector<std::string> log_;
  core::CharactorPtr shown1_;
  core::CharactorPtr shown2_;
  bool duelMeters_ = false;
  // The struck character between the highlight and the meters' new targets: its damage shows.
  const core::Charactor* struck_ = nullptr;
  int32_t struckHitPointBefore_ = 0;
  int popupCount_ = 0;
};

}  // namespace doodle::battle
