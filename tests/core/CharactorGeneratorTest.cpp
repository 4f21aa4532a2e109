/*
 * Checks how a picture becomes a character: its pixels are reduced to a 32-bit seed, the seed
 * drives the global random generator, and the draws give the statistics and a name built from
 * syllable tables. The same picture must therefore give the same numbers and name whatever was
 * drawn before, while id and birthday are new each time. Tests that call the drawing step directly
 * must seed engine::Random::Global() first, because it reads that shared state. The last test pins
 * one complete character.
 */
#include "core/CharactorGenerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Fixtures.h"
#include "core/Translation.h"
#include "engine/Random.h"
#include "platform/Guid.h"

namespace doodle::core {
namespace {

using engine::Picture;
using engine::Rgba8;

// The pixels form a picture one row high, so their number must be a multiple of four. The text
// names the case when an expectation fails.
struct SeedCase {
  const char* what;
  std::vector<Rgba8> pixels;
  int32_t seed;
};

// Each group of four pixels votes for one channel and adds 1 for red, 1,000 for green or 1,000,000
// for blue. Ties go to red first, then green. A group with no opaque pixel adds nothing, whereas a
// single black pixel with alpha 1 already makes it count as red. One blue and one red group give
// 1,000,001.
TEST(CharactorGeneratorTest, SeedFromGroupsOfFour) {
  const Rgba8 none{0, 0, 0, 0};
  const std::vector<SeedCase> cases = {
      {"transparent", std::vector<Rgba8>(8, none), 0},
      {"(200,0,0)+(0,210,0): each opaque pixel adds 1 per channel, so green",
       {{200, 0, 0, 255}, {0, 210, 0, 255}, none, none},
       1000},
      {"pure grey groups count red", std::vector<Rgba8>(12, Rgba8{90, 90, 90, 255}), 3},
      {"black but opaque counts red", {{0, 0, 0, 1}, none, none, none}, 1},
      {"green equals blue goes green", {{0, 50, 50, 255}, none, none, none}, 1000},
      {"blue", {{0, 0, 9, 255}, none, none, none, {9, 0, 0, 255}, none, none, none}, 1000001},
      {"transparent colour is ignored", {{0, 0, 255, 0}, {5, 0, 0, 255}, none, none}, 1},
  };
  for (const auto& c : cases) {
    Picture p(static_cast<int>(c.pixels.size()), 1, c.pixels);
    auto seed = CharactorGenerator::Seed(p);
    ASSERT_TRUE(seed.ok()) << c.what;
    EXPECT_EQ(*seed, c.seed) << c.what;
  }
}

TEST(CharactorGeneratorTest, GroupsRunAcrossRows) {
  // 6 × 2: the second group takes the last two pixels of row 0 and the first two of row 1.
  Picture p(6, 2);
  // Both blue pixels fall into the group of pixels 4 to 7, so the seed is one blue group,
  // 1,000,000. If grouping restarted at each row, they would land in two groups and give
  // 2,000,000.
  p.Set(5, 0, {0, 0, 200, 255});
  p.Set(0, 1, {0, 0, 200, 255});
  EXPECT_EQ(*CharactorGenerator::Seed(p), 1000000);
  // 50 × 50 pixels make 625 groups, each worth 1,000,000.
  EXPECT_EQ(*CharactorGenerator::Seed(testing::Filled(50, 50, {0, 0, 255, 255})), 625000000);
}

TEST(CharactorGeneratorTest, SeedWrapsIn32Bits) {
  // 2,200 blue groups: 2,200,000,000 wraps below zero.
  EXPECT_EQ(*CharactorGenerator::Seed(testing::Filled(8800, 1, {0, 0, 255, 255})), static_cast<int32_t>(2200000000u));
}

TEST(CharactorGeneratorTest, PixelCountNotMultipleOfFourIsRefused) {
  // Nine pixels leave one over after two groups of four. The message has to give the pixel count.
  auto r = CharactorGenerator::Generate(Picture(3, 3), LANGUAGE::ENGLISH, engine::TestClock());
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.message(), ::testing::HasSubstr("9 pixels"));
}

TEST(CharactorGeneratorTest, SamePictureGivesSameCharacterButNewIdentity) {
  engine::TestClock clock;
  auto a = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::JAPANESE, clock);
  clock.AdvanceSeconds(5);
  // Moves the shared generator on between the two calls. If Generate did not seed it again, the
  // second character would come out different.
  engine::Random::Global().Range(0, 100);  // draws elsewhere in the game do not matter
  auto b = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::JAPANESE, clock);
  ASSERT_TRUE(a.ok() && b.ok());
  const Charactor& x = **a;
  const Charactor& y = **b;
  EXPECT_EQ(x.name, y.name);
  EXPECT_EQ(x.base64image, y.base64image);
  EXPECT_EQ(std::tie(x.maxHitPoint, x.attackPoint, x.hissatsuAttackPoint, x.diffencePoint, x.maxSpeedPoint,
                     x.hissatsuHatsudoRate, x.hitRate, x.dodgeRate),
            std::tie(y.maxHitPoint, y.attackPoint, y.hissatsuAttackPoint, y.diffencePoint, y.maxSpeedPoint,
                     y.hissatsuHatsudoRate, y.hitRate, y.dodgeRate));
  EXPECT_NE(x.id, y.id);
  EXPECT_TRUE(platform::IsGuid(x.id));
  EXPECT_NE(x.birthDay, y.birthDay);
  // A new TestClock starts at the same time as the one used for the first character, which was
  // made before the clock was advanced.
  EXPECT_EQ(x.birthDay, engine::TestClock().NowTicks());
  // The optional holds a value here; it is not nullopt.
  EXPECT_EQ(x.hissatsuwazaName, std::optional<std::string>(""));
  EXPECT_EQ(x.hissatsuwazaColor, 0.0f);
  EXPECT_TRUE(x.IsInited());
  EXPECT_EQ(x.hitPoint, x.maxHitPoint);
  EXPECT_EQ(x.speedPoint, x.maxSpeedPoint);
}

