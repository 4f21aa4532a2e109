/*
 * Checks that the generator repeats its sequence for a given seed and keeps its draws within the
 * bounds asked for.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace doodle::engine {
namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random a(1234), b(1234);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

// Pins the algorithm: a changed value means every stored character would generate differently.
TEST(RandomTest, SequenceIsPinned) {
  Random r(0);
  EXPECT_EQ(r.NextU32(), 3737715805u);
  Random s(42);
  EXPECT_EQ(s.Range(100, 1000), 472);
}

TEST(RandomTest, IntegerDrawsStayInHalfOpenRange) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int x = r.Range(5, 31);
    ASSERT_GE(x, 5);
    ASSERT_LT(x, 31);
    seen.insert(x);
  }
  // All 26 values from 5 to 30 turn up, so neither end is skipped.
  EXPECT_EQ(seen.size(), 26u);
  // An empty or reversed range gives back its lower argument.
  EXPECT_EQ(r.Range(3, 3), 3);
  EXPECT_EQ(r.Range(4, 2), 4);
  // The width of this range, 2^32 - 1, does not fit in an int.
  int wide = r.Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, FloatDrawsStayInClosedRange) {
  Random r(9);
  for (int i = 0; i < 2000; ++i) {
    float x = r.Range(0.0f, 1.0f);
    ASSERT_GE(x, 0.0f);
    ASSERT_LE(x, 1.0f);
  }
}

}  // namespace
}  // namespace doodle::engine
