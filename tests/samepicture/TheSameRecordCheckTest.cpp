#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Const.h"
#include "platform/Guid.h"
#include "samepicture/SamePictureFixtures.h"
#include "samepicture/TheSamePool.h"
#include "samepicture/TheSameRecordCheck.h"

namespace doodle::samepicture {
namespace {

// As fetched: a sample's record under a new id, read from JSON, not initialised.
core::CharactorPtr Sound(const std::string& name) {
  core::Charactor made(*core::Const::GetSampleChara(3));
  made.id = platform::NewGuid();
  made.name = name;
  return std::move(*core::Charactor::FromJson(made.ToJson()));
}

// Each of these once broke the title, never attacked, or made every attack miss for ever.
TEST(TheSameRecordCheckTest, FetchedRecordsThatCannotPlayAreDropped) {
  struct Case {
    const char* what;
    std::function<void(core::Charactor&)> spoil;
    const char* message;
  };
  const std::vector<Case> cases{
      {"a picture that is not a PNG", [](core::Charactor& c) { c.base64image = "bm90IGEgcGljdHVyZQ=="; }, "not a PNG"},
      {"no speed", [](core::Charactor& c) { c.maxSpeedPoint = 0; }, "maxSpeedPoint is 0"},
      {"negative hit points", [](core::Charactor& c) { c.maxHitPoint = -4; }, "maxHitPoint is -4"},
      {"never hits", [](core::Charactor& c) { c.hitRate = 0; }, "hitRate is 0"},
      {"always dodges", [](core::Charactor& c) { c.dodgeRate = 100; }, "dodgeRate is 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = Sound("bad");
    c.spoil(*bad);
    Status checked = TheSameRecordCheck::Check(*bad);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.message().find(c.message), std::string::npos) << checked.message();
    auto kept = TheSameRecordCheck::KeepPlayable({Sound("a"), bad, nullptr, Sound("b")});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->name, "a");
    EXPECT_EQ(kept[1]->name, "b");
    EXPECT_TRUE(kept[0]->IsInited());
  }
  EXPECT_TRUE(TheSameRecordCheck::Check(*Sound("sound")));
}

TEST(TheSamePoolTest, FewestDistinctCountsOwnCharactersThatWereAlsoFetchedOnce) {
  using testing::Chara;
  using testing::Pool;
  struct Case {
    std::vector<core::CharactorPtr> online, local;
    size_t fewest;
  };
  auto local = Pool(8, "l");
  auto online = Pool(6, "o");
  const std::vector<Case> cases{
      {online, local, 12},
      {{}, Pool(60, "l"), 0},
      {online, {local[0], local[1]}, 8},
      // Two of the six fetched are the player's own: the shuffle may take exactly those.
      {{online[0], online[1], online[2], online[3], Chara("l0"), Chara("l1")}, local, 4 + 2 + 4},
      // A repeated own entry can be taken too.
      {online, {local[0], local[0], local[1], local[2], local[3], local[4], local[5]}, 6 + 5},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(TheSamePool::FewestDistinct(cases[i].online, cases[i].local), cases[i].fewest) << "case " << i;
    engine::Random shuffle(static_cast<int32_t>(i));
    for (int tries = 0; tries < 20; ++tries)
      EXPECT_GE(TheSamePool::Build(cases[i].online, cases[i].local, shuffle).size(), cases[i].fewest);
  }
}

}  // namespace
}  // namespace doodle::samepicture
