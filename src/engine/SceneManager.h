#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::engine {

class Engine;
class Node;

// What a scene factory builds into. The root's rect is the whole 1280 × 720 canvas.
struct SceneContext {
  Engine& engine;
  Node& root;
  std::string_view name;
  // Draw and hit order among loaded scenes: higher is on top; equal orders stack by load order.
  int& sortOrder;
};

using SceneFactory = std::function<void(SceneContext&)>;

enum class LoadMode { Single, Additive };

// A load or unload that finishes over frames. Progress climbs to 0.9 in a few frames; the scene is
// built (progress 1, done) in the next frame once allowSceneActivation is true.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Failure of the operation (an unknown scene name); ok while it runs or after success.
  const Status& status() const { return status_; }
  bool allowSceneActivation = true;
  // Run once, when it is done.
  std::vector<std::function<void()>> completed;

 private:
  friend class SceneManager;
  void Finish(Status status);

  float progress_ = 0;
  bool done_ = false;
  Status status_;
};

class Scene {
 public:
  const std::string& name() const { return name_; }
  Node& root() const { return *root_; }
  int sortOrder() const { return sortOrder_; }
  bool isUnloading() const { return unloading_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::unique_ptr<Node> root_;
  int sortOrder_ = 0;
  uint64_t loadIndex_ = 0;
  bool unloading_ = false;
  std::vector<std::shared_ptr<AsyncOperation>> unloadOperations_;
};

// Scenes by exact name. Loading a scene runs its factory; a single load unloads every other scene
// at the end of that frame. Unloading destroys the scene's nodes at the end of the frame.
class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void Register(std::string name, SceneFactory factory);
  // A stand-in for a scene that is not built yet; a later Register replaces it.
  void RegisterPlaceholder(std::string name, SceneFactory factory);
  bool IsRegistered(std::string_view name) const;
  bool IsPlaceholder(std::string_view name) const { return placeholders_.contains(name); }

  // Builds the scene now. An unknown name changes nothing and returns an error.
  Status Load(std::string_view name, LoadMode mode = LoadMode::Single);
  std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name, LoadMode mode = LoadMode::Single);
  // The first loaded scene of that name; its objects go at the end of the frame.
  Status Unload(std::string_view name);
  std::shared_ptr<AsyncOperation> UnloadAsync(std::string_view name);

  // The scene that the last single load made active (or the one set); empty when none.
  std::string ActiveSceneName() const;
  Scene* ActiveScene() const;
  Status SetActiveScene(std::string_view name);

  Scene* Find(std::string_view name) const;
  bool IsLoaded(std::string_view name) const { return Find(name) != nullptr; }
  // Loaded scenes, bottom first: the order to draw them and the reverse order to hit-test.
  std::vector<Scene*> ScenesInDrawOrder() const;
  size_t LoadedCount() const { return scenes_.size(); }
  // Loads still in flight.
  size_t PendingLoadCount() const { return pending_.size(); }

  static constexpr int kFramesToLoad = 3;

 private:
  friend class Engine;
  struct PendingLoad {
    std::string name;
    LoadMode mode;
    std::shared_ptr<AsyncOperation> operation;
    int frames = 0;
  };
  Scene& Build(const SceneFactory& factory, std::string_view name, LoadMode mode);
  void MarkUnloading(Scene& scene);
  // Called by the engine.
  void AdvanceLoads();
  bool ReleaseRoot(Node& root);
  void FinishUnloads();
  void DestroyAll();

  Engine& engine_;
  std::map<std::string, SceneFactory, std::less<>> factories_;
  std::set<std::string, std::less<>> placeholders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<PendingLoad> pending_;
  std::vector<std::unique_ptr<Scene>> released_;
  Scene* active_ = nullptr;
  uint64_t nextLoadIndex_ = 1;
};

}  // namespace doodle::engine
