#include "paint/DrawingPreview.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace doodle::paint
