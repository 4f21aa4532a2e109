/*
 * Tests the frame loop: the order of behaviour hooks, the effect of inactive nodes, deferred
 * destruction and time scaling. Behaviours write their hooks to a journal that a test compares as
 * a whole, so an extra or missing call fails as surely as a wrong order. The journal is declared
 * before the SceneTest and therefore outlives the scene whose behaviours hold a reference to it.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneTest.h"

namespace doodle::engine {
namespace {

// Records every hook into a shared journal.
class Recorder : public Behaviour {
 public:
  Recorder(std::vector<std::string>& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Awake() override { journal_.push_back(tag_ + ".Awake"); }
  void OnEnable() override { journal_.push_back(tag_ + ".OnEnable"); }
  void OnDisable() override { journal_.push_back(tag_ + ".OnDisable"); }
  void Start() override { journal_.push_back(tag_ + ".Start"); }
  void Update(float) override { journal_.push_back(tag_ + ".Update"); }
  void OnDestroy() override { journal_.push_back(tag_ + ".OnDestroy"); }

 private:
  std::vector<std::string>& journal_;
  std::string tag_;
};

// Adds a recorder from inside Update, while the engine is going through its behaviours, to show
// when a late arrival joins the hooks.
class Spawner : public Behaviour {
 public:
  explicit Spawner(std::vector<std::string>& journal) : journal_(journal) {}
  void Update(float) override {
    // Without this guard a new node would be added each frame.
    if (spawned_) return;
    spawned_ = true;
    node().AddChild("Spawned").AddComponent<Recorder>(journal_, "late");
  }

 private:
  std::vector<std::string>& journal_;
  bool spawned_ = false;
};

TEST(EngineTest, HooksRunInCreationOrderAndStartPrecedesFirstUpdate) {
  std::vector<std::string> journal;
  SceneTest test;
  test.Register("Order", [&](SceneContext& scene) {
    scene.root.AddChild("A").AddComponent<Recorder>(journal, "a");
    scene.root.AddChild("B").AddComponent<Recorder>(journal, "b");
    scene.root.AddChild("S").AddComponent<Spawner>(journal);
  });
  // Loads through the engine directly because SceneTest::Load also runs a frame, which would mix
  // Start and Update into the journal.
  ASSERT_TRUE(test.engine().scenes().Load("Order"));
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  journal.clear();
  // All pending Start calls run before the first Update of the frame, not paired with it per
  // behaviour.
  test.Step();
  // The one created during Update awakes at once but starts and updates only next frame.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "late.Awake", "late.OnEnable"}));
  journal.clear();
  test.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "a.Update", "b.Update", "late.Update"}));
}

TEST(EngineTest, InactiveNodesNeitherStartNorUpdateAndToggleEnableHooks) {
  std::vector<std::string> journal;
  SceneTest test;
  test.Register("S", [&](SceneContext& scene) {
    Node& parent = scene.root.AddChild("Parent");
    parent.SetActive(false);
    parent.AddChild("Child").AddComponent<Recorder>(journal, "c");
  });
  ASSERT_TRUE(test.Load("S"));
  test.StepFrames(2);
  // Awake runs even under an inactive parent, but OnEnable and Start wait until the node is active
  // in the hierarchy.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake"}));
  Node* parent = test.Find("Parent");
  EXPECT_FALSE(test.Find("Child")->activeInHierarchy());
  EXPECT_TRUE(test.Find("Child")->activeSelf());
  parent->SetActive(true);
  test.Step();
  // OnDisable comes from SetActive itself; no step follows before the journal is compared.
  parent->SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.OnDisable"}));
}

TEST(EngineTest, DestroyIsDeferredToFrameEndIdempotentAndTakesTheSubtree) {
  std::vector<std::string> journal;
  SceneTest test;
  test.Register("S", [&](SceneContext& scene) {
    Node& parent = scene.root.AddChild("Parent");
    parent.AddComponent<Recorder>(journal, "p");
    parent.AddChild("Child").AddComponent<Recorder>(journal, "c");
  });
  ASSERT_TRUE(test.Load("S"));
  Node* parent = test.Find("Parent");
  Node* child = test.Find("Child");
  NodeRef childRef = child->Ref();
  // Drops the Awake, OnEnable, Start and Update entries from loading.
  journal.clear();

  // The child goes first and is then also covered by its parent's subtree. The repeated calls must
  // not queue either node twice.
  child->Destroy();
  parent->Destroy();
  parent->Destroy();
  child->Destroy();
  // Until the frame ends the node still exists and Get returns it, while Alive is already false.
  // Code that holds a reference should ask Alive to learn whether the node is going away.
  EXPECT_TRUE(childRef.Get() != nullptr);
  EXPECT_FALSE(childRef.Alive());
  test.Step();
  // Both still updated in the frame they were destroyed in; each OnDestroy ran once, in destroy order.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.Update", "c.Update", "c.OnDisable", "c.OnDestroy", "p.OnDisable",
                                               "p.OnDestroy"}));
  EXPECT_EQ(childRef.Get(), nullptr);
  EXPECT_EQ(test.Find("Parent"), nullptr);
  // Destroying the nodes also removes their behaviours from the engine, so the extra step below
  // runs with nothing left to call.
  EXPECT_EQ(test.engine().BehaviourCount(), 0u);
  test.Step();
}

TEST(EngineTest, TimeScaleScalesDeltaButNotUnscaledTime) {
  SceneTest test;
  test.engine().SetTimeScale(0.5f);
  // The refused value leaves the scale at 0.5, so 60 frames give 0.5 s of scaled and 1 s of
  // unscaled time.
  test.engine().SetTimeScale(-1);  // refused
  test.StepFrames(60);
  // No scene was loaded, so no earlier frame is counted.
  EXPECT_EQ(test.engine().time().frameCount, 60);
  EXPECT_NEAR(test.engine().time().time, 0.5, 1e-4);
  EXPECT_NEAR(test.engine().time().unscaledTime, 1.0, 1e-4);
}

}  // namespace
}  // namespace doodle::engine
