#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "core/Charactor.h"
#include "platform/Json.h"

namespace doodle::core {
namespace {

using ::testing::HasSubstr;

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
    text.replace(text.find(R"("base64image":"")"), 16, R"("base64image":")" + picture + "\"");
    return text;
  };
  const std::string moved = R"({"name":"x","base64image":"QUJD\/RA==",)" + record.substr(1);
  for (const std::string& text : {withPicture("iVBORw0KGgoAAAANSUhEUgAAADIAAAAy"), withPicture(R"(QUJD\/RA==)"),
                                  withPicture(""), moved, std::string(R"({"id":"x","base64image":7})")}) {
    SCOPED_TRACE(text);
    auto copied = Charactor::FromJson(text);
    std::string inPlace = text;
    auto doc = platform::JsonDocument::ParseInPlace(inPlace);
    ASSERT_TRUE(doc.ok());
    auto taken = Charactor::FromJson(doc->Root(), inPlace);
    ASSERT_EQ(taken.ok(), copied.ok());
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
  EXPECT_THAT(none.ToJson(), HasSubstr(R"("hissatsuwazaName":null})"));
  EXPECT_THAT(empty.ToJson(), HasSubstr(R"("hissatsuwazaName":""})"));
  auto backNone = Charactor::FromJson(none.ToJson());
  auto backEmpty = Charactor::FromJson(empty.ToJson());
  ASSERT_TRUE(backNone.ok() && backEmpty.ok());
  EXPECT_FALSE((*backNone)->hissatsuwazaName.has_value());
  EXPECT_EQ((*backEmpty)->hissatsuwazaName, "");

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
  auto reordered = [&](std::vector<size_t> order) {
    std::string text = "{";
    for (size_t i : order)
      text += (text.size() > 1 ? "," : "") + platform::JsonWriter().String(root.MemberName(i)).Take() + ":" +
              root.MemberValue(i).Serialize();
    return text + "}";
  };
  std::vector<size_t> reversed;
  for (size_t i = root.Size(); i-- > 0;) reversed.push_back(i);
  std::vector<size_t> swapped = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const std::string& text : {reordered(reversed), reordered(swapped)}) {
    auto c = Charactor::FromJson(text);
    ASSERT_TRUE(c.ok()) << text << ": " << c.message();
    EXPECT_EQ((*c)->ToJson(), kRecord);
  }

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

}  // namespace
}  // namespace doodle::core
