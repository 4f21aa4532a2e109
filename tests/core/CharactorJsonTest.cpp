/*
 * Checks that a character record survives being written as JSON and read back through three
 * readers. FromJson on a text is the reference, FromJson on a document parsed in place must agree
 * with it, and FromWrittenJson is a quick reader that may decline a text but must never read one
 * differently. Most comparisons go through ToJson, whose fixed member order and number format turn
 * equality of records into equality of strings. The texts are made by editing one valid record, so
 * each case differs from it in one known spot.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Fixtures.h"
#include "core/Charactor.h"
#include "platform/Json.h"

namespace doodle::core {
namespace {

using ::testing::HasSubstr;

// All sixteen members stand in the order ToJson writes them. In this raw string \b is a JSON
// escape of two characters, which reads as one backspace. Current hit points and speed are below
// their maxima, so a reader that refilled them would be noticed.
constexpr const char* kRecord =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","base64image":"","name":"\bゐあ","birthDay":638000000000000000,)"
    R"("maxHitPoint":500,"hitPoint":480,"attackPoint":50,"hissatsuAttackPoint":200,"diffencePoint":40,)"
    R"("maxSpeedPoint":60,"speedPoint":55,"hissatsuHatsudoRate":10,"hitRate":70,"dodgeRate":20,)"
    R"("hissatsuwazaColor":0.25,"hissatsuwazaName":"beam"})";

TEST(CharactorJsonTest, RoundTripKeepsFieldsAndOrderByteForByte) {
  auto c = Charactor::FromJson(kRecord);
  ASSERT_TRUE(c.ok()) << c.message();
  EXPECT_EQ((*c)->name, "\bゐあ");
  EXPECT_EQ((*c)->hitPoint, 480);  // a record read back is not initialised: current values stay
  EXPECT_FALSE((*c)->IsInited());
  EXPECT_EQ((*c)->hissatsuwazaName, "beam");
  EXPECT_EQ((*c)->ToJson(), kRecord);
}

// A record parsed in place hands its own text over as the picture: the same record as a copying
// read, also when escapes moved the picture inside the text or the members come in another order.
TEST(CharactorJsonTest, ARecordParsedInPlaceReadsTheSameAsACopyingRead) {
  const std::string record = kRecord;
  auto withPicture = [&](const std::string& picture) {
    std::string text = record;
    // The searched text is exactly 16 characters long, from the opening quote of the name to the
    // closing quote of the empty value.
    text.replace(text.find(R"("base64image":"")"), 16, R"("base64image":")" + picture + "\"");
    return text;
  };
  // Puts a name and a picture in front of the whole record, whose own opening brace is dropped.
  // Both names now occur twice and the first ones count. The escape \/ reads as a single slash, so
  // the decoded picture is one byte shorter than its text.
  const std::string moved = R"({"name":"x","base64image":"QUJD\/RA==",)" + record.substr(1);
  for (const std::string& text : {withPicture("iVBORw0KGgoAAAANSUhEUgAAADIAAAAy"), withPicture(R"(QUJD\/RA==)"),
                                  withPicture(""), moved, std::string(R"({"id":"x","base64image":7})")}) {
    SCOPED_TRACE(text);
    auto copied = Charactor::FromJson(text);
    // The in-place read works on this string twice, for the parse and then as the text to take the
    // picture from, so it has to be the same string object and must not be changed in between.
    std::string inPlace = text;
    auto doc = platform::JsonDocument::ParseInPlace(inPlace);
    ASSERT_TRUE(doc.ok());
    auto taken = Charactor::FromJson(doc->Root(), inPlace);
    ASSERT_EQ(taken.ok(), copied.ok());
    // The last text has a number as its picture. Both readers must refuse it with the same words,
    // and there is no record left to compare.
    if (!copied.ok()) {
      EXPECT_EQ(taken.message(), copied.message());
      continue;
    }
    EXPECT_EQ((*taken)->ToJson(), (*copied)->ToJson());
  }
}

TEST(CharactorJsonTest, SpecialMoveNameNoneIsNullAndDiffersFromEmpty) {
  Charactor none;
  Charactor empty;
  empty.hissatsuwazaName = "";
  // The closing brace in the expected text also shows that the special move name is the last
  // member.
  EXPECT_THAT(none.ToJson(), HasSubstr(R"("hissatsuwazaName":null})"));
  EXPECT_THAT(empty.ToJson(), HasSubstr(R"("hissatsuwazaName":""})"));
  auto backNone = Charactor::FromJson(none.ToJson());
  auto backEmpty = Charactor::FromJson(empty.ToJson());
  ASSERT_TRUE(backNone.ok() && backEmpty.ok());
  EXPECT_FALSE((*backNone)->hissatsuwazaName.has_value());
  EXPECT_EQ((*backEmpty)->hissatsuwazaName, "");

  // Erasing from the comma to the end takes the closing brace away as well, so it is added again.
  // This member may be missing and then reads as no name, whereas a missing attackPoint is an
  // error in the test of bad records.
  std::string absent = kRecord;
  absent.erase(absent.find(R"(,"hissatsuwazaName")"));
  absent += "}";
  auto backAbsent = Charactor::FromJson(absent);
  ASSERT_TRUE(backAbsent.ok()) << backAbsent.message();
  EXPECT_FALSE((*backAbsent)->hissatsuwazaName.has_value());
}

// Records are read trying the written order first; any other order, or a repeated name, reads as a
// plain look-up by name does (the first member of a name counts).
TEST(CharactorJsonTest, MembersOutOfOrderOrRepeatedReadAsByName) {
  auto expected = Charactor::FromJson(kRecord);
  ASSERT_TRUE(expected.ok());
  auto doc = platform::JsonDocument::Parse(kRecord);
  ASSERT_TRUE(doc.ok());
  const platform::JsonValue root = doc->Root();
  // Builds a record text from the parsed members in the given order of indices. Names go through
  // JsonWriter so that they are quoted properly. The root refers to doc, which therefore has to
  // outlive this function's calls.
  auto reordered = [&](std::vector<size_t> order) {
    std::string text = "{";
    for (size_t i : order)
      text += (text.size() > 1 ? "," : "") + platform::JsonWriter().String(root.MemberName(i)).Take() + ":" +
              root.MemberValue(i).Serialize();
    return text + "}";
  };
  std::vector<size_t> reversed;
  // The index is unsigned, so the test comes before the decrement: the loop visits 15 down to 0
  // and stops without wrapping.
  for (size_t i = root.Size(); i-- > 0;) reversed.push_back(i);
  // Swaps members 4 and 5, maxHitPoint and hitPoint. Both are integers, so a reader that went by
  // position alone would exchange 500 and 480 without any error.
  std::vector<size_t> swapped = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const std::string& text : {reordered(reversed), reordered(swapped)}) {
    auto c = Charactor::FromJson(text);
    ASSERT_TRUE(c.ok()) << text << ": " << c.message();
    EXPECT_EQ((*c)->ToJson(), kRecord);
  }

  // kRecord + 1 skips the opening brace. The record's own hitPoint of 480 follows later in the
  // text and must lose to the 1 in front.
  const std::string repeated = std::string(R"({"hitPoint":1,)") + (kRecord + 1);
  auto c = Charactor::FromJson(repeated);
  ASSERT_TRUE(c.ok()) << c.message();
  EXPECT_EQ((*c)->hitPoint, 1);
  EXPECT_EQ((*c)->id, (*expected)->id);
}

TEST(CharactorJsonTest, BadRecordsNameTheField) {
  auto replace = [](std::string from, std::string to) {
    std::string text = kRecord;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each pair is a broken text and a word the message must contain. A missing member, a wrong
  // type, an integer beyond 32 bits, a fraction for a whole number and a value too large for a
  // float name the field. Texts that are no object or end too early name the record as a whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {replace(R"("attackPoint":50,)", ""), "attackPoint"},
      {replace(R"("attackPoint":50)", R"("attackPoint":"50")"), "attackPoint"},
      {replace(R"("hitRate":70)", R"("hitRate":7000000000)"), "hitRate"},
      {replace(R"("name":"\bゐあ")", R"("name":5)"), "name"},
      {replace(R"("birthDay":638000000000000000)", R"("birthDay":1.5)"), "birthDay"},
      {replace(R"("hissatsuwazaColor":0.25)", R"("hissatsuwazaColor":1e300)"), "hissatsuwazaColor"},
      {replace(R"("hissatsuwazaName":"beam")", R"("hissatsuwazaName":[])"), "hissatsuwazaName"},
      {"[1,2]", "object"},
      {"{\"id\":", "character record"},
      {"", "character record"},
  };
  for (const auto& [text, field] : cases) {
    auto c = Charactor::FromJson(text);
    ASSERT_FALSE(c.ok()) << text;
    EXPECT_THAT(c.message(), HasSubstr(field)) << text;
  }
}

// Rows the game wrote itself are read without a parse tree. Whatever that reader takes must read
// exactly as FromJson reads it; anything it might read differently it leaves to FromJson.
TEST(CharactorJsonTest, TheWrittenShapeReadsAsFromJsonAndAnyOtherIsLeftToIt) {
  std::string written = kRecord;
  // Takes out the two characters of the escape, because the quick reader declines any escape. The
  // unchanged record is listed below as such a case.
  written.replace(written.find(R"(\b)"), 2, "");
  auto replace = [&](std::string from, std::string to) {
    std::string text = written;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The flag says whether the quick reader must take the text. Limits are tried from both sides:
  // 2147483647 is taken and 2147483648 is not. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold exactly. The name with a zero byte passes its length of 12, since the literal would
  // otherwise end at that byte.
  const std::vector<std::pair<std::string, bool>> cases = {
      {written, true},
      {replace(R"("beam")", "null"), true},
      {replace(R"("name":"ゐあ")", R"("name":"")"), true},
      {replace(R"("hitPoint":480)", R"("hitPoint":-2147483648)"), true},
      {replace(R"("hitRate":70)", R"("hitRate":2147483647)"), true},
      {replace(R"("birthDay":638000000000000000)", R"("birthDay":-9223372036854775808)"), true},
      {replace("0.25", "1e-05"), true},
      {replace("0.25", "-0.5"), true},
      {replace("0.25", "1E2"), true},
      {replace("0.25", "0"), true},
      {replace("0.25", "0.30000001"), true},
      // Left to FromJson, which reads them or words why not.
      {kRecord, false},  // an escape
      {replace(R"("base64image":"")", R"("base64image":"QUJD\/RA==")"), false},
      {replace(R"("name":"ゐあ")", "\"name\":\"a\x1B\""), false},
      {replace(R"("name":"ゐあ")", std::string("\"name\":\"a\0b\"", 12)), false},
      {replace(R"("hitPoint":480)", R"("hitPoint": 480)"), false},
      {replace(R"({"id")", R"({"hitPoint":1,"id")"), false},
      {written + " ", false},
      {written + "x", false},
      {written.substr(0, written.size() - 1), false},
      {replace(R"("hitRate":70)", R"("hitRate":2147483648)"), false},
      {replace(R"("hitRate":70)", R"("hitRate":070)"), false},
      {replace(R"("hitRate":70)", R"("hitRate":-0)"), false},
      {replace(R"("hitRate":70)", R"("hitRate":7e1)"), false},
      {replace(R"("birthDay":638000000000000000)", R"("birthDay":1.5)"), false},
      {replace("0.25", "-0"), false},
      {replace("0.25", "3.4028235e+38"), false},
      {replace("0.25", "1e23"), false},  // past the exponents that read exactly either way
      {replace("0.25", "1e39"), false},
      {replace("0.25", "9007199254740993"), false},
      {replace("0.25", ".5"), false},
      {replace("0.25", "1."), false},
      {replace(R"("beam")", "[]"), false},
  };
  for (const auto& [text, read] : cases) {
    SCOPED_TRACE(text);
    auto fast = Charactor::FromWrittenJson(text);
    EXPECT_EQ(fast.has_value(), read);
    // An empty optional is no error. It only means that the text has to go to FromJson.
    if (!fast) continue;
    auto parsed = Charactor::FromJson(text);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    EXPECT_EQ((**fast).ToJson(), (*parsed)->ToJson());
  }

  // Pictures are scanned in blocks: a stop anywhere in one, and pictures of every length around them.
  for (size_t length = 0; length < 150; ++length) {
    SCOPED_TRACE(length);
    const std::string plain = replace(R"("base64image":"")", "\"base64image\":\"" + std::string(length, 'Q') + "\"");
    auto fast = Charactor::FromWrittenJson(plain);
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ((*fast)->base64image, std::string(length, 'Q'));
    // One stop is an escape, the other the highest control character, which JSON forbids unescaped
    // in a string. Inserted in the middle, they move through every position from 0 to 74 as the
    // length grows.
    for (const char* stop : {R"(\/)", "\x1F"}) {
      std::string picture(length, 'Q');
      picture.insert(length / 2, stop);
      EXPECT_FALSE(Charactor::FromWrittenJson(replace(R"("base64image":"")", "\"base64image\":\"" + picture + "\"")));
    }
  }

  // Every float a record can hold: read the same, and the usual colours without a parse tree.
  std::mt19937 random(7);
  Charactor c;
  c.id = "x";
  for (int i = 0; i < 20000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    // Copies random bits into the float, which reaches every exponent and sign. Infinities and NaN
    // are skipped next because JSON has no form for them. The fixed generator seed makes each run
    // the same.
    std::memcpy(&c.hissatsuwazaColor, &bits, sizeof bits);
    if (!std::isfinite(c.hissatsuwazaColor)) continue;
    // The top 24 bits fit a float exactly, and dividing by 2^24 keeps the value below 1. In these
    // odd rounds the quick reader must succeed; in the even ones it may decline.
    if (i % 2) c.hissatsuwazaColor = std::ldexp(static_cast<float>(bits >> 8), -24);  // in [0, 1)
    const std::string text = c.ToJson();
    auto fast = Charactor::FromWrittenJson(text);
    if (i % 2) {
      EXPECT_TRUE(fast.has_value()) << text;
    }
    if (!fast) continue;
    auto parsed = Charactor::FromJson(text);
    ASSERT_TRUE(parsed.ok()) << text;
    ASSERT_EQ((**fast).hissatsuwazaColor, (*parsed)->hissatsuwazaColor) << text;
    // −0.0 and 0.0 compare equal, so the sign needs its own check.
    ASSERT_EQ(std::signbit((**fast).hissatsuwazaColor), std::signbit((*parsed)->hissatsuwazaColor)) << text;
  }
}

}  // namespace
}  // namespace doodle::core
