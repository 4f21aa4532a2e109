/*
 * Tests the way from shared bytes to a stored character: ShareInput reads a card or code into a
 * shared character, and CharacterImport rebuilds a record from it and stores it through the
 * Repository. The picture decides the statistics, while the name and the special move come from
 * the shared record. The failure tests cover pictures already stored, a store that cannot be read,
 * refused records and damaged input. The Repository is shared state installed before each import
 * test and removed after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/CharactorGenerator.h"
#include "platform/Base64.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Png.h"
#include "share/CardChunk.h"
#include "share/CharacterImport.h"
#include "share/PngText.h"
#include "share/ShareCode.h"
#include "share/ShareFixtures.h"
#include "share/ShareInput.h"
#include "store/Repository.h"

namespace doodle::share {
namespace {

using store::Repository;
using ::testing::HasSubstr;

// Gives each test an empty in-memory store. The tests keep hold of `prefs_` so that they can
// compare or damage the raw stored text behind the Repository's back.
class CharacterImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs_ = std::make_shared<platform::MemoryPreferenceStore>();
    Repository::Install({prefs_, clock_, "", nullptr});
  }
  // The Repository is reached through static calls, so without this the next test in the process
  // would find this one's store still installed.
  void TearDown() override { Repository::Uninstall(); }

  // Dereferences the result without a check, so it is only for tests whose stored text is
  // readable.
  std::vector<core::CharactorPtr> Stored() { return *Repository::GetCharactors(); }

  std::shared_ptr<platform::MemoryPreferenceStore> prefs_;
  std::shared_ptr<engine::TestClock> clock_ = std::make_shared<engine::TestClock>();
};

TEST_F(CharacterImportTest, TheStatisticsAreThoseThePictureGivesNotThoseOfTheFile) {
  // The record claims the best statistics there are; the picture decides.
  const core::CharactorPtr forged = testing::Record(testing::Drawing());
  // The yardstick: a character generated from the same pixels as the card. Its statistics,
  // MyZokusei and rank are compared below, and its names are not.
  auto generated = core::CharactorGenerator::Generate(testing::Drawing(), core::LANGUAGE::ENGLISH, *clock_);
  ASSERT_TRUE(generated);
  const core::Charactor& expected = **generated;

  // Attached to the bare drawing and not to a drawn card, so the import has to rely on the chunk
  // alone.
  auto card = CardChunk::Attach(platform::EncodePng(testing::Drawing()), *forged);
  ASSERT_TRUE(card);
  const ShareInput read = ShareInput::Read(*card);
  ASSERT_TRUE(read.shared) << read.detail;
  const ImportResult result = CharacterImport::Import(*read.shared, *clock_);
  ASSERT_TRUE(result.ok()) << result.detail;

  const core::Charactor& c = *result.charactor;
  // The import gets an id and birthday of its own. The birthday check depends on the test clock
  // standing still between the import and this line.
  EXPECT_NE(c.id, forged->id);
  EXPECT_EQ(c.birthDay, clock_->NowTicks());
  EXPECT_EQ(c.name, forged->name);
  EXPECT_EQ(c.hissatsuwazaName, forged->hissatsuwazaName);
  EXPECT_EQ(c.hissatsuwazaColor, forged->hissatsuwazaColor);
  // Pointers to members, so that one comparison serves all the listed statistics; a new statistic
  // has to be added here to be covered.
  for (auto field :
       {&core::Charactor::maxHitPoint, &core::Charactor::attackPoint, &core::Charactor::hissatsuAttackPoint,
        &core::Charactor::diffencePoint, &core::Charactor::maxSpeedPoint, &core::Charactor::hissatsuHatsudoRate,
        &core::Charactor::hitRate, &core::Charactor::dodgeRate})
    EXPECT_EQ(c.*field, expected.*field);
  EXPECT_EQ(c.MyZokusei(), expected.MyZokusei());
  EXPECT_EQ(c.GetRank(), expected.GetRank());

  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0]->id, c.id);
}

TEST_F(CharacterImportTest, APictureAlreadyStoredChangesNothing) {
  const ShareInput first = ShareInput::ReadCode(*ShareCode::Encode(*testing::Record(testing::Drawing())));
  ASSERT_TRUE(CharacterImport::Import(*first.shared, *clock_).ok());
  // The raw text, so that even a rewrite with the same characters in another form would be noticed
  // at the end.
  const auto before = *prefs_->Get(Repository::KEY_CHARACTOR);

  // The same pixels under another name, and the same pixels in a differently encoded PNG.
  SharedCharacter renamed = *first.shared;
  renamed.name = "another";
  // The name plays no part in recognising a duplicate; the problem's detail gives the stored
  // character's name and not the new one.
  const ImportResult again = CharacterImport::Import(renamed, *clock_);
  EXPECT_EQ(again.problem, ImportProblem::AlreadyStored);
  EXPECT_THAT(again.detail, HasSubstr("ぴくせる"));

  // Other bytes for the same pixels, as another encoder would write them.
  core::CharactorPtr stored = Stored()[0];
  auto png = *platform::DecodeBase64(stored->base64image);
  // An extra text chunk changes the bytes, and with them the Base64, but no pixel. The change is
  // made to the record in hand and is not saved.
  stored->base64image = platform::EncodeBase64(*PngText::Add(png, "Comment", "re-saved"));
  // Rebuild yields the record an import would store without storing it, so it can be held against
  // the altered one.
  auto rebuilt = CharacterImport::Rebuild(*first.shared, *clock_);
  ASSERT_TRUE(rebuilt);
  // Makes sure the two encodings really differ; if they were equal, the next check would pass on a
  // mere comparison of strings.
  EXPECT_NE((*rebuilt)->base64image, stored->base64image);
  EXPECT_EQ(CharacterImport::FindSamePicture(**rebuilt, {stored}), stored);

  EXPECT_EQ(*prefs_->Get(Repository::KEY_CHARACTOR), before);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CharacterImportTest, UnreadableStoreOrRefusedRecordChangesNothing) {
  const ShareInput read = ShareInput::ReadCode(*ShareCode::Encode(*testing::Record(testing::Drawing())));
  // Written past the Repository, which would not produce such text itself.
  ASSERT_TRUE(prefs_->Set(Repository::KEY_CHARACTOR, "{not json"));
  const ImportResult unreadable = CharacterImport::Import(*read.shared, *clock_);
  // Text that does not parse must count as a problem of its own and not as an empty store, where
  // the import would have gone through.
  EXPECT_EQ(unreadable.problem, ImportProblem::StoreUnreadable);
  EXPECT_FALSE(unreadable.charactor);

  // A picture that cannot make a character (odd pixel count), or names the record checks refuse.
  SharedCharacter odd = *read.shared;
  // 3 x 3 gives 9 pixels.
  odd.picture = engine::Picture(3, 3, {1, 2, 3, 255});
  SharedCharacter longName = *read.shared;
  longName.name = std::string(40, 'a');
  SharedCharacter controlInMove = *read.shared;
  controlInMove.hissatsuwazaName = std::string("be\x01am");
  // Preview is handed an empty list of stored characters, so the broken store from above plays no
  // part and the refusal comes from the record.
  for (const SharedCharacter& refused : {odd, longName, controlInMove})
    EXPECT_EQ(CharacterImport::Preview(refused, *clock_, {}).problem, ImportProblem::Refused);
}

TEST(ShareInput, EachKindOfBadInputHasItsOwnProblem) {
  const std::vector<uint8_t> plainPng = platform::EncodePng(testing::Drawing());
  std::vector<uint8_t> brokenChunk = *CardChunk::Attach(plainPng, *testing::Record(testing::Drawing()));
  // A PNG ends with an IEND chunk of 12 bytes, and the new chunk goes in just before it, so it
  // begins at size - 12. Going 40 further passes its 8 bytes of length and type and lands in the
  // data. Flipping one bit there leaves the structure whole but makes the chunk's checksum wrong.
  brokenChunk[plainPng.size() - 12 + 40] ^= 1;  // inside the record text
  const std::string text = "not json at all";
  // Right keyword and right checksum, so the reader gets as far as parsing the text and fails
  // there.
  auto notJson = *PngText::Add(plainPng, CardChunk::kKeyword, text);

  // The first four bytes of the damaged code are enough to have it treated as a code and not as a
  // picture. The cut card keeps 40 bytes: 8 of signature, 25 of IHDR chunk, and 7 of the next
  // chunk, one short of its length and type.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ImportProblem problem;
    const char* detail;
  } cases[] = {
      {"a damaged code", {'D', 'B', '1', '.', 'x'}, ImportProblem::DamagedCode, "checksum"},
      {"a PNG without the chunk", plainPng, ImportProblem::NoCharacter, "carries no character"},
      {"a damaged chunk", brokenChunk, ImportProblem::NoCharacter, "checksum"},
      {"a chunk that is not a record", notJson, ImportProblem::NoCharacter, "not JSON"},
      {"a cut card", std::vector<uint8_t>(plainPng.begin(), plainPng.begin() + 40), ImportProblem::NoCharacter,
       "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ShareInput read = ShareInput::Read(c.bytes);
    EXPECT_FALSE(read.shared);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_THAT(read.detail, HasSubstr(c.detail));
  }
  // Bytes that are no PNG at all get NotACard, which differs from NoCharacter for a PNG that holds
  // no usable record.
  EXPECT_EQ(ShareInput::ReadCard(std::vector<uint8_t>{'G', 'I', 'F'}).problem, ImportProblem::NotACard);
}

}  // namespace
}  // namespace doodle::share
