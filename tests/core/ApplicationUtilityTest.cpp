/*
 * Checks the picture helpers: a Picture goes out as Base64 PNG text or as a PNG file and has to
 * come back equal, and damaged or oversized input has to come back as an error with a useful
 * message. Point-to-pixel conversion and bilinear resizing are checked as plain arithmetic.
 * Results carry either a value or a message, so a test asserts ok() before it dereferences. Tests
 * that write files each own a TempFolder, and the counter behind the folder names is the only
 * state they share.
 */
#include "core/ApplicationUtility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

#include <unistd.h>

#include "Fixtures.h"
#include "core/CharactorLookup.h"
#include "platform/Base64.h"
#include "platform/Png.h"

namespace doodle::core {
namespace {

namespace fs = std::filesystem;
using engine::Picture;
using ::testing::HasSubstr;

class TempFolder {
 public:
  // The process id keeps parallel test runs apart and the counter keeps folders within one run
  // apart. Leftovers of an earlier run that had the same process id are removed first. The folder
  // itself is not created here, so a test that writes into it directly must create it.
  TempFolder()
      : path_(fs::temp_directory_path() /
              ("doodle-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::remove_all(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ApplicationUtilityTest, Base64PngRoundTripKeepsSizeAndPointFiltering) {
  const Picture p = testing::Doodle();
  auto back = ApplicationUtility::GetTexture2DFromBase64(ApplicationUtility::ToBase64Png(p));
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(**back, p);
  EXPECT_TRUE((*back)->pointFilter);
  auto sprite = ApplicationUtility::GetSpriteFromBase64(ApplicationUtility::ToBase64Png(p));
  ASSERT_TRUE(sprite.ok());
  // At 100 pixels per unit the 50-pixel-high doodle is 50 / 100 = 0.5 units high.
  EXPECT_EQ(sprite->pixelsPerUnit, 100);
  EXPECT_FLOAT_EQ(sprite->WorldHeight(), 0.5f);
}

TEST(ApplicationUtilityTest, BadTextOrBytesGiveErrorsNotBrokenPictures) {
  auto badBase64 = ApplicationUtility::GetTexture2DFromBase64("@@@@");
  ASSERT_FALSE(badBase64.ok());
  EXPECT_THAT(badBase64.message(), HasSubstr("Base64"));

  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  auto notImage = ApplicationUtility::GetTexture2DFromBase64(platform::EncodeBase64(text));
  ASSERT_FALSE(notImage.ok());
  EXPECT_THAT(notImage.message(), HasSubstr("not a PNG"));

  auto png = platform::EncodePng(testing::Doodle());
  // The first half still begins with a valid PNG signature but has lost the closing chunk, so the
  // decoder has to notice the cut further in than the plain-text case above.
  png.resize(png.size() / 2);
  EXPECT_FALSE(ApplicationUtility::GetTexture2DFromBase64(platform::EncodeBase64(png)).ok());

  // Only the width of 300 exceeds the limit of 256. The height of 2 is well inside, so one side
  // over its limit is enough for a refusal.
  auto big = ApplicationUtility::GetTexture2DFromBase64(ApplicationUtility::ToBase64Png(Picture(300, 2)),
                                                        platform::PngLimits{256, 256});
  EXPECT_FALSE(big.ok());
}

class FakeStore : public CharactorLookup {
 public:
  // An unknown id gives a null pointer, which PictureById expects to come back as an error quoting
  // the id.
  CharactorPtr Find(std::string_view id) override {
    auto it = records.find(std::string(id));
    return it == records.end() ? nullptr : it->second;
  }
  std::map<std::string, CharactorPtr> records;
};

TEST(ApplicationUtilityTest, PictureById) {
  FakeStore store;
  store.records["abc"] = testing::FromPicture(testing::Filled(8, 8, {1, 2, 3, 255}));
  auto found = ApplicationUtility::GetTexture2DById(store, "abc");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ((*found)->width(), 8);
  auto missing = ApplicationUtility::GetSpriteById(store, "nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.message(), HasSubstr("\"nope\""));
}

TEST(ApplicationUtilityTest, SaveCreatesFolderAndReadValidatesTheFile) {
  TempFolder temp;
  const fs::path folder = temp.path() / "DrawImages";
  auto saved = ApplicationUtility::SavePngIn(folder, testing::Doodle(), "20240131T235959");
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved->filename(), "20240131T235959.png");
  // The second picture is 2 pixels wide and the first 50, so the width read back below tells which
  // of the two the file holds.
  auto again = ApplicationUtility::SavePngIn(folder, Picture(2, 2), "20240131T235959");
  ASSERT_TRUE(again.ok());  // the same name replaces the file
  auto read = ApplicationUtility::ReadPng(*saved);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read->width(), 2);

  // Saved last, yet its name sorts before the 2024 one. Index 0 must return this 50-pixel-wide
  // doodle and not the 2-pixel picture. The folder then holds two files, so 2 is the first index
  // past the end.
  ASSERT_TRUE(ApplicationUtility::SavePngIn(folder, testing::Doodle(), "20230101T000000").ok());
  auto first = ApplicationUtility::ReadPngIn(folder, 0);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->width(), 50);
  auto outside = ApplicationUtility::ReadPngIn(folder, 2);
  ASSERT_FALSE(outside.ok());
  EXPECT_THAT(outside.message(), HasSubstr("out of range"));
  EXPECT_FALSE(ApplicationUtility::ReadPngIn(folder, -1).ok());
}

