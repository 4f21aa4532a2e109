/*
 * Checks that new GUIDs pass the program's own shape test, and that this test takes only the
 * lowercase 8-4-4-4-12 form.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

namespace doodle::platform {
namespace {

TEST(GuidTest, NewGuidsAreWellFormedAndDistinct) {
  const std::string a = NewGuid(), b = NewGuid();
  EXPECT_TRUE(IsGuid(a)) << a;
  EXPECT_NE(a, b);
}

TEST(GuidTest, IsGuidRefusesPathsAndOtherShapes) {
  EXPECT_TRUE(IsGuid("0f8fad5b-d9cb-469f-a165-70867728950e"));
  // The path is 36 characters long, exactly like a GUID, so checking the length alone would let it
  // through.
  for (const char* bad : {"", "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950",
                          "0f8fad5bxd9cb-469f-a165-70867728950e", "../../../etc/passwd-0000-0000-000000",
                          "0f8fad5b-d9cb-469f-a165-70867728950e/"}) {
    EXPECT_FALSE(IsGuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace doodle::platform
