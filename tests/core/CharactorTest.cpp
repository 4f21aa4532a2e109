/*
 * Checks the character itself: Init decodes the Base64 PNG into a front picture, builds the
 * one-coloured back and the sprite, and lets the pixels vote for an element. Separately, the seven
 * statistics are divided by their ceilings and added to a total, from which rank, comment and cost
 * follow. The remaining tests cover what changes in battle, which is hit points, the heat-up rate
 * and the compatibility of elements. Element questions need a decoded picture and start Init
 * themselves, while the statistics work without one.
 */
#include "core/Charactor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fixtures.h"
#include "core/ConsistencyError.h"
#include "core/Translation.h"

namespace doodle::core {
namespace {

using engine::Picture;
using engine::Rgba8;
using testing::Doodle;
using testing::FromPicture;
using testing::WithStats;
using Z = Charactor::Zokusei;
using C = Charactor::Compatibility;
using ST = Charactor::StatusType;

// The display language is global state that the first line of a comment depends on. Each test
// starts in English and resets it afterwards, so a test that switches to Japanese does not affect
// the next one.
class CharactorTest : public ::testing::Test {
 protected:
  void SetUp() override { translation::SetSelectLang(LANGUAGE::ENGLISH); }
  void TearDown() override { translation::SetSelectLang(LANGUAGE::Invalid); }
};

TEST_F(CharactorTest, InitDecodesPictureBuildsSilhouetteAndSprite) {
  const Picture picture = Doodle();
  CharactorPtr c = FromPicture(picture);
  ASSERT_TRUE(c->IsInited());
  EXPECT_EQ(*c->OmoteTexture(), picture);
  EXPECT_TRUE(c->OmoteTexture()->pointFilter);
  EXPECT_FLOAT_EQ(c->GetSprite().WorldWidth(), 0.5f);
  // Every opaque pixel takes the colour of the first opaque pixel in the scan (bottom row first).
  const Rgba8 first = picture.At(10, 0);
  const Picture& back = *c->UraTexture();
  ASSERT_EQ(back.width(), 50);
  // Pixels with alpha 0 keep their value, so the back has the same outline as the front.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) EXPECT_EQ(back.At(x, y), picture.At(x, y).a > 0 ? first : picture.At(x, y));
}

TEST_F(CharactorTest, TransparentPictureIsBlackAndItsBackEqualsFront) {
  CharactorPtr c = FromPicture(Picture(50, 50));
  EXPECT_EQ(c->MyZokusei(), Z::Black);
  // Without an opaque pixel there is no colour to fill with, so nothing is changed.
  EXPECT_EQ(*c->UraTexture(), *c->OmoteTexture());
}

struct VoteCase {
  const char* what;
  std::vector<Rgba8> pixels;
  Z expected;
};

TEST_F(CharactorTest, ElementVote) {
  const Rgba8 red{200, 10, 10, 255}, green{10, 200, 10, 255}, blue{10, 10, 200, 255};
  // Each opaque pixel votes for its largest channel. If its channels lie within 0.1 of each other
  // it votes White or Black by brightness: (200, 210, 220) spreads 20 / 255 ≈ 0.08 with a maximum
  // of 0.86, so White, while (100, 110, 120) peaks at 0.47, so Black. With two votes each, blue
  // wins in {blue, red, red, blue} because it came first.
  const std::vector<VoteCase> cases = {
      {"majority", {green, red, red, blue}, Z::Red},
      {"tie goes to the element seen first", {blue, red, red, blue}, Z::Blue},
      {"tie, other order", {red, blue, blue, red}, Z::Red},
      {"light grey within 0.1 is White", {{200, 210, 220, 255}, {0, 0, 0, 0}}, Z::White},
      {"dark grey is Black", {{100, 110, 120, 255}}, Z::Black},
      {"grey with max exactly 0.5 is Black", {{127, 127, 127, 255}}, Z::Black},
      {"transparent pixels do not vote", {{255, 0, 0, 0}, {255, 0, 0, 0}, green}, Z::Green},
      {"equal red and green maxima go to red", {{200, 200, 0, 255}}, Z::Red},
      {"no vote at all", {{0, 0, 0, 0}}, Z::Black},
  };
  for (const auto& c : cases) {
    Picture p(static_cast<int>(c.pixels.size()), 1, c.pixels);
    EXPECT_EQ(Charactor::VoteZokusei(p), c.expected) << c.what;
  }
}

TEST_F(CharactorTest, BadPictureFailsInitWithAClearError) {
  Charactor bad;
  bad.base64image = "not base64!";
  // Init reports a bad picture through its Status and leaves the character uninitialised. The
  // element operations return a colour or a compatibility and have no Status to return, so they
  // throw PictureError.
  Status s = bad.Init();
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.message(), ::testing::HasSubstr("Base64"));
  EXPECT_FALSE(bad.IsInited());

