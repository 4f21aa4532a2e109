#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/Skies.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace doodle::engine::ui {
class Image;
}

namespace doodle::battle {

// What a camera shows: the stage point at the canvas centre and the magnification.
struct BattleView {
  engine::Vec2 center{engine::kCanvasWidth / 2, engine::kCanvasHeight / 2};
  float zoom = 1;
};

// Moves the stage node so that `view` is what the canvas shows.
void ApplyView(engine::Node& stage, const BattleView& view);

// `view` zoomed out and moved as little as needed for `box` (stage coordinates) to show inside
// `frame` (canvas coordinates).
BattleView KeepInFrame(BattleView view, const engine::Rect& box, const engine::Rect& frame);

// One camera of a set. Fixed shows a set view; Target frames both targets (pos 0 from the side,
// pos 1 from higher up, farther the farther apart they stand); ZoomIn closes in on `target`, or
// on the middle of `target` and `targetB` while targetB is active. Only an enabled camera on an
// active node drives the stage.
class BattleCamera : public engine::Behaviour {
 public:
  enum class Kind { Fixed, Target, ZoomIn };

  Kind kind = Kind::Fixed;
  BattleView fixedView;
  engine::NodeRef targetA;
  engine::NodeRef targetB;
  int pos = 0;
  float bairitsu = 0.3f;
  engine::Node* stage = nullptr;
  // The part of the canvas the framed figures stay in (below the meters); empty: no limit.
  engine::Rect frame;

  BattleView View() const;
  void Update(float dt) override;
};

// The opening camera move: plays its clip "OPCamera" and runs the callback at the clip's end event.
class OPCamera : public engine::Behaviour {
 public:
  engine::Node* stage = nullptr;

  void Do(std::function<void()> callback);
  void Off();
  void OPCameraEnd();
  void Drop() { callback_ = nullptr; }

  void Update(float dt) override;
  void OnAnimationEvent(std::string_view name) override;

 private:
  std::function<void()> callback_;
};

struct BattleMusic {
  std::string name;
  float pitch = 1;
};

// The camera sets that the stage clips switch between, the opening move, the sky and the music.
// Its random picks come from the presentation's own generator, never from the rules' one.
class BattleCameraManager : public engine::Behaviour {
 public:
  enum class Set { P01Camera, P02Camera, P01AndP02Camera, P01OrP02Camera, P01WINCamera, P02WINCamera };
  static constexpr size_t kSetCount = 6;

  struct Def {
    engine::Node* stage = nullptr;
    engine::Node* figure1 = nullptr;
    engine::Node* figure2 = nullptr;
    engine::ui::Image* sky = nullptr;
    engine::Random* random = nullptr;
    // See BattleCamera::frame.
    engine::Rect frame;
  };
  // Builds the cameras under `parent`, all disabled.
  static BattleCameraManager& Create(engine::Node& parent, const Def& def);

  void SetRandom(engine::Random* random) { def_.random = random; }
  void doOpCamera(std::function<void()> callback);
  void trackP01() { Enable(Set::P01Camera); }
  void trackP02() { Enable(Set::P02Camera); }
  void trackP01AndP02() { Enable(Set::P01AndP02Camera); }
  void trackP01OrP02() { Enable(Set::P01OrP02Camera); }
  void P01Win() { Enable(Set::P01WINCamera); }
  void P02Win() { Enable(Set::P02WINCamera); }
  void DisableAll();

  // The camera driving the stage now, or null (the opening camera counts as none).
  BattleCamera* ActiveCamera() const;
  const std::vector<BattleCamera*>& Cameras(Set set) const { return sets_[static_cast<size_t>(set)]; }
  OPCamera& opCamera() const { return *opCamera_; }
  Skies::Sky ChosenSky() const { return sky_; }
  const BattleMusic& ChosenMusic() const { return music_; }

  static const std::vector<BattleMusic>& BGMS();

  void Start() override;

 private:
  void Enable(Set set);

  Def def_;
  std::array<std::vector<BattleCamera*>, kSetCount> sets_;
  OPCamera* opCamera_ = nullptr;
  Skies::Sky sky_ = Skies::Sky::Day;
  BattleMusic music_;
};

}  // namespace doodle::battle
