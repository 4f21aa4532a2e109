/*
 * Keeps a registry of scene factories and the list of live scenes, and takes each scene from build
 * to release. Load builds at once, while LoadAsync queues a request that AdvanceLoads counts up
 * and then builds through the same Build. Unloading has stages: MarkUnloading flags the scene and
 * queues its root for destruction, ReleaseRoot moves the scene from scenes_ to released_, and
 * FinishUnloads completes its operations and frees it. Between the first two the scene still sits
 * in scenes_, so lookups by name skip it by its flag.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace doodle::engine {

namespace {

Error UnknownScene(std::string_view name) {
  return Error{"no scene named \"" + std::string(name) + "\" is registered"};
}

}  // namespace

// The first call decides the result and later ones are ignored. State is set before the callbacks
// run, so they see a finished operation, and the list is moved out so a callback can touch
// completed without upsetting the loop. A failure keeps the progress reached so far.
void AsyncOperation::Finish(Status status) {
  if (done_) return;
  if (status) progress_ = 1;
  done_ = true;
  status_ = std::move(status);
  auto callbacks = std::move(completed);
  completed.clear();
  for (auto& callback : callbacks)
    if (callback) callback();
}

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneFactory factory) {
  // A real scene clears the placeholder mark. This has to read name before the next line moves it
  // away.
  if (auto placeholder = placeholders_.find(name); placeholder != placeholders_.end()) placeholders_.erase(placeholder);
  factories_.insert_or_assign(std::move(name), std::move(factory));
}

void SceneManager::RegisterPlaceholder(std::string name, SceneFactory factory) {
  placeholders_.insert(name);
  factories_.insert_or_assign(std::move(name), std::move(factory));
}

bool SceneManager::IsRegistered(std::string_view name) const { return factories_.find(name) != factories_.end(); }

Status SceneManager::Load(std::string_view name, LoadMode mode) {
  auto factory = factories_.find(name);
  if (factory == factories_.end()) {
    Error error = UnknownScene(name);
    Log::Error(error.message);
    return error;
  }
  // A copy: the factory may register scenes and so move the map's entries.
  SceneFactory build = factory->second;
  Build(build, name, mode);
  return {};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string_view name, LoadMode mode) {
  auto operation = std::make_shared<AsyncOperation>();
  if (!IsRegistered(name)) {
    Error error = UnknownScene(name);
    Log::Error(error.message);
    operation->Finish(error);
    return operation;
  }
  // The request starts at 0 frames. Only the name is stored, so the factory is picked when the
  // scene is built.
  pending_.push_back({std::string(name), mode, operation, 0});
  return operation;
}

Status SceneManager::Unload(std::string_view name) {
  for (auto& scene : scenes_)
    if (scene->name_ == name && !scene->unloading_) {
      // Stops at the first match. With two loaded scenes of one name, the earlier goes first, and
      // a second call skips it by its flag and takes the other.
      MarkUnloading(*scene);
      return {};
    }
  return Error{"no loaded scene named \"" + std::string(name) + "\" to unload"};
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadAsync(std::string_view name) {
  auto operation = std::make_shared<AsyncOperation>();
  for (auto& scene : scenes_)
    if (scene->name_ == name && !scene->unloading_) {
      // The operation travels with the scene, so FinishUnloads can complete it once the root has
      // been released.
      scene->unloadOperations_.push_back(operation);
      MarkUnloading(*scene);
      return operation;
    }
  operation->Finish(Error{"no loaded scene named \"" + std::string(name) + "\" to unload"});
  return operation;
}

std::string SceneManager::ActiveSceneName() const { return active_ ? active_->name_ : std::string(); }

Scene* SceneManager::ActiveScene() const { return active_; }

Status SceneManager::SetActiveScene(std::string_view name) {
  Scene* scene = Find(name);
  if (!scene) return Error{"no loaded scene named \"" + std::string(name) + "\" to make active"};
  active_ = scene;
  return {};
}

Scene* SceneManager::Find(std::string_view name) const {
  for (auto& scene : scenes_)
    if (scene->name_ == name && !scene->unloading_) return scene.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::ScenesInDrawOrder() const {
  std::vector<Scene*> ordered;
  ordered.reserve(scenes_.size());
  for (auto& scene : scenes_) ordered.push_back(scene.get());
  // Load indexes are unique, so they settle equal orders: scenes with (order, index) of (0, 3),
  // (5, 2) and (0, 1) come out as indexes 1, 3, 2. Scenes being unloaded stay in the result until
  // their root is released.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Scene* a, const Scene* b) {
    return a->sortOrder_ != b->sortOrder_ ? a->sortOrder_ < b->sortOrder_ : a->loadIndex_ < b->loadIndex_;
  });
  return ordered;
}

Scene& SceneManager::Build(const SceneFactory& factory, std::string_view name, LoadMode mode) {
  // Must run before the new scene joins scenes_, or a single load would mark its own scene for
  // unloading.
  if (mode == LoadMode::Single)
    for (auto& other : scenes_) MarkUnloading(*other);
  auto owned = std::make_unique<Scene>();
  Scene& scene = *owned;
  scene.name_ = std::string(name);
  scene.root_ = std::unique_ptr<Node>(new Node(engine_, scene.name_, nullptr));
  scene.root_->size = {kCanvasWidth, kCanvasHeight};
  scene.loadIndex_ = nextLoadIndex_++;
  scenes_.push_back(std::move(owned));
  // Set before the factory runs, so factory code that asks for the active scene gets this one. An
  // additive load becomes active only when nothing else is.
  if (mode == LoadMode::Single || !active_) active_ = &scene;
  // The sort order is passed by reference: what the factory writes there becomes the scene's own
  // draw order.
  SceneContext context{engine_, *scene.root_, scene.name_, scene.sortOrder_};
  try {
    if (factory) factory(context);
  } catch (const std::exception& error) {
    // The scene stays loaded with whatever the factory had built before it threw.
    Log::Error("building scene \"" + scene.name_ + "\" failed: " + error.what());
  }
  return scene;
}

void SceneManager::MarkUnloading(Scene& scene) {
  if (scene.unloading_) return;
  scene.unloading_ = true;
  if (active_ == &scene) active_ = nullptr;
  engine_.QueueDestroy(*scene.root_);
}

void SceneManager::AdvanceLoads() {
  std::vector<PendingLoad> loads;
  // Taking the list out first lets a factory or callback call LoadAsync during the loop, since it
  // then appends to a fresh pending_.
  loads.swap(pending_);
  std::vector<PendingLoad> waiting;
  for (auto& load : loads) {
    ++load.frames;
    // With kFramesToLoad at 3, progress reads 0.3, 0.6 and 0.9 over three calls, and the fourth
    // call builds. A load held back by allowSceneActivation keeps counting but stays capped at
    // 0.9.
    load.operation->progress_ = std::min(0.9f, 0.9f * load.frames / kFramesToLoad);
    if (load.frames <= kFramesToLoad || !load.operation->allowSceneActivation) {
      waiting.push_back(std::move(load));
      continue;
    }
    auto factory = factories_.find(load.name);
    if (factory == factories_.end()) {
      load.operation->Finish(UnknownScene(load.name));
      continue;
    }
    SceneFactory build = factory->second;
    Build(build, load.name, load.mode);
    load.operation->Finish({});
  }
  // Loads started by completion callbacks go after the ones still waiting.
  for (auto& load : pending_) waiting.push_back(std::move(load));
  pending_ = std::move(waiting);
}

// Returns false when the root belongs to no scene here. Otherwise the scene, and its root with it,
// stays alive in released_ until FinishUnloads.
bool SceneManager::ReleaseRoot(Node& root) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&root](auto& scene) { return scene->root_.get() == &root; });
  if (it == scenes_.end()) return false;
  if (active_ == it->get()) active_ = nullptr;
  released_.push_back(std::move(*it));
  scenes_.erase(it);
  return true;
}

void SceneManager::FinishUnloads() {
  if (released_.empty()) return;
  // Moved to a local so that scenes released by a callback gather in a fresh released_ for the
  // next call.
  auto released = std::move(released_);
  released_.clear();
  for (auto& scene : released)
    for (auto& operation : scene->unloadOperations_) operation->Finish({});
  released.clear();
  if (!active_)
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
      if (!(*it)->unloading_) {
        // The most recently loaded scene that is staying takes over when no scene is active.
        active_ = it->get();
        break;
      }
}

void SceneManager::DestroyAll() {
  pending_.clear();
  active_ = nullptr;
  released_.clear();
  scenes_.clear();
}

}  // namespace doodle::engine
