/*
 * Checks that a character survives the trip through a share code, that the code is short and fit
 * for a chat message, and that bad input is refused with a reason the player can be told. Good
 * codes come from whole records. Broken ones are either edited as text, which upsets the prefix,
 * alphabet or checksum, or built from a raw body by Body and CodeOfBody, which gets them past the
 * checksum to the checks on the content.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Const.h"
#include "share/CodeText.h"
#include "share/ShareCode.h"
#include "share/ShareFixtures.h"

namespace doodle::share {
namespace {

using ::testing::HasSubstr;

// Compares only what a code carries: picture, names and colour. The picture is compared by its
// pixels, after decoding the record's PNG.
void ExpectSameShared(const SharedCharacter& got, const core::Charactor& from) {
  auto picture = core::ApplicationUtility::GetTexture2DFromBase64(from.base64image);
  ASSERT_TRUE(picture) << picture.message();
  EXPECT_EQ(got.picture, **picture);
  EXPECT_EQ(got.name, from.name);
  EXPECT_EQ(got.hissatsuwazaName, from.hissatsuwazaName);
  EXPECT_EQ(got.hissatsuwazaColor, from.hissatsuwazaColor);
}

TEST(ShareCode, EverySampleAndDrawingComesBackWhole) {
  std::vector<core::CharactorPtr> records(core::Const::GetSampleCharas().begin(), core::Const::GetSampleCharas().end());
  records.push_back(testing::Record(testing::Drawing()));
  // No move name here and an empty one in the next record: the two must stay distinct after
  // decoding.
  records.push_back(testing::Record(testing::Noisy(), "", std::nullopt));
  records.push_back(testing::Record(testing::Drawing(7), "name\bwith control", std::string()));
  for (const core::CharactorPtr& record : records) {
    SCOPED_TRACE(record->name);
    auto code = ShareCode::Encode(*record);
    ASSERT_TRUE(code) << code.message();
    EXPECT_EQ(code->rfind("DB1.", 0), 0u);
    EXPECT_EQ(code->find_first_of(" +/=\n"), std::string::npos) << "one URL-safe line";
    auto back = ShareCode::Decode(*code);
    ASSERT_TRUE(back) << back.message();
    ExpectSameShared(*back, *record);
  }
}

TEST(ShareCode, ADrawingsCodeIsShort) {
  auto code = ShareCode::Encode(*testing::Record(testing::Drawing()));
  ASSERT_TRUE(code);
  EXPECT_LT(code->size(), 400u);
}

TEST(ShareCode, WrappingAndSpacesFromAChatWindowAreIgnored) {
  auto code = ShareCode::Encode(*testing::Record(testing::Drawing()));
  ASSERT_TRUE(code);
  std::string wrapped = "  ";
  // Breaks the code into lines of 40 characters, with a line end after the last as well.
  for (size_t i = 0; i < code->size(); i += 40) wrapped += code->substr(i, 40) + "\r\n";
  EXPECT_TRUE(ShareCode::Decode(wrapped));
}

std::string CodeOfBody(const std::vector<uint8_t>& body) { return WrapCode(ShareCode::kPrefix, body); }

// Writes the fields in the order the decoder reads them, without checking that they agree. Body(2,
// 2, 1, {0, 0}) declares four pixels and one colour but supplies two pixels, which is the "cut
// short" case.
std::vector<uint8_t> Body(uint16_t width, uint16_t height, uint64_t colours, std::vector<uint8_t> pixels) {
  ByteWriter w;
  w.U16(width);
  w.U16(height);
  w.Text("n");
  w.U8(0);
  w.U32(0);
  w.Varint(colours);
  for (uint64_t i = 0; i < colours; ++i) w.U32(0xFF0000FFu);
  w.Raw(pixels);
  return w.bytes();
}

TEST(ShareCode, DamagedCodesAreRefusedWithTheReason) {
  const std::string good = *ShareCode::Encode(*testing::Record(testing::Drawing()));
  std::string flipped = good;
  // Index 10 lies past the four characters of "DB1.", inside the payload. The choice of letter
  // makes sure that it really changes.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  std::string badChecksum = good;
  badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
  std::vector<uint8_t> trailing = Body(2, 2, 1, {0, 0, 0, 0});
  // The body is complete without this byte: 2 × 2 pixels, each of them index 0 in a palette of
  // one.
  trailing.push_back(7);

  struct Case {
    const char* what;
    std::string code;
    const char* reason;
  } cases[] = {
      {"empty", "   ", "empty"},
      {"something else", "hello there", "not a share code"},
      {"a newer version", "DB2." + good.substr(4), "version \"DB2\""},
      {"one letter changed", flipped, "checksum"},
      {"checksum changed", badChecksum, "checksum"},
      {"cut short", good.substr(0, good.size() / 2), "checksum"},
      {"no checksum", good.substr(0, good.rfind('.')), "checksum"},
      {"a letter outside the alphabet", "DB1.ab+d.00000000", "'+'"},
      {"a picture too large", CodeOfBody(Body(300, 2, 0, {})), "300 × 2"},
      {"an empty picture", CodeOfBody(Body(0, 50, 0, {})), "0 × 50"},
      {"pixels missing", CodeOfBody(Body(2, 2, 1, {0, 0})), "cut short"},
      {"a colour outside the palette", CodeOfBody(Body(2, 2, 1, {0, 0, 0, 3})), "not in the palette"},
      {"too many colours", CodeOfBody(Body(2, 2, 1000, {})), "1000 colours"},
      {"bytes after the character", CodeOfBody(trailing), "after the character"},
      {"an odd pixel count", CodeOfBody(Body(3, 1, 1, {0, 0, 0})), "multiple of 4"},
      {"not deflated", "DB1.AAAA.00000000", "checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = ShareCode::Decode(c.code);
    ASSERT_FALSE(decoded);
    EXPECT_THAT(decoded.message(), HasSubstr(c.reason));
  }
}

TEST(ShareCode, TextsThatCouldNotBeStoredAreRefused) {
  // One byte over the limit. The other name is not UTF-8: 0xC3 opens a two-byte character, but
  // 0x28 cannot continue one.
  const std::string longName(SharedCharacter::kMaxTextBytes + 1, 'a');
  for (const core::CharactorPtr& record :
       {testing::Record(testing::Drawing(), "\xC3\x28"), testing::Record(testing::Drawing(), longName)}) {
    EXPECT_FALSE(ShareCode::Encode(*record));
    SharedCharacter shared{testing::Drawing(), record->name, std::nullopt, 0};
    // Encode checks a record but not a SharedCharacter, so Decode has to make the same refusal on
    // its own.
    EXPECT_FALSE(ShareCode::Decode(ShareCode::Encode(shared)));
  }
  // NaN is neither below nor above any bound, so a plain range comparison could miss it.
  SharedCharacter badHue{testing::Drawing(), "n", std::nullopt, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_THAT(ShareCode::Decode(ShareCode::Encode(badHue)).message(), HasSubstr("hue"));
}

}  // namespace
}  // namespace doodle::share
