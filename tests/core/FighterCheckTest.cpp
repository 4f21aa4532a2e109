/*
 * Tests the check a character record passes before it may fight. A good record comes out changed:
 * current values filled from their maxima and the picture turned into a texture. A bad one gives a
 * failed Status whose message names the cause or the record.
 */
#include "core/FighterCheck.h"

#include <gtest/gtest.h>

#include "core/ApplicationUtility.h"
#include "engine/Picture.h"

namespace doodle::core {

namespace {

Charactor Record(int32_t maxHitPoint, std::string base64image) {
  Charactor c;
  c.id = "online-1";
  c.base64image = std::move(base64image);
  c.maxHitPoint = maxHitPoint;
  // Set below the maximum so that the accepting test can see hitPoint raised from 3 to 300;
  // speedPoint stays unset for the same reason.
  c.hitPoint = 3;
  c.maxSpeedPoint = 40;
  return c;
}

std::string GoodPicture() { return ApplicationUtility::ToBase64Png(engine::Picture(50, 50, {200, 40, 40, 255})); }

TEST(FighterCheck, AcceptsAFightableRecordWithFullHitPoints) {
  Charactor c = Record(300, GoodPicture());
  ASSERT_TRUE(FighterCheck::Check(c));
  EXPECT_EQ(c.hitPoint, 300);
  EXPECT_EQ(c.speedPoint, 40);
  EXPECT_TRUE(c.IsInited());
}

TEST(FighterCheck, RefusesRecordsWithoutHitPointsOrAPicture) {
  for (int32_t hp : {0, -1, INT32_MIN}) {
    Charactor c = Record(hp, GoodPicture());
    const Status s = FighterCheck::Check(c);
    ASSERT_FALSE(s);
    // The message must carry the refused number itself, such as "maxHitPoint -1".
    EXPECT_NE(s.message().find("maxHitPoint " + std::to_string(hp)), std::string::npos) << s.message();
  }
  for (const std::string& picture : {std::string(), std::string("not base64!"), std::string("iVBORw0KGgo=")}) {
    Charactor c = Record(300, picture);
    const Status s = FighterCheck::Check(c);
    ASSERT_FALSE(s) << "picture \"" << picture << "\"";
    EXPECT_NE(s.message().find("online-1"), std::string::npos) << s.message();
  }
}

}  // namespace
}  // namespace doodle::core
