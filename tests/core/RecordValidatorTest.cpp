/*
 * Tests the validator that decides whether a character record is acceptable: id, picture,
 * statistics, hue and names. Most tests start from Valid, change one thing and expect either
 * success or a message that names the field at fault. The tables use a null refused text for
 * records that must pass. Samples, generated characters and the generator's syllables are run
 * through the same check, so tightening a rule beyond what the game itself produces fails here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fixtures.h"
#include "core/ApplicationUtility.h"
#include "core/CharactorGenerator.h"
#include "core/Const.h"
#include "core/RecordValidator.h"

namespace doodle::core {
namespace {

using ::testing::HasSubstr;

// The baseline must pass as it stands, since the other tests blame any refusal on the single field
// they change. Its name starts with a backspace on purpose, as generated names can.
Charactor Valid() {
  Charactor c;
  c.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  c.base64image = ApplicationUtility::ToBase64Png(testing::Doodle());
  c.name = "\bゐあ";
  c.maxHitPoint = c.hitPoint = 500;
  c.attackPoint = 50;
  c.hissatsuAttackPoint = 200;
  c.diffencePoint = 40;
  c.maxSpeedPoint = c.speedPoint = 60;
  c.hissatsuHatsudoRate = 10;
  c.hitRate = 70;
  c.dodgeRate = 20;
  c.hissatsuwazaColor = 0.25f;
  c.hissatsuwazaName = "beam";
  return c;
}

TEST(RecordValidatorTest, SamplesAndGeneratedCharactersPass) {
  for (const auto& sample : Const::GetSampleCharas()) {
    Status s = RecordValidator::Check(*sample);
    EXPECT_TRUE(s.ok()) << sample->name << ": " << s.message();
  }
  engine::TestClock clock;
  // Both languages are combined with a normal drawing and an entirely blank canvas, so a blank
  // picture must also give a valid character.
  for (LANGUAGE language : {LANGUAGE::JAPANESE, LANGUAGE::ENGLISH})
    for (const engine::Picture& picture : {testing::Doodle(), engine::Picture(50, 50)}) {
      auto c = CharactorGenerator::Generate(picture, language, clock);
      ASSERT_TRUE(c.ok()) << c.message();
      Status s = RecordValidator::Check(**c);
      EXPECT_TRUE(s.ok()) << s.message();
    }
  EXPECT_TRUE(RecordValidator::Check(Valid()).ok());
}

// Each statistic just inside and just outside the range generation draws from.
TEST(RecordValidatorTest, StatisticsHeldToTheGeneratedRanges) {
  struct Case {
    const char* field;
    // A pointer to member lets one loop set a different field for each row.
    int32_t Charactor::*member;
    int32_t lowest, highest;
  };
  const Case cases[] = {
      {"maxHitPoint", &Charactor::maxHitPoint, 100, 999},
      {"attackPoint", &Charactor::attackPoint, 10, 100},
      {"hissatsuAttackPoint", &Charactor::hissatsuAttackPoint, 100, 300},
      {"diffencePoint", &Charactor::diffencePoint, 10, 100},
      {"maxSpeedPoint", &Charactor::maxSpeedPoint, 10, 100},
      {"hissatsuHatsudoRate", &Charactor::hissatsuHatsudoRate, 5, 30},
      {"hitRate", &Charactor::hitRate, 50, 99},
      {"dodgeRate", &Charactor::dodgeRate, 1, 50},
  };
  for (const Case& k : cases) {
    // Builds a fresh valid record for each value, so no change carries over to the next one.
    auto with = [&](int32_t value) {
      Charactor c = Valid();
      c.*k.member = value;
      // The current values follow their maxima so that only the field under test is off.
      c.hitPoint = std::clamp(c.hitPoint, 0, std::max(c.maxHitPoint, 0));
      // std::clamp needs a lower bound no greater than the upper one. For a maximum of -1000 the
      // inner max gives 0, so the current value becomes 0 instead of the call being undefined.
      c.speedPoint = std::clamp(c.speedPoint, 0, std::max(c.maxSpeedPoint, 0));
      return RecordValidator::Check(c);
    };
    EXPECT_TRUE(with(k.lowest).ok()) << k.field << " " << k.lowest;
    EXPECT_TRUE(with(k.highest).ok()) << k.field << " " << k.highest;
    // For hitRate, 50 to 99, this tries 49, 100, the largest int32 and -1000.
    for (int32_t bad : {k.lowest - 1, k.highest + 1, std::numeric_limits<int32_t>::max(), -1000}) {
      Status s = with(bad);
      ASSERT_FALSE(s.ok()) << k.field << " " << bad;
      EXPECT_THAT(s.message(), HasSubstr(std::string(k.field) + " is " + std::to_string(bad))) << s.message();
    }
  }
}

TEST(RecordValidatorTest, CurrentValuesNotAboveTheirMaxima) {
  struct Case {
    int32_t hitPoint, speedPoint;
    const char* refused;  // null: accepted
  };
  // The maxima from Valid are 500 and 60. Zero is allowed for both current values, while one above
  // the maximum or one below zero is refused.
  const Case cases[] = {
      {500, 60, nullptr},
      {0, 0, nullptr},
      {501, 60, "hitPoint is 501"},
      {-1, 60, "hitPoint is -1"},
      {500, 61, "speedPoint is 61"},
      {500, -1, "speedPoint is -1"},
  };
  for (const Case& k : cases) {
    Charactor c = Valid();
    c.hitPoint = k.hitPoint;
    c.speedPoint = k.speedPoint;
    Status s = RecordValidator::Check(c);
    if (!k.refused) {
      EXPECT_TRUE(s.ok()) << s.message();
      continue;
    }
    ASSERT_FALSE(s.ok()) << k.refused;
    EXPECT_THAT(s.message(), HasSubstr(k.refused));
  }
}

TEST(RecordValidatorTest, HueMustBeFinite) {
  // Finiteness is the whole rule: -0.5 passes although it lies outside 0 to 1.
  for (float hue : {0.0f, 1.0f, -0.5f}) {
    Charactor c = Valid();
    c.hissatsuwazaColor = hue;
    EXPECT_TRUE(RecordValidator::Check(c).ok()) << hue;
  }
  for (float hue : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    Charactor c = Valid();
    c.hissatsuwazaColor = hue;
    Status s = RecordValidator::Check(c);
    ASSERT_FALSE(s.ok()) << hue;
    // The match stops before the number, so it does not depend on how NaN or infinity is printed.
    EXPECT_THAT(s.message(), HasSubstr("hissatsuwazaColor is"));
  }
}

TEST(RecordValidatorTest, NamesAreCleanBoundedUtf8) {
  std::string longest;
  // This character takes three bytes in UTF-8, so a full-length name passes only if the limit
  // counts code points and not bytes.
  for (int i = 0; i < RecordValidator::kMaxNameCodePoints; ++i) longest += "ゑ";
  struct Case {
    std::string name;
    std::optional<std::string> hissatsuwazaName;
    const char* refused;
  };
  // Both names may be empty and the second may be absent. A backspace is accepted in name but
  // refused in hissatsuwazaName. "a\xC3" ends in the middle of a two-byte sequence, and \xC2\x85
  // is well-formed UTF-8 for the control character U+0085, so it must fail as a control character
  // and not as bad encoding.
  const Case cases[] = {
      {longest, longest, nullptr},
      {"", std::nullopt, nullptr},
      {"👄OTOKO男", "", nullptr},
      {"\bゐ\byou", "beam", nullptr},  // the backspace syllable of the name tables
      {longest + "a", "beam", "name has 33 characters"},
      {"a", longest + "ゑ", "hissatsuwazaName has 33 characters"},
      {"a\xC3", "beam", "name is not valid UTF-8"},
      {"\xC0\xAF", "beam", "name is not valid UTF-8"},               // overlong "/"
      {"a", "\xED\xA0\x80", "hissatsuwazaName is not valid UTF-8"},  // a surrogate
      {"a\x01z", "beam", "control character U+0001"},
      {"a\nz", "beam", "control character U+000A"},
      {"a\x7F", "beam", "control character U+007F"},
      {"a\xC2\x85", "beam", "control character U+0085"},
      {"a", "be\bam", "hissatsuwazaName \"be\bam\" holds the control character U+0008"},
  };
  for (const Case& k : cases) {
    Charactor c = Valid();
    c.name = k.name;
    c.hissatsuwazaName = k.hissatsuwazaName;
    Status s = RecordValidator::Check(c);
    if (!k.refused) {
      EXPECT_TRUE(s.ok()) << k.name << ": " << s.message();
      continue;
    }
    ASSERT_FALSE(s.ok()) << k.refused;
    EXPECT_THAT(s.message(), HasSubstr(k.refused));
  }
  for (LANGUAGE language : {LANGUAGE::JAPANESE, LANGUAGE::ENGLISH})
    for (auto table : {CharactorGenerator::FirstSyllables(language), CharactorGenerator::LaterSyllables(language)})
      for (std::string_view syllable : table) {
        Charactor c = Valid();
        // Doubling puts each syllable at the start and also after other text, so a rule that
        // allowed a backspace only in first place would fail here.
        c.name = std::string(syllable) + std::string(syllable);
        EXPECT_TRUE(RecordValidator::Check(c).ok()) << syllable;
      }
}

TEST(RecordValidatorTest, IdAndPictureChecked) {
  struct Case {
    std::string id, base64image;
    const char* refused;
  };
  // The width limit is inclusive: 256 pixels pass and 257 do not. The id must have the form of a
  // GUID, and a picture that cannot be decoded is reported under its field name.
  const Case cases[] = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", ApplicationUtility::ToBase64Png(engine::Picture(256, 1)), nullptr},
      {"not-a-guid", Valid().base64image, "id \"not-a-guid\" is not a GUID"},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", "%%%", "base64image"},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", ApplicationUtility::ToBase64Png(engine::Picture(257, 1)),
       "larger than 256"},
  };
  for (const Case& k : cases) {
    Charactor c = Valid();
    c.id = k.id;
    c.base64image = k.base64image;
    Status s = RecordValidator::Check(c);
    if (!k.refused) {
      EXPECT_TRUE(s.ok()) << s.message();
      continue;
    }
    ASSERT_FALSE(s.ok()) << k.refused;
    EXPECT_THAT(s.message(), HasSubstr(k.refused));
  }
}

TEST(RecordValidatorTest, ReadParsesAndChecks) {
  Charactor c = Valid();
  auto back = RecordValidator::Read(c.ToJson());
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ((*back)->name, c.name);
  // Read parses and checks but does not initialise; the caller still has to do that before using
  // the texture.
  EXPECT_FALSE((*back)->IsInited());

  // hitPoint stays at 500 and so also exceeds this maximum, yet the exact message below names
  // maxHitPoint alone.
  c.maxHitPoint = -1000;
  auto bad = RecordValidator::Read(c.ToJson());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(),
            "character 0f8fad5b-d9cb-469f-a165-70867728950e: maxHitPoint is -1000, a character has 100 to 999");
  // Broken JSON and an id of the wrong type come back as failed results, not as exceptions.
  EXPECT_FALSE(RecordValidator::Read("{").ok());
  EXPECT_FALSE(RecordValidator::Read(R"({"id":3})").ok());
}

}  // namespace
}  // namespace doodle::core