TEST(ApplicationUtilityTest, FileNamesThatCouldLeaveTheFolderAreRefused) {
  TempFolder temp;
  // Covers a parent path, a separator, an empty name, a leading dot and a space. Each must be
  // refused before a file is written.
  for (const char* name : {"../escape", "a/b", "", ".hidden", "x y"}) {
    auto r = ApplicationUtility::SavePngIn(temp.path(), Picture(1, 1), name);
    EXPECT_FALSE(r.ok()) << name;
  }
  EXPECT_FALSE(fs::exists(temp.path().parent_path() / "escape.png"));
}

TEST(ApplicationUtilityTest, ReadPngNeverTrustsHeaderOffsets) {
  TempFolder temp;
  fs::create_directories(temp.path());
  // Bytes 16–23 claim 50 × 50 but the rest is not a PNG.
  std::vector<uint8_t> fake(64, 0);
  // PNG stores width and height as four-byte big-endian numbers, so bytes 19 and 23 are the lowest
  // bytes and setting them to 50 is enough.
  fake[19] = 50;
  fake[23] = 50;
  WriteFile(temp.path() / "fake.png", fake);
  auto r = ApplicationUtility::ReadPng(temp.path() / "fake.png");
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.message(), HasSubstr("not a PNG"));

  // A real PNG whose header width was altered: the header checksum no longer matches.
  auto png = platform::EncodePng(testing::Doodle());
  png[19] = 200;
  WriteFile(temp.path() / "altered.png", png);
  EXPECT_FALSE(ApplicationUtility::ReadPng(temp.path() / "altered.png").ok());

  // Four bytes are only half of the eight-byte PNG signature, so reading fixed header offsets here
  // would run past the end.
  WriteFile(temp.path() / "short.png", {0x89, 'P', 'N', 'G'});
  EXPECT_FALSE(ApplicationUtility::ReadPng(temp.path() / "short.png").ok());
  auto missing = ApplicationUtility::ReadPng(temp.path() / "missing.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.message(), HasSubstr("missing.png"));
}

TEST(ApplicationUtilityTest, PointToPixelPoint) {
  const RectSize rect{200, 100};
  // The rect is 200 × 100 for 50 × 50 pixels, so a pixel is 4 units wide and 2 high. The far
  // corner gives 50, one past the last index 49: results are not clamped, and a caller must check
  // the range itself.
  EXPECT_EQ(ApplicationUtility::PointToPixelPoint({200, 100}, rect, 50, 50), (PixelPoint{50, 50}));
  EXPECT_EQ(ApplicationUtility::PointToPixelPoint({-2, -1}, rect, 50, 50), (PixelPoint{0, 0}));  // −0.5 pixel
  // Fractions are cut toward zero: 7.99 / 4 = 1.9975 gives 1 and 1.99 / 2 = 0.995 gives 0. For the
  // same reason −8.1 / 4 = −2.025 gives −2 below, where rounding down would give −3.
  EXPECT_EQ(ApplicationUtility::PointToPixelPoint({7.99f, 1.99f}, rect, 50, 50), (PixelPoint{1, 0}));
  EXPECT_EQ(ApplicationUtility::PointToPixelPoint({-8.1f, 0}, rect, 50, 50), (PixelPoint{-2, 0}));
  // A rect without size has no finite answer. The smallest int32 is pinned as the result, since
  // converting an out-of-range float to an integer is undefined in C++.
  const auto inf = ApplicationUtility::PointToPixelPoint({1, 1}, RectSize{0, 0}, 50, 50);
  EXPECT_EQ(inf, (PixelPoint{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()}));
  EXPECT_EQ(ApplicationUtility::PixelPointToPoint({25, 10}, rect, 50, 50), (Point2{100, 20}));
}

TEST(ApplicationUtilityTest, ResizeSamplesBilinearly) {
  const Picture uniform = testing::Filled(7, 3, {10, 20, 30, 255});
  const Picture resized = ApplicationUtility::ResizeTexture(uniform, 50, 50);
  ASSERT_EQ(resized.width(), 50);
  ASSERT_EQ(resized.height(), 50);
  for (const auto& p : resized.pixels()) EXPECT_EQ(p, (engine::Rgba8{10, 20, 30, 255}));

  // Black to white across two pixels: samples at x / 4 lie at texel positions −0.5, 0, 0.5, 1.
  Picture ramp(2, 1);
  ramp.Set(0, 0, {0, 0, 0, 255});
  ramp.Set(1, 0, {255, 255, 255, 255});
  // The sample at −0.5 is held at the edge texel and gives 0, the one at 0.5 mixes both texels to
  // 127.5, which rounds to 128, and the one at 1 hits white exactly.
  const Picture wide = ApplicationUtility::ResizeTexture(ramp, 4, 1);
  std::vector<uint8_t> reds;
  for (const auto& p : wide.pixels()) reds.push_back(p.r);
  EXPECT_EQ(reds, (std::vector<uint8_t>{0, 0, 128, 255}));
}

}  // namespace
}  // namespace doodle::core