TEST(CharactorGeneratorTest, LanguageChangesOnlyTheName) {
  engine::TestClock clock;
  auto ja = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::JAPANESE, clock);
  auto en = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::ENGLISH, clock);
  // An invalid language is no error: the name comes from the English tables.
  auto invalid = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::Invalid, clock);
  ASSERT_TRUE(ja.ok() && en.ok() && invalid.ok());
  EXPECT_EQ((*ja)->GetTotalPoint(), (*en)->GetTotalPoint());
  EXPECT_EQ((*ja)->hissatsuAttackPoint, (*en)->hissatsuAttackPoint);
  EXPECT_NE((*ja)->name, (*en)->name);
  EXPECT_EQ((*en)->name, (*invalid)->name);
}

TEST(CharactorGeneratorTest, StatisticsStayInTheirRanges) {
  engine::TestClock clock;
  for (int seed = 0; seed < 300; ++seed) {
    Picture p(4, 1);
    for (int i = 0; i < seed % 4 + 1; ++i) p.Set(i, 0, {static_cast<uint8_t>(seed), 9, 200, 255});
    // DrawStatistics takes no seed and reads the global generator, so seeding here makes each of
    // the 300 rounds repeatable. The limits below are inclusive at both ends.
    engine::Random::Global().InitState(seed);
    const auto s = CharactorGenerator::DrawStatistics();
    EXPECT_TRUE(s.hitPoint >= 100 && s.hitPoint <= 999);
    EXPECT_TRUE(s.attackPoint >= 10 && s.attackPoint <= 100);
    EXPECT_TRUE(s.hissatsuAttackPoint >= 100 && s.hissatsuAttackPoint <= 300);
    EXPECT_TRUE(s.diffencePoint >= 10 && s.diffencePoint <= 100);
    EXPECT_TRUE(s.speedPoint >= 10 && s.speedPoint <= 100);
    EXPECT_TRUE(s.hissatsuHatsudoRate >= 5 && s.hissatsuHatsudoRate <= 30);
    EXPECT_TRUE(s.hitRate >= 50 && s.hitRate <= 99);
    EXPECT_TRUE(s.dodgeRate >= 1 && s.dodgeRate <= 50);
  }
}

