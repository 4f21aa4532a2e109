/*
 * Frames the battle by moving and scaling a single stage node. A BattleCamera turns its targets'
 * rectangles into a view, KeepInFrame limits that view, and ApplyView writes it to the stage. The
 * manager builds its camera sets switched off; enabling one set first turns off the rest and the
 * opening camera, so they don't compete for the stage. The opening camera reads its view from an
 * animation clip instead and runs a stored callback at the clip's end event.
 */
#include "battle/BattleCameras.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/StageClips.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ui/Image.h"

namespace doodle::battle {

using engine::Node;
using engine::Vec2;

namespace {

// In the stage's coordinates, whatever the node's pivot.
Vec2 CentreOf(const Node& node) {
  // With pivot y 1, a node at y 500 and 200 high has its centre at 500 - 0.5 × 200 = 400.
  return {node.position.x + (0.5f - node.pivot.x) * node.size.x, node.position.y + (0.5f - node.pivot.y) * node.size.y};
}

Vec2 Midpoint(Vec2 a, Vec2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

engine::Rect RectOf(const Node& node) {
  return {node.position.x - node.pivot.x * node.size.x, node.position.y - node.pivot.y * node.size.y, node.size.x,
          node.size.y};
}

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.Right(), b.Right()) - x, std::max(a.Bottom(), b.Bottom()) - y};
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// The position is solved so that position + center × zoom falls on the middle of the canvas. The
// zoom is clamped first, and the clamped value must serve both scale and position or the centre
// would drift.
void ApplyView(Node& stage, const BattleView& view) {
  const float zoom = std::clamp(view.zoom, 0.25f, 4.0f);
  stage.scale = {zoom, zoom};
  stage.position = {engine::kCanvasWidth / 2 - view.center.x * zoom, engine::kCanvasHeight / 2 - view.center.y * zoom};
}

BattleView KeepInFrame(BattleView view, const engine::Rect& box, const engine::Rect& frame) {
  if (frame.width <= 0 || frame.height <= 0 || box.width <= 0 || box.height <= 0) return view;
  // The zoom can only go down here: a box 800 wide in a frame 1000 wide allows 1.25, so a view at
  // 1.6 drops to 1.25 and one at 1.1 stays.
  view.zoom = std::min({view.zoom, frame.width / box.width, frame.height / box.height});
  constexpr float cx = engine::kCanvasWidth / 2, cy = engine::kCanvasHeight / 2;
  const float z = view.zoom;
  // The centres that keep each edge of the box inside the frame.
  const float minX = box.Right() - (frame.Right() - cx) / z, maxX = box.x + (cx - frame.x) / z;
  const float minY = box.Bottom() - (frame.Bottom() - cy) / z, maxY = box.y + (cy - frame.y) / z;
  // With the zoom limited above, the lower bound exceeds the upper one only through rounding, when
  // the box just fills the frame. They are still put in order, because std::clamp is undefined for
  // reversed bounds.
  view.center.x = std::clamp(view.center.x, std::min(minX, maxX), std::max(minX, maxX));
  view.center.y = std::clamp(view.center.y, std::min(minY, maxY), std::max(minY, maxY));
  return view;
}

BattleView BattleCamera::View() const {
  const Node* a = targetA.Get();
  const Node* b = targetB.Get();
  switch (kind) {
    case Kind::Fixed: return fixedView;
    case Kind::Target: {
      // A two-figure shot needs both nodes; if either reference is empty the camera shows its
      // fixed view.
      if (!a || !b) return fixedView;
      const engine::Rect box = Union(RectOf(*a), RectOf(*b));
      const float d = Distance(CentreOf(*a), CentreOf(*b));
      BattleView view;
      view.center = Midpoint(CentreOf(*a), CentreOf(*b));
      // Farther apart, wider shot; pos 1 stands back twice as far and a little higher.
      if (pos == 1) {
        // Centres 400 apart give 1000 / (800 + 300) = 0.91 here, against 1000 / (400 + 400) = 1.25
        // in the other branch.
        view.zoom = std::clamp(1000.0f / (std::max(300.0f, 2 * d) + 300.0f), 0.85f, 1.3f);
        view.center.y -= 40;
      } else {
        // The zoom reaches its lower limit of 1.0 at a distance of 600; beyond that only
        // KeepInFrame widens the shot.
        view.zoom = std::clamp(1000.0f / (std::max(180.0f, d) + 400.0f), 1.0f, 1.6f);
      }
      return KeepInFrame(view, box, frame);
    }
    case Kind::ZoomIn: {
      if (!a) return fixedView;
      // Checked at each call, so the shot narrows to the first target as soon as the second is
      // deactivated.
      const bool both = b && b->activeInHierarchy();
      BattleView view;
      view.center = both ? Midpoint(CentreOf(*a), CentreOf(*b)) : CentreOf(*a);
      // A bairitsu of 0.3 gives 1 / 0.7 = 1.43. The floor of 0.1 prevents a division by zero at 1
      // and limits the result to 10, before KeepInFrame and ApplyView reduce it further.
      view.zoom = 1.0f / std::max(0.1f, 1.0f - bairitsu);
      return KeepInFrame(view, both ? Union(RectOf(*a), RectOf(*b)) : RectOf(*a), frame);
    }
  }
  return fixedView;
}

void BattleCamera::Update(float) {
  if (stage) ApplyView(*stage, View());
}

void OPCamera::Do(std::function<void()> callback) {
  node().SetActive(true);
  SetEnabled(true);
  // Stored before the clip starts, so the end event finds it. Off leaves it in place; Drop is what
  // clears it.
  callback_ = std::move(callback);
  if (auto* animator = node().GetComponent<engine::Animator>()) animator->Play("OPCamera");
}

void OPCamera::Off() {
  SetEnabled(false);
  node().SetActive(false);
}

void OPCamera::OPCameraEnd() {
  // Emptied before it runs: the first round may start a camera that turns this one off.
  std::function<void()> callback = std::exchange(callback_, nullptr);
  if (callback) callback();
}

void OPCamera::Update(float) {
  auto* animator = node().GetComponent<engine::Animator>();
  if (!stage || !animator || animator->CurrentClip().empty()) return;
  BattleView view;
  // The clip's cx and cy are offsets from the canvas centre, which a new BattleView starts with,
  // while its zoom is absolute.
  view.center.x += animator->Value("cx");
  view.center.y += animator->Value("cy");
  view.zoom = animator->Value("zoom");
  ApplyView(*stage, view);
}

void OPCamera::OnAnimationEvent(std::string_view name) {
  if (name == "OPCameraEnd") OPCameraEnd();
}

const std::vector<BattleMusic>& BattleCameraManager::BGMS() {
  // The entries all name the same track, so the pick made in Start varies only the pitch.
  static const std::vector<BattleMusic> music{{"battle", 1.0f}, {"battle", 1.12f}, {"battle", 0.94f}};
  return music;
}

BattleCameraManager& BattleCameraManager::Create(Node& parent, const Def& def) {
  Node& root = parent.AddChild("BattleCameraManager");
  BattleCameraManager& manager = root.AddComponent<BattleCameraManager>();
  manager.def_ = def;
  const engine::NodeRef one = def.figure1 ? def.figure1->Ref() : engine::NodeRef();
  const engine::NodeRef two = def.figure2 ? def.figure2->Ref() : engine::NodeRef();

  auto add = [&](Set set, BattleCamera::Kind kind, engine::NodeRef a, engine::NodeRef b, int pos, float bairitsu) {
    const size_t index = static_cast<size_t>(set);
    // The set's size is read before the push, so the second camera of the first set is named
    // "Camera0_1".
    Node& node = root.AddChild("Camera" + std::to_string(index) + "_" + std::to_string(manager.sets_[index].size()));
    BattleCamera& camera = node.AddComponent<BattleCamera>();
    camera.kind = kind;
    camera.targetA = a;
    camera.targetB = b;
    camera.pos = pos;
    camera.bairitsu = bairitsu;
    camera.stage = def.stage;
    camera.frame = def.frame;
    manager.sets_[index].push_back(&camera);
  };
  using K = BattleCamera::Kind;
  // The order within a set matters: without a random generator, Enable takes the first camera
  // added.
  add(Set::P01Camera, K::ZoomIn, one, {}, 0, 0.3f);
  add(Set::P01Camera, K::ZoomIn, one, two, 0, 0.25f);
  add(Set::P02Camera, K::ZoomIn, two, {}, 0, 0.3f);
  add(Set::P02Camera, K::ZoomIn, two, one, 0, 0.25f);
  add(Set::P01AndP02Camera, K::Target, one, two, 0, 0.3f);
  add(Set::P01AndP02Camera, K::Target, one, two, 1, 0.3f);
  add(Set::P01OrP02Camera, K::Target, one, two, 1, 0.3f);
  add(Set::P01OrP02Camera, K::ZoomIn, one, two, 0, 0.2f);
  add(Set::P01WINCamera, K::ZoomIn, one, {}, 0, 0.4f);
  add(Set::P01WINCamera, K::ZoomIn, one, {}, 0, 0.25f);
  add(Set::P02WINCamera, K::ZoomIn, two, {}, 0, 0.4f);
  add(Set::P02WINCamera, K::ZoomIn, two, {}, 0, 0.25f);

  Node& op = root.AddChild("OPCamera");
  auto& animator = op.AddComponent<engine::Animator>(std::vector<engine::AnimationClip>{StageClips::OPCameraClip()});
  animator.applyToNode = false;
  manager.opCamera_ = &op.AddComponent<OPCamera>();
  manager.opCamera_->stage = def.stage;
  // Comes last because it walks the finished sets and also turns off the opening camera.
  manager.DisableAll();
  return manager;
}

void BattleCameraManager::DisableAll() {
  for (auto& set : sets_)
    for (BattleCamera* camera : set) {
      camera->SetEnabled(false);
      camera->node().SetActive(false);
    }
  if (opCamera_) opCamera_->Off();
}

void BattleCameraManager::Enable(Set set) {
  DisableAll();
  const auto& cameras = sets_[static_cast<size_t>(set)];
  if (cameras.empty()) return;
  // The result is used as an index, so this relies on Range leaving out its upper bound: two
  // cameras give 0 or 1.
  const int index = def_.random ? def_.random->Range(0, static_cast<int32_t>(cameras.size())) : 0;
  BattleCamera* camera = cameras[static_cast<size_t>(index)];
  camera->node().SetActive(true);
  camera->SetEnabled(true);
  // Takes the stage now, not a frame late.
  camera->Update(0);
}

BattleCamera* BattleCameraManager::ActiveCamera() const {
  for (const auto& set : sets_)
    for (BattleCamera* camera : set)
      if (camera->ActiveAndEnabled()) return camera;
  return nullptr;
}

void BattleCameraManager::doOpCamera(std::function<void()> callback) { opCamera_->Do(std::move(callback)); }

void BattleCameraManager::Start() {
  engine::AudioService& audio = engine().audio();
  audio.StopMusic();
  const auto pick = [this](size_t count) {
    // The sky is drawn before the music, so swapping the two picks would change what a given seed
    // shows and plays.
    return def_.random ? static_cast<size_t>(def_.random->Range(0, static_cast<int32_t>(count))) : 0;
  };
  sky_ = Skies::kAll[pick(Skies::kAll.size())];
  if (def_.sky) def_.sky->picture = Skies::Picture(sky_);
  music_ = BGMS()[pick(BGMS().size())];
  audio.SetPitch(music_.pitch);
  audio.PlayMusic(music_.name);
}

}  // namespace doodle::battle
