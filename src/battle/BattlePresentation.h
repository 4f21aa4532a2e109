#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/BattlePresenter.h"
#include "battle/rules/BattleRules.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ui/TextValue.h"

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
class HitFlash;
class HPMaters;
class StageShake;

// One stage figure: the node the clips move and its three renderers.
struct StageFigure {
  engine::Node* node = nullptr;
  engine::ui::Image* front = nullptr;
  // The back picture, drawn as the figure's shadow behind it.
  engine::ui::Image* back = nullptr;
  // The special-move glow, tinted with the character's hue.
  engine::ui::Image* effect = nullptr;
  // Turns the figure white when it is struck.
  HitFlash* flash = nullptr;
};

// What the presentation showed for one strike, in order: for tests and the lab to read.
struct HitShown {
  enum class Kind { Damage, Miss, Dodge };
  Kind kind = Kind::Damage;
  // 1 or 2: the struck (or evading) figure.
  int figure = 0;
  int32_t damage = 0;
  bool special = false;
  // Where the popup first stood (canvas coordinates).
  engine::Rect popup;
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
    // Where damage numbers and "Miss" appear (canvas coordinates, over the stage), and the part
    // of the canvas they stay in.
    engine::Node* popupLayer = nullptr;
    engine::Rect popupArea{32, 32, engine::kCanvasWidth - 64, engine::kCanvasHeight - 64};
    // Shakes the stage on a landed hit.
    StageShake* shake = nullptr;
    engine::AudioService* audio = nullptr;
  };

  explicit BattlePresentation(Def def);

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
  // Stage figure 1 or 2.
  const StageFigure& Figure(int index) const { return index == 1 ? def_.figure1 : def_.figure2; }
  const core::CharactorPtr& Figure1Charactor() const { return shown1_; }
  const core::CharactorPtr& Figure2Charactor() const { return shown2_; }
  int PopupCount() const { return static_cast<int>(shown_.size()); }
  const std::vector<HitShown>& Shown() const { return shown_; }

  // Japanese and English words over a figure that the strike did not reach: a special move that
  // missed, or an attack that was dodged.
  static engine::ui::TextValue MissText();
  static engine::ui::TextValue DodgeText();

 private:
  void ShowFigure(const StageFigure& figure, const core::CharactorPtr& charactor);
  void SpawnDamage(const core::Charactor& target, int32_t damage);
  void ShowEvasion();
  // Above the figure's head, in canvas coordinates.
  engine::Vec2 PopupPlace(const StageFigure& figure, float height) const;

  Def def_;
  std::vector<std::string> log_;
  core::CharactorPtr shown1_;
  core::CharactorPtr shown2_;
  bool duelMeters_ = false;
  // The struck character between the highlight and the meters' new targets: its damage shows.
  const core::Charactor* struck_ = nullptr;
  int32_t struckHitPointBefore_ = 0;
  // The clip now playing: which figure strikes, and whether it is a special move.
  CharasAnimation playing_ = CharasAnimation::Invalid;
  std::vector<HitShown> shown_;
  // The "Miss" or "Dodge" over each figure, while it shows.
  std::array<engine::NodeRef, 2> words_;
};

}  // namespace doodle::battle