TEST(CharactorGeneratorTest, SyllableTables) {
  const auto jf = CharactorGenerator::FirstSyllables(LANGUAGE::JAPANESE);
  const auto jl = CharactorGenerator::LaterSyllables(LANGUAGE::JAPANESE);
  const auto ef = CharactorGenerator::FirstSyllables(LANGUAGE::ENGLISH);
  const auto el = CharactorGenerator::LaterSyllables(LANGUAGE::ENGLISH);
  // The later tables extend the first ones: Japanese adds one entry at index 72 and English adds
  // four at 72 to 75. The sizes matter because they bound the random index, so a longer table
  // would change the names drawn from the same seed.
  EXPECT_EQ(jf.size(), 72u);
  EXPECT_EQ(jl.size(), 73u);
  EXPECT_EQ(ef.size(), 72u);
  EXPECT_EQ(el.size(), 76u);
  // Entry 61 starts with a backspace control character in all four tables. It is part of the
  // syllable and ends up in names, as the pinned character at the end shows.
  EXPECT_EQ(jf[61], "\bゐ");
  EXPECT_EQ(jl[61], "\bゐ");
  EXPECT_EQ(ef[61], "\byou");
  EXPECT_EQ(el[61], "\byou");
  EXPECT_EQ(jf[60], "や");
  EXPECT_EQ(jf[71], "を");
  EXPECT_EQ(jl[72], "ん");
  EXPECT_TRUE(std::equal(jf.begin(), jf.end(), jl.begin()));
  EXPECT_EQ(ef[6], "key");
  EXPECT_EQ(ef[71], "wo");
  // These are the places where the later English table departs from the first one: six replaced
  // entries and the four added ones. The loop after it requires the remaining 66 to be equal, so
  // all 76 entries are covered.
  const std::vector<std::pair<size_t, std::string_view>> replaced = {{0, "ah"},  {2, "un"},      {3, "ee"}, {4, "oh"},
                                                                     {5, "cal"}, {11, "sheets"}, {72, "n"}, {73, "kel"},
                                                                     {74, "ty"}, {75, "key"}};
  for (auto [i, text] : replaced) EXPECT_EQ(el[i], text) << i;
  for (size_t i = 0; i < 72; ++i)
    if (i != 0 && i != 2 && i != 3 && i != 4 && i != 5 && i != 11) {
      EXPECT_EQ(el[i], ef[i]) << i;
    }
}

TEST(CharactorGeneratorTest, NameIsOneToFiveSyllablesFromTheTables) {
  std::set<size_t> counts;
  for (int seed = 0; seed < 200; ++seed) {
    engine::Random::Global().InitState(seed);
    // Repeats the draws in the order the name uses them: first how many later syllables follow, 0
    // to 4, then the index of the first syllable, 0 to 71. The upper bound of Range is exclusive
    // for integers.
    const int32_t later = engine::Random::Global().Range(0, 5);
    const auto firstIndex = static_cast<size_t>(engine::Random::Global().Range(0, 72));
    // The two draws above have already moved the generator, so the name can only match them if
    // getRandomName starts again from the seed it is given. rfind with position 0 tests for a
    // prefix.
    const std::string name = CharactorGenerator::getRandomName(seed, LANGUAGE::JAPANESE);
    EXPECT_EQ(name.rfind(CharactorGenerator::FirstSyllables(LANGUAGE::JAPANESE)[firstIndex], 0), 0u);
    counts.insert(static_cast<size_t>(later));
  }
  EXPECT_EQ(counts.size(), 5u);  // 0 to 4 later syllables all occur
}

// Pins one character: a changed generator, table or draw order shows up here.
TEST(CharactorGeneratorTest, FixedPictureGivesPinnedCharacter) {
  auto c = CharactorGenerator::Generate(testing::Doodle(), LANGUAGE::ENGLISH, engine::TestClock());
  ASSERT_TRUE(c.ok());
  const Charactor& x = **c;
  // Read as groups, this is 175 blue, no green and 430 red. Together they are 605 of the 625
  // groups in a 50 × 50 picture, which leaves 20 fully transparent.
  EXPECT_EQ(*CharactorGenerator::Seed(testing::Doodle()), 175000430);
  EXPECT_EQ(x.name, "upupizo\byou");
  EXPECT_EQ(std::vector<int32_t>({x.maxHitPoint, x.attackPoint, x.hissatsuAttackPoint, x.diffencePoint, x.maxSpeedPoint,
                                  x.hissatsuHatsudoRate, x.hitRate, x.dodgeRate}),
            std::vector<int32_t>({740, 94, 244, 81, 63, 26, 69, 15}));
  EXPECT_EQ(x.MyZokusei(), Charactor::Zokusei::Red);
}

}  // namespace
}  // namespace doodle::core