  Charactor notImage;
  notImage.base64image = "aGVsbG8gd29ybGQ=";  // "hello world"
  // This text is valid Base64, so the failure comes one step later, when the decoded bytes turn
  // out not to be a PNG.
  Status s2 = notImage.Init();
  ASSERT_FALSE(s2.ok());
  EXPECT_THAT(s2.message(), ::testing::HasSubstr("not a PNG"));
  EXPECT_FALSE(notImage.IsInited());
  EXPECT_EQ(notImage.OmoteTexture(), nullptr);
  // The lazy element operations end the action instead of using a broken picture.
  EXPECT_THROW(notImage.GetZokuseiColor(), PictureError);
  EXPECT_THROW(notImage.GetCompatibility(Z::Red), PictureError);
}

TEST_F(CharactorTest, LazyInitOnElementOperations) {
  Charactor c;
  c.base64image = ApplicationUtility::ToBase64Png(testing::Filled(4, 4, {10, 200, 10, 255}));
  EXPECT_FALSE(c.IsInited());
  // Asking for the colour runs Init first. The answer is the pure colour of the element, not the
  // (10, 200, 10) of the pixels.
  EXPECT_EQ(c.GetZokuseiColor(), (engine::Color{0, 1, 0, 1}));
  EXPECT_TRUE(c.IsInited());
}

TEST_F(CharactorTest, MaxStatusTypeTiesGoToLowerNumber) {
  EXPECT_EQ(WithStats(999, 100, 10, 10, 5, 50, 1).GetTotalPointDetail().maxStatusType, ST::hitPoint);
  EXPECT_EQ(WithStats(100, 100, 100, 10, 5, 50, 1).GetTotalPointDetail().maxStatusType, ST::attackPoint);
  EXPECT_EQ(WithStats(100, 10, 10, 10, 5, 50, 50).GetTotalPointDetail().maxStatusType, ST::dodgeRate);
  EXPECT_EQ(WithStats(100, 10, 10, 10, 30, 99, 1).GetTotalPointDetail().maxStatusType, ST::hissatsuHatsudoRate);
}

TEST_F(CharactorTest, TotalAccumulatesInDouble) {
  const Charactor c = WithStats(999, 100, 100, 100, 30, 99, 50);
  const auto t = c.GetTotalPointDetail();
  // Every statistic is at its ceiling, so seven shares of 1.0 add up to 7, the upper bound of the
  // highest rank.
  EXPECT_EQ(t.sum, 7.0f);
  EXPECT_EQ(t.max, 1.0f);
  EXPECT_EQ(c.GetRank(), 10);
}

TEST_F(CharactorTest, AllZeroAndNegativeStatsStillGiveAnAnswer) {
  const Charactor zero = WithStats(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(zero.GetTotalPoint(), 0.0f);
  EXPECT_EQ(zero.GetRank(), 0);
  EXPECT_EQ(zero.GetTotalPointDetail().maxStatusType, ST::hitPoint);
  // The maximum is 0 too, so a plain division would be 0 / 0.
  EXPECT_EQ(zero.GetRemainHitPointRate(), 0.0f);  // not NaN
  EXPECT_EQ(zero.GetCost(), 50);
  // The shares are about −0.005, −0.01, −0.02 and so on down. A search for the largest that
  // started from 0 would find none of them.
  const Charactor negative = WithStats(-5, -1, -2, -3, -4, -5, -6);
  EXPECT_EQ(negative.GetTotalPointDetail().maxStatusType, ST::hitPoint);  // −0.005 is the largest
  EXPECT_EQ(negative.GetRank(), 0);
}

TEST_F(CharactorTest, RankTableBoundsAreInclusive) {
  const std::vector<std::pair<float, int>> cases = {
      {1.2f, 0}, {1.8f, 1}, {2.4f, 2}, {3.0f, 3}, {3.6f, 4},  {4.2f, 5},
      {4.8f, 6}, {5.6f, 7}, {6.3f, 8}, {6.9f, 9}, {7.0f, 10},
  };
  EXPECT_EQ(Charactor::RankOfSum(-1.0f), 0);
  EXPECT_EQ(Charactor::RankOfSum(5.4f), 7);  // the step after 4.8 is 0.8
  for (auto [sum, rank] : cases) {
    EXPECT_EQ(Charactor::RankOfSum(sum), rank) << sum;
    // Just above a bound is the next rank.
    if (rank < 10) {
      // nextafter gives the very next float above the bound, so even a bound that is off by one
      // rounding step fails. Rank 10 has none above it and is left out.
      EXPECT_EQ(Charactor::RankOfSum(std::nextafter(sum, 100.0f)), rank + 1) << sum;
    }
  }
}

// Stats whose total is exactly the given float, found by search so the test does not depend on
// hand-computed float rounding.
Charactor WithTotal(float wanted) {
  for (int attack = 0; attack <= 400; ++attack)
    for (int defence = 0; defence <= 100; ++defence) {
      // Speed and the three rates are at their ceilings and add 4, so attack and defence must
      // supply the rest: for 6.3 they have to add up to 230. Different pairs can round to slightly
      // different floats, which is why both are searched.
      Charactor c = WithStats(0, attack, defence, 100, 30, 99, 50);
      if (c.GetTotalPoint() == wanted) return c;
    }
  // ADD_FAILURE marks the test as failed but does not leave the function, so an empty record is
  // still returned.
  ADD_FAILURE() << "no record with total " << wanted;
  return Charactor();
}

TEST_F(CharactorTest, CommentAtExactBounds) {
  int rank = -1;
  Charactor ant = WithStats(0, 100, 50, 0, 0, 0, 0);
  // 100 / 100 + 50 / 100 = 1.5 exactly. This lies between the bounds 1.2 and 1.8 and therefore has
  // rank 1. The strongest statistic, attack, decides the first line of the comment and the total
  // the second.
  ASSERT_EQ(ant.GetTotalPoint(), 1.5f);
  EXPECT_EQ(ant.GetCommentAndRank(rank, LANGUAGE::ENGLISH), "Bragging power\nAs strong as an ant");
  EXPECT_EQ(rank, 1);

  Charactor strong = WithTotal(6.3f);
  ASSERT_EQ(strong.GetTotalPoint(), 6.3f);
  EXPECT_THAT(strong.GetCommentAndRank(rank, LANGUAGE::ENGLISH),
              ::testing::EndsWith("\nIt \u2019s ridiculous potential"));
  EXPECT_EQ(rank, 8);

  // The shares add up to about 3.71. A total in this middle range gets no second line, hence no
  // line break.
  Charactor middle = WithStats(500, 50, 50, 50, 15, 70, 25);
  EXPECT_EQ(middle.GetCommentAndRank(rank, LANGUAGE::ENGLISH).find('\n'), std::string::npos);
}

TEST_F(CharactorTest, CommentFirstLineFollowsDisplayLanguageSecondLineTheArgument) {
  int rank = 0;
  Charactor ant = WithStats(0, 100, 50, 0, 0, 0, 0);
  translation::SetSelectLang(LANGUAGE::JAPANESE);
  EXPECT_EQ(ant.GetCommentAndRank(rank, LANGUAGE::ENGLISH), "ちから じまん だね\nAs strong as an ant");
  translation::SetSelectLang(LANGUAGE::ENGLISH);
  EXPECT_EQ(ant.GetCommentAndRank(rank, LANGUAGE::JAPANESE), "Bragging power\nありんこ なみの つよさ だね");
  // An invalid language as the argument gives the English second line.
  EXPECT_EQ(ant.GetCommentAndRank(rank, LANGUAGE::Invalid), "Bragging power\nAs strong as an ant");

  translation::SetSelectLang(LANGUAGE::JAPANESE);
  // In each record one statistic is at its ceiling and the others are at most about half of
  // theirs, so the first line is unambiguous. Attack is covered by the ant above.
  const std::vector<std::pair<Charactor, const char*>> lines = {
      {WithStats(999, 10, 10, 10, 5, 50, 1), "たいりょく じまん だね"},
      {WithStats(100, 10, 100, 10, 5, 50, 1), "からだ が カチコチ だね"},
      {WithStats(100, 10, 10, 100, 5, 50, 1), "はやく うごける みたい"},
      {WithStats(100, 10, 10, 10, 30, 50, 1), "ひっさつわざ たくさん うてる みたい"},
      {WithStats(100, 10, 10, 10, 5, 99, 1), "こうげき を あてるの が とくい みたい"},
      {WithStats(100, 10, 10, 10, 5, 50, 50), "こうげき を かわすの が とくい みたい"},
  };
  for (const auto& [c, line] : lines)
    EXPECT_THAT(c.GetCommentAndRank(rank, LANGUAGE::JAPANESE), ::testing::StartsWith(line));
}

TEST_F(CharactorTest, CostRoundsHalfToEvenAndClamps) {
  struct Case {
    Charactor c;
    int32_t cost;
  };
  // The results fit 10 × t − 200, with t being ten times the total, rounded half to even, and
  // never less than 50. A total of 3.25 gives t = 32.5, rounded to 32, and costs 120; 3.75 gives
  // 37.5, rounded to 38, and costs 180. A total of 0.1 would come out negative and is raised to
  // 50.
  const std::vector<Case> cases = {
      {WithStats(0, 100, 100, 50, 0, 0, 0), 50},         // 2.5
      {WithStats(0, 10, 0, 0, 0, 0, 0), 50},             // below 2.5
      {WithStats(999, 100, 100, 100, 30, 99, 50), 500},  // 7.0
      {WithStats(0, 100, 100, 100, 0, 0, 0), 100},       // 3.0
      {WithStats(0, 25, 100, 100, 0, 0, 50), 120},       // t = 32.5 rounds to 32
      {WithStats(0, 75, 100, 100, 0, 0, 50), 180},       // t = 37.5 rounds to 38
  };
  for (const auto& [c, cost] : cases) EXPECT_EQ(c.GetCost(), cost) << c.GetTotalPoint();
  EXPECT_FLOAT_EQ(WithStats(0, 100, 100, 100, 0, 0, 0).GetWaitSecond(), 1.5f);
}

TEST_F(CharactorTest, HitPointsClamp) {
  Charactor c = WithStats(100, 10, 10, 10, 5, 50, 1);
  c.DeleteHitPoint(30);
  EXPECT_EQ(c.hitPoint, 70);
  EXPECT_FLOAT_EQ(c.GetRemainHitPointRate(), 0.7f);
  c.DeleteHitPoint(500);
  EXPECT_EQ(c.hitPoint, 0);
  c.AddHitPoint(40);
  EXPECT_EQ(c.hitPoint, 40);
  c.AddHitPoint(1000);
  EXPECT_EQ(c.hitPoint, 100);
  // A negative loss heals and a negative gain hurts, and both stay between 0 and the maximum.
  c.DeleteHitPoint(-50);
  EXPECT_EQ(c.hitPoint, 100);
  c.AddHitPoint(-250);
  EXPECT_EQ(c.hitPoint, 0);
  c.AddHitPoint(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(c.hitPoint, 100);
  // 100 + 2,147,483,648 does not fit in 32 bits, so the sum has to be formed in a wider type
  // before it is clamped.
  c.DeleteHitPoint(std::numeric_limits<int32_t>::min());
  EXPECT_EQ(c.hitPoint, 100);
}

TEST_F(CharactorTest, HeatUpStepsByRatioAndRoundsHalfToEven) {
  Charactor c = WithStats(400, 20, 40, 30, 10, 60, 8);
  c.hissatsuAttackPoint = 150;
  // Each call multiplies or divides the stored integers by new rate / old rate and rounds again.
  // Maximum hit points go 400, 200, 133, 100 (from 99.75), and dodge goes 8, 4, 3, 2. Attack,
  // speed and hit rate rise instead, and hit rate is not capped at 99. The special attack and its
  // rate stay as they are.
  for (float rate : {1.0f, 2.0f, 3.0f, 4.0f}) c.HeatUp(rate);
  EXPECT_EQ(c.maxHitPoint, 100);
  EXPECT_EQ(c.hitPoint, 100);
  EXPECT_EQ(c.diffencePoint, 10);
  EXPECT_EQ(c.dodgeRate, 2);
  EXPECT_EQ(c.attackPoint, 80);
  EXPECT_EQ(c.maxSpeedPoint, 120);
  EXPECT_EQ(c.speedPoint, 120);
  EXPECT_EQ(c.hitRate, 240);
  EXPECT_EQ(c.hissatsuAttackPoint, 150);
  EXPECT_EQ(c.hissatsuHatsudoRate, 10);
  c.HeatUp(4.0f);  // the same rate again changes nothing
  EXPECT_EQ(c.maxHitPoint, 100);
  EXPECT_EQ(c.attackPoint, 80);
  // Going back uses the ratio 1 / 4, so hit points return as 100 × 4 = 400. No original values are
  // needed for this, and rounding on the way up can in general leave a difference.
  c.HeatUp(1.0f);
  EXPECT_EQ(c.maxHitPoint, 400);
  EXPECT_EQ(c.attackPoint, 20);
  EXPECT_EQ(c.NowHeatUpRate(), 1.0f);

  Charactor halves = WithStats(5, 0, 7, 0, 0, 0, 9);
  halves.HeatUp(2.0f);
  EXPECT_EQ(halves.maxHitPoint, 2);    // 2.5
  EXPECT_EQ(halves.diffencePoint, 4);  // 3.5
  EXPECT_EQ(halves.dodgeRate, 4);      // 4.5
}

TEST_F(CharactorTest, HeatUpToInfinityStoresSmallestInteger) {
  Charactor c = WithStats(400, 20, 40, 30, 10, 60, 8);
  c.HeatUp(std::numeric_limits<float>::infinity());
  // Values that rise become infinite and are stored as the smallest int32, while values that fall
  // are divided by infinity and become 0.
  EXPECT_EQ(c.attackPoint, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(c.maxSpeedPoint, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(c.maxHitPoint, 0);
}

TEST_F(CharactorTest, CompatibilityTable) {
  const Z order[] = {Z::Invalid, Z::Red, Z::Green, Z::Blue, Z::White, Z::Black};
  // Rows: own element; columns: opponent, in the order above.
  const C table[6][6] = {
      {C::Invalid, C::Invalid, C::Invalid, C::Invalid, C::Invalid, C::Invalid},
      {C::Invalid, C::Invalid, C::Strong, C::Weak, C::Invalid, C::Invalid},
      {C::Invalid, C::Weak, C::Invalid, C::Strong, C::Invalid, C::Invalid},
      {C::Invalid, C::Strong, C::Weak, C::Invalid, C::Invalid, C::Invalid},
      {C::Invalid, C::Invalid, C::Invalid, C::Invalid, C::Invalid, C::StrongAndWeak},
      {C::Invalid, C::Invalid, C::Invalid, C::Invalid, C::StrongAndWeak, C::Invalid},
  };
  for (int own = 0; own < 6; ++own)
    for (int opp = 0; opp < 6; ++opp)
      EXPECT_EQ(Charactor::CompatibilityBetween(order[own], order[opp]), table[own][opp])
          << ToString(order[own]) << " vs " << ToString(order[opp]);
}

TEST_F(CharactorTest, CompatibilityWithUninitialisedOpponentIsInvalid) {
  CharactorPtr red = FromPicture(testing::Filled(4, 4, {250, 0, 0, 255}));
  Charactor green;
  green.base64image = ApplicationUtility::ToBase64Png(testing::Filled(4, 4, {0, 250, 0, 255}));
  // Asking does not initialise the opponent. Its element is unknown until its own Init has run, so
  // the same question gives Strong only afterwards.
  EXPECT_EQ(red->GetCompatibility(green), C::Invalid);
  ASSERT_TRUE(green.Init().ok());
  EXPECT_EQ(red->GetCompatibility(green), C::Strong);
  EXPECT_EQ(green.GetCompatibility(*red), C::Weak);
}

TEST_F(CharactorTest, HissatsuZokuseiFromHue) {
  // Red covers both ends of the hue circle: from 0 to just below 0.167 and again from 0.83 up to
  // 1. Green lies between 0.167 and 0.5 and Blue follows. The hue −0.1 is below the range of Red
  // and counts as Green.
  const std::vector<std::pair<float, Z>> cases = {
      {0.0f, Z::Red},      {0.1669f, Z::Red}, {0.167f, Z::Green}, {-0.1f, Z::Green},
      {0.4999f, Z::Green}, {0.5f, Z::Blue},   {0.83f, Z::Blue},  // 0.83f is just below 0.83 in double precision
      {0.8301f, Z::Red},   {1.0f, Z::Red},
  };
  for (auto [hue, zokusei] : cases) {
    Charactor c;
    c.hissatsuwazaColor = hue;
    EXPECT_EQ(c.GetHissatsuZokusei(), zokusei) << hue;
  }
}

TEST_F(CharactorTest, CopyStartsFreshWithItsOwnPictures) {
  CharactorPtr original = FromPicture(Doodle());
  original->DeleteHitPoint(200);
  original->HeatUp(2.0f);
  original->GetShiki = [] { return 1.5f; };
  Charactor copy(*original);
  // The copy takes over the heated maxima but starts at full hit points and with rate 1. A later
  // HeatUp of the copy therefore scales from the heated values.
  EXPECT_EQ(copy.hitPoint, copy.maxHitPoint);
  EXPECT_EQ(copy.maxHitPoint, original->maxHitPoint);
  EXPECT_EQ(copy.NowHeatUpRate(), 1.0f);
  EXPECT_EQ(copy.GetShiki(), 1.5f);
  EXPECT_TRUE(copy.IsInited());
  // The pointers differ while the pixels are equal: the copy has its own texture and does not
  // share the original's.
  EXPECT_NE(copy.OmoteTexture(), original->OmoteTexture());
  EXPECT_EQ(*copy.OmoteTexture(), *original->OmoteTexture());
  EXPECT_EQ(copy.MyZokusei(), original->MyZokusei());
  EXPECT_EQ(copy.ToJson().size(), original->ToJson().size());
}

TEST_F(CharactorTest, MainConstructorFillsMaxAndCurrent) {
  // Hit points and speed are passed once each, and the constructor sets both the maximum and the
  // current value from that argument.
  Charactor c("id", "", "n", 5, 321, 1, 2, 3, 45, 6, 7, 8, std::nullopt);
  EXPECT_EQ(c.maxHitPoint, 321);
  EXPECT_EQ(c.hitPoint, 321);
  EXPECT_EQ(c.maxSpeedPoint, 45);
  EXPECT_EQ(c.speedPoint, 45);
  EXPECT_EQ(c.hissatsuwazaColor, 0.0f);
  EXPECT_FALSE(c.hissatsuwazaName.has_value());
  EXPECT_FALSE(c.IsInited());  // an empty picture text does not decode
}

}  // namespace
}  // namespace doodle::core
