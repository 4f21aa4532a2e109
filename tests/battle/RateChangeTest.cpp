/*
 * Checks the rating arithmetic against a table of duels, then the exact wording of the battle
 * announcements in Japanese and English. Both are plain calls with no scene or stored state, so
 * the tests can run in any order.
 */
#include "battle/rules/RateChange.h"

#include <gtest/gtest.h>

#include "battle/rules/BattleTexts.h"

namespace doodle::battle {
namespace {

TEST(RateChange, WinnerGainsWhatTheLoserLoses) {
  // Index 0 in both arrays belongs to rate01 and index 1 to rate02, and winner uses the same
  // numbering.
  struct Case {
    int32_t rate01, rate02;
    int winner;
    bool online;
    std::array<int32_t, 2> changes, newRates;
  };
  // The offline gains fit 100 × loser's rate / winner's rate: 1000 beating 2000 gives 200, and
  // 5000 beating 10 gives 0.2, raised to 1. The online factor comes after the cap, which is how
  // 1000 becomes 1500. The change is reported in full even where the floor cuts the new rate: 600
  // - 1000 ends at 1, yet the change stays -1000.
  const Case cases[] = {
      {1500, 1500, 0, false, {100, -100}, {1600, 1400}},
      {1500, 1500, 1, false, {-100, 100}, {1400, 1600}},
      {1000, 2000, 0, false, {200, -200}, {1200, 1800}},
      {2000, 1000, 1, false, {-200, 200}, {1800, 1200}},
      // Online, the player's own win counts 1.5 times; its loss does not.
      {1500, 1500, 0, true, {150, -150}, {1650, 1350}},
      {1500, 1500, 1, true, {-100, 100}, {1400, 1600}},
      {100, 100000, 0, true, {1500, -1500}, {1600, 98500}},
      // Capped at 1000, at least 1, and no rate goes below 1.
      {100, 100000, 0, false, {1000, -1000}, {1100, 99000}},
      {5000, 10, 0, false, {1, -1}, {5001, 9}},
      {1, 100, 1, false, {-1, 1}, {1, 101}},
      {3, 1500, 0, false, {1000, -1000}, {1003, 500}},
      {600, 3, 1, false, {-1000, 1000}, {1, 1003}},
  };
  for (const Case& c : cases) {
    const RateChange r = RateChange::Compute(c.rate01, c.rate02, c.winner, c.online, false);
    EXPECT_TRUE(r.rated);
    EXPECT_EQ(r.changes, c.changes) << c.rate01 << " vs " << c.rate02 << " winner " << c.winner;
    EXPECT_EQ(r.newRates, c.newRates) << c.rate01 << " vs " << c.rate02;
  }
}

TEST(RateChange, NoChangeForOneCharacterOnBothSides) {
  // The last argument marks the same character on both sides. The rates must come back as they
  // went in, not as zero, because callers can still read newRates when rated is false.
  const RateChange r = RateChange::Compute(1500, 1500, 0, true, true);
  EXPECT_FALSE(r.rated);
  EXPECT_EQ(r.changes, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(r.newRates, (std::array<int32_t, 2>{1500, 1500}));
}

TEST(BattleTexts, AreTheGamesOwnInBothLanguages) {
  using core::LANGUAGE;
  const LANGUAGE ja = LANGUAGE::JAPANESE;
  const LANGUAGE en = LANGUAGE::ENGLISH;
  // Texts are compared exactly, including spaces and the width of the exclamation mark: this one
  // ends in a full-width mark, the Japanese naguriai text in an ASCII one.
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::yokeai, ja), "すごい スピード だ！");
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::yokeai, en), "Awsome speed!");
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::naguriai, ja), "はげしい なぐりあい だ!");
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::naguriai, en), "It's a fierce fight!");
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::maai, ja), "まあい を はかっているぞ！");
  // A language that is neither Japanese nor English gets the English text.
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::maai, LANGUAGE::Invalid), "measuring the distance!");
  // The wait animation has no announcement, which is reported as an empty string.
  EXPECT_EQ(BattleTexts::LeadIn(CharasAnimation::wait, ja), "");
  EXPECT_EQ(BattleTexts::Hissatsu("ねこ", "ビーム", ja), "ねこの ビーム だーーーーっ！！！");
  EXPECT_EQ(BattleTexts::Hissatsu("Cat", "Beam", en), "Cat's Beam Ohhhhh!");
  EXPECT_EQ(BattleTexts::Rush("ねこ", ja), "ねこの れんげきぃ！");
  EXPECT_EQ(BattleTexts::Rush("Cat", en), "Cat's Rush！");
  EXPECT_EQ(BattleTexts::Attack("ねこ", ja), "ねこ の こうげき！");
  EXPECT_EQ(BattleTexts::Attack("Cat", en), "Cat 's Attack！");
  EXPECT_EQ(BattleTexts::Victory("ねこ", BattleTexts::VictoryWord::Overwhelming, ja), "ねこ の あっしょう！");
  EXPECT_EQ(BattleTexts::Victory("Cat", BattleTexts::VictoryWord::Overwhelming, en), "Cat 's Overwhelming victory !");
  EXPECT_EQ(BattleTexts::Victory("ねこ", BattleTexts::VictoryWord::Victory, ja), "ねこ の しょうり！");
  EXPECT_EQ(BattleTexts::Victory("Cat", BattleTexts::VictoryWord::Victory, en), "Cat 's Victory!");
  EXPECT_EQ(BattleTexts::Word(BattleTexts::VictoryWord::Judgment, ja), "はんていがち！");
  EXPECT_EQ(BattleTexts::RateText(1500, 100), "1500 + 100");
  // The sign becomes the separator and the amount is printed without it, so -150 does not read
  // "1500 + -150".
  EXPECT_EQ(BattleTexts::RateText(1500, -150), "1500 - 150");
  EXPECT_EQ(BattleTexts::RemainRoundText(0), "0");
  // Zero is a real count and is printed; -1 has no number to show and becomes question marks.
  EXPECT_EQ(BattleTexts::RemainRoundText(-1), "??");
}

}  // namespace
}  // namespace doodle::battle
