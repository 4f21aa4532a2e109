/*
 * Checks how the start-up language choice and the picture lookup reach the stored profile and
 * characters. A language read with nothing selected yet takes the stored profile's language first
 * and the device's second, and saves what the device gave. FirstRead replays that first read, and
 * UserInfo::Forget drops the profile in memory so that the next Instance shows what the store
 * holds.
 */
#include <gmock/gmock.h>

#include "core/ApplicationUtility.h"
#include "core/Translation.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/LocalStore.h"
#include "store/ProfileLanguageSettings.h"
#include "store/RepositoryCharactorLookup.h"
#include "store/StoreFixture.h"
#include "store/UserInfo.h"

namespace doodle::store {
namespace {

using core::LANGUAGE;
using testing::MakeCharactor;

class DeviceLanguage final : public ProfileLanguageSettings {
 public:
  explicit DeviceLanguage(bool japanese) : japanese_(japanese) {}
  bool SystemIsJapanese() override { return japanese_; }

 private:
  bool japanese_;
};

class ProfileAdaptersTest : public testing::StoreTest {
 protected:
  // The translation settings and the selected language are global, so without this reset the next
  // test would begin with this one's.
  void TearDown() override {
    core::translation::SetSettings(nullptr);
    core::translation::SetSelectLang(LANGUAGE::Invalid);
    StoreTest::TearDown();
  }
  // Selecting Invalid makes SelectLang resolve the language again through the settings given here
  // instead of returning an earlier choice.
  LANGUAGE FirstRead(bool japaneseDevice) {
    core::translation::SetSelectLang(LANGUAGE::Invalid);
    core::translation::SetSettings(std::make_shared<DeviceLanguage>(japaneseDevice));
    return core::translation::SelectLang();
  }
};

TEST_F(ProfileAdaptersTest, TheFirstStartSavesTheDeviceLanguageIntoTheProfile) {
  for (bool japanese : {true, false}) {
    // Both passes must look like a first start: without the removal, the Japanese saved by the
    // first pass would win over the English device of the second.
    ASSERT_TRUE(store_->Remove(Repository::KEY_USERINFO).ok());
    UserInfo::Forget();
    const LANGUAGE expected = japanese ? LANGUAGE::JAPANESE : LANGUAGE::ENGLISH;
    EXPECT_EQ(FirstRead(japanese), expected);
    UserInfo::Forget();  // what was saved, not what is in memory
    EXPECT_EQ(UserInfo::Instance().language, expected);
  }
}

TEST_F(ProfileAdaptersTest, AStoredLanguageWinsOverTheDevice) {
  UserInfo::Instance().language = LANGUAGE::ENGLISH;
  ASSERT_TRUE(UserInfo::Save().ok());
  EXPECT_EQ(FirstRead(true), LANGUAGE::ENGLISH);
}

TEST_F(ProfileAdaptersTest, PicturesAreLookedUpAmongTheStoredCharacters) {
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("stored")).ok());
  RepositoryCharactorLookup lookup;
  auto picture = core::ApplicationUtility::GetTexture2DById(lookup, "stored");
  ASSERT_TRUE(picture.ok()) << picture.message();
  EXPECT_EQ((*picture)->width(), 50);
  EXPECT_TRUE((*picture)->pointFilter);
  EXPECT_FALSE(core::ApplicationUtility::GetTexture2DById(lookup, "missing").ok());
}

TEST_F(ProfileAdaptersTest, StartingTheLocalStoreWiresTheProfileLanguageAndHoldsTheFolder) {
  ASSERT_TRUE(LocalStore::Start(folder_, clock_).ok());
  core::translation::SetSelectLang(LANGUAGE::Invalid);
  const LANGUAGE resolved = core::translation::SelectLang();
  UserInfo::Forget();
  EXPECT_EQ(UserInfo::Instance().language, resolved);  // saved on disk by the first read

  auto second = platform::SqlitePreferenceStore::Open(folder_);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "another Doodle Brawl is using " + folder_.string());
  LocalStore::Stop();
  // The temporary result closes the store again at the end of this statement, before TearDown
  // removes the folder.
  EXPECT_TRUE(platform::SqlitePreferenceStore::Open(folder_).ok());
}

}  // namespace
}  // namespace doodle::store
