/*
 * Checks that the quick preview of a drawing shows the same element, rank, cost and name as the
 * character later generated from it. The first test uses one plain red picture and also looks at
 * the shared random generator; the second compares the two over 300 mixed pictures. Both call the
 * preview first and full generation afterwards on the same picture, so any difference comes from
 * the two code paths.
 */
#include "paint/DrawingPreview.h"

#include <gtest/gtest.h>

#include <random>

#include "PaintFixtures.h"
#include "engine/Random.h"

namespace doodle::paint {
namespace {

using namespace testing;
using core::LANGUAGE;

TEST(DrawingPreviewTest, AgreesWithGenerationAndLeavesTheGeneratorAlone) {
  engine::Picture picture(50, 50);
  for (int x = 0; x < 50; ++x)
    for (int y = 0; y < 20; ++y) picture.Set(x, y, kRed);

  // Both draws follow the same seed, one with the preview in between and one without. They can be
  // relied on to match only if the preview leaves the generator's state as it found it.
  engine::Random::Global().InitState(1234);
  auto preview = DrawingPreview::Of(picture, LANGUAGE::ENGLISH);
  const int32_t drawAfterPreview = engine::Random::Global().Range(0, 1'000'000);
  engine::Random::Global().InitState(1234);
  EXPECT_EQ(engine::Random::Global().Range(0, 1'000'000), drawAfterPreview);

  ASSERT_TRUE(preview.ok()) << preview.message();
  auto generated = core::Charactor::GenerateCharactor(picture, LANGUAGE::ENGLISH);
  ASSERT_TRUE(generated.ok());
  EXPECT_EQ(preview->element, (*generated)->MyZokusei());
  EXPECT_EQ(preview->element, core::Charactor::Zokusei::Red);
  EXPECT_EQ(preview->rank, (*generated)->GetRank());
  EXPECT_EQ(preview->cost, (*generated)->GetCost());
  EXPECT_EQ(preview->name, (*generated)->name);
}

// The preview skips the PNG round trip and the record's own element vote; over many kinds of
// drawing (transparent gaps, greys near the white/black edge, every language) it must still say
// exactly what generation stores.
TEST(DrawingPreviewTest, MatchesTheGeneratedCharacterOverManyPictures) {
  // The fixed seed gives the same pictures on each run with the same standard library, so a
  // failing picture number can be found again.
  std::mt19937 random(777);
  std::uniform_int_distribution<int> byte(0, 255), coin(0, 3);
  for (int n = 0; n < 300; ++n) {
    engine::Picture picture(50, 50);
    const engine::Rgba8 palette[] = {{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                                      static_cast<uint8_t>(byte(random)), 255},
                                     {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                                      static_cast<uint8_t>(byte(random)), 255},
                                     {120, 121, 122, 255},
                                     {0, 0, 0, 0}};
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) picture.Set(x, y, palette[n % 7 == 0 ? 3 : coin(random)]);
    // Seven is odd, so the blank pictures also alternate between the two languages.
    const LANGUAGE language = n % 2 ? LANGUAGE::JAPANESE : LANGUAGE::ENGLISH;

    auto preview = DrawingPreview::Of(picture, language);
    ASSERT_TRUE(preview.ok()) << preview.message();
    auto generated = core::Charactor::GenerateCharactor(picture, language);
    ASSERT_TRUE(generated.ok()) << generated.message();
    const core::Charactor& c = **generated;
    SCOPED_TRACE("picture " + std::to_string(n));
    EXPECT_EQ(preview->element, c.MyZokusei());
    EXPECT_EQ(preview->rank, c.GetRank());
    EXPECT_EQ(preview->cost, c.GetCost());
    EXPECT_EQ(preview->name, c.name);
  }
}

}  // namespace
}  // namespace doodle::paint
