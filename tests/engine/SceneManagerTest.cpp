/*
 * Loads and unloads small scenes and checks which are active, counted and findable before and
 * after a frame. A load takes effect at once or over several frames, while removal waits for the
 * end of a frame, so many checks come in pairs around a Step. The fixture counts how often each
 * scene is built, which shows when an asynchronous load really runs its factory.
 */
#include "engine/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/SceneTest.h"

namespace doodle::engine {
namespace {

struct SceneManagerTest : ::testing::Test {
  SceneManagerTest() {
    // The factories keep these bare pointers, which is fine because string literals live as long
    // as the program.
    for (const char* name : {"Title", "Battle", "Loading", "Detail"})
      test.Register(name, [this, name](SceneContext& scene) {
        ++built[name];
        scene.root.AddChild(std::string(name) + "Node").AddChild("Inner");
      });
  }
  SceneManager& scenes() { return test.engine().scenes(); }
  SceneTest test;
  std::map<std::string, int> built;
};

TEST_F(SceneManagerTest, SingleLoadUnloadsTheOthersAtFrameEnd) {
  ASSERT_TRUE(test.Load("Title"));
  ASSERT_TRUE(scenes().Load("Loading", LoadMode::Additive));
  EXPECT_EQ(scenes().ActiveSceneName(), "Title");
  ASSERT_TRUE(scenes().Load("Battle"));
  EXPECT_EQ(scenes().ActiveSceneName(), "Battle");
  // Title and Loading are still there beside Battle; the single load only marks them to go when
  // the frame ends.
  EXPECT_EQ(scenes().LoadedCount(), 3u);
  test.Step();
  EXPECT_EQ(scenes().LoadedCount(), 1u);
  EXPECT_EQ(test.Find("TitleNode"), nullptr);
  EXPECT_NE(test.Find("BattleNode"), nullptr);
}

TEST_F(SceneManagerTest, UnknownSceneChangesNothing) {
  ASSERT_TRUE(test.Load("Title"));
  Status missing = scenes().Load("Titel");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("\"Titel\""), std::string::npos);
  // An unknown name still gives an operation to look at, already done and holding the error, not a
  // null pointer.
  auto operation = scenes().LoadAsync("Nowhere");
  EXPECT_TRUE(operation->isDone());
  EXPECT_FALSE(operation->status());
  test.Step();
  EXPECT_EQ(scenes().ActiveSceneName(), "Title");
  EXPECT_NE(test.Find("TitleNode"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressAndHoldsActivation) {
  ASSERT_TRUE(test.Load("Title"));
  auto operation = scenes().LoadAsync("Battle");
  operation->allowSceneActivation = false;
  int completions = 0;
  operation->completed.push_back([&] { ++completions; });
  std::vector<float> progress;
  for (int frame = 0; frame < 6; ++frame) {
    test.Step();
    progress.push_back(operation->progress());
  }
  EXPECT_NEAR(progress[0], 0.3f, 1e-5);
  EXPECT_NEAR(progress[1], 0.6f, 1e-5);
  // Progress climbs by 0.3 a frame and then waits at 0.9 for as long as activation is held back.
  for (int frame = 2; frame < 6; ++frame) EXPECT_FLOAT_EQ(progress[frame], 0.9f);
  EXPECT_FALSE(operation->isDone());
  // The factory has not run yet, so none of the scene's nodes exist while activation is held.
  EXPECT_EQ(built["Battle"], 0);
  EXPECT_EQ(scenes().ActiveSceneName(), "Title");

  operation->allowSceneActivation = true;
  test.Step();
  EXPECT_TRUE(operation->isDone());
  EXPECT_FLOAT_EQ(operation->progress(), 1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(built["Battle"], 1);
  EXPECT_EQ(scenes().ActiveSceneName(), "Battle");
  EXPECT_FALSE(scenes().IsLoaded("Title"));
}

TEST_F(SceneManagerTest, AdditiveUnloadTakesOnlyThatScenesObjects) {
  ASSERT_TRUE(test.Load("Title"));
  ASSERT_TRUE(scenes().Load("Detail", LoadMode::Additive));
  // Looked up through Detail's own root because Title has an "Inner" as well. The reference turns
  // null when the node goes, where a raw pointer would dangle.
  NodeRef detailInner = scenes().Find("Detail")->root().Find("Inner")->Ref();
  auto unload = scenes().UnloadAsync("Detail");
  EXPECT_FALSE(unload->isDone());
  test.Step();
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(detailInner.Get(), nullptr);
  EXPECT_EQ(scenes().LoadedCount(), 1u);
  EXPECT_NE(test.Find("TitleNode"), nullptr);
  EXPECT_EQ(scenes().ActiveSceneName(), "Title");
  // The scene is already gone, so a second unload reports failure.
  EXPECT_FALSE(scenes().Unload("Detail"));
}

TEST_F(SceneManagerTest, DrawOrderFollowsSortOrderThenLoadOrder) {
  test.Register("Overlay", [](SceneContext& scene) { scene.sortOrder = 100; });
  ASSERT_TRUE(test.Load("Title"));
  ASSERT_TRUE(scenes().Load("Overlay", LoadMode::Additive));
  // Loaded last but drawn in the middle: Overlay's sort order of 100 keeps it on top, and load
  // order decides only between the other two.
  ASSERT_TRUE(scenes().Load("Detail", LoadMode::Additive));
  std::vector<std::string> order;
  for (Scene* scene : scenes().ScenesInDrawOrder()) order.push_back(scene->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Title", "Detail", "Overlay"}));
}

}  // namespace
}  // namespace doodle::engine
