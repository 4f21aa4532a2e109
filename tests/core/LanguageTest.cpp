/*
 * Tests how the display language is chosen, kept and applied to texts, and how control characters
 * are dropped before display. The choice lives in static state of translation: a selected language
 * is used as it is, otherwise the stored one is read, and failing that the device decides and the
 * result is saved. The fixture swaps in a fake profile and resets that state around the tests.
 */
#include <gtest/gtest.h>

#include "core/DisplayText.h"
#include "core/MultilingualString.h"
#include "core/Translation.h"

namespace doodle::core {
namespace {

// Stands in for the stored settings and the device, and counts saves so that tests can tell a
// cached answer from a fresh one.
class FakeProfile : public LanguageSettings {
 public:
  FakeProfile(LANGUAGE stored, bool japaneseDevice) : stored(stored), japaneseDevice(japaneseDevice) {}
  LANGUAGE Stored() override { return stored; }
  void Save(LANGUAGE language) override {
    stored = language;
    ++saves;
  }
  bool SystemIsJapanese() override { return japaneseDevice; }

  LANGUAGE stored;
  bool japaneseDevice;
  int saves = 0;
};

class LanguageTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeProfile> Install(LANGUAGE stored, bool japaneseDevice) {
    auto profile = std::make_shared<FakeProfile>(stored, japaneseDevice);
    translation::SetSettings(profile);
    // Invalid clears the cached choice, so the next SelectLang has to ask the new profile.
    translation::SetSelectLang(LANGUAGE::Invalid);
    return profile;
  }
  // The settings and the selection are static and would otherwise leak into later tests.
  void TearDown() override {
    translation::SetSettings(nullptr);
    translation::SetSelectLang(LANGUAGE::Invalid);
  }
};

TEST_F(LanguageTest, FirstStartDetectsAndSavesTheDeviceLanguage) {
  auto japanese = Install(LANGUAGE::Invalid, true);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::JAPANESE);
  EXPECT_EQ(japanese->stored, LANGUAGE::JAPANESE);
  EXPECT_EQ(japanese->saves, 1);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::JAPANESE);
  EXPECT_EQ(japanese->saves, 1);  // cached afterwards

  auto other = Install(LANGUAGE::Invalid, false);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::ENGLISH);
  EXPECT_EQ(other->stored, LANGUAGE::ENGLISH);
}

TEST_F(LanguageTest, StoredLanguageWinsOverTheDevice) {
  auto profile = Install(LANGUAGE::ENGLISH, true);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::ENGLISH);
  EXPECT_EQ(profile->saves, 0);
  translation::SetSelectLang(LANGUAGE::JAPANESE);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::JAPANESE);
  EXPECT_EQ(profile->saves, 0);  // setting does not save
}

TEST_F(LanguageTest, OutOfRangeStoredValueIsResolvedAgain) {
  // 7 is no known language, so it is treated like a missing choice: the device decides and the
  // stored value is overwritten.
  auto profile = Install(static_cast<LANGUAGE>(7), true);
  EXPECT_EQ(translation::SelectLang(), LANGUAGE::JAPANESE);
  EXPECT_EQ(profile->stored, LANGUAGE::JAPANESE);
}

TEST_F(LanguageTest, LanguageButtonCycles) {
  EXPECT_EQ(translation::NextLanguage(LANGUAGE::JAPANESE), LANGUAGE::ENGLISH);
  EXPECT_EQ(translation::NextLanguage(LANGUAGE::ENGLISH), LANGUAGE::JAPANESE);
  EXPECT_EQ(translation::NextLanguage(LANGUAGE::Invalid), LANGUAGE::JAPANESE);
}

TEST_F(LanguageTest, MultilingualStringAndLabels) {
  Install(LANGUAGE::JAPANESE, false);
  const MultilingualString both("はい", "yes");
  EXPECT_EQ(both.Get(), "はい");
  EXPECT_EQ(both.Get(LANGUAGE::ENGLISH), "yes");
  // Invalid falls back to the English text.
  EXPECT_EQ(both.Get(LANGUAGE::Invalid), "yes");
  const MultilingualString japaneseOnly("だけ");
  EXPECT_EQ(japaneseOnly.Get(LANGUAGE::JAPANESE), "だけ");
  // A missing English text gives no value; the Japanese one is not put in its place.
  EXPECT_FALSE(japaneseOnly.Get(LANGUAGE::ENGLISH).has_value());

  translation label{"すたーと", "Start"};
  EXPECT_EQ(label.Text(), "すたーと");
  // The label looks up the language on each call to Text, so an existing label follows the switch.
  translation::SetSelectLang(LANGUAGE::ENGLISH);
  EXPECT_EQ(label.Text(), "Start");
}

TEST(DisplayTextTest, DropsControlCharactersButKeepsLineBreaksAndText) {
  EXPECT_EQ(DisplayText("\bゐあ"), "ゐあ");
  EXPECT_EQ(DisplayText("a\bb\tc\x7f\nd"), "abc\nd");
  EXPECT_EQ(DisplayText("👄OTOKO男"), "👄OTOKO男");
  // The explicit length keeps the zero byte in the string; from the bare literal it would end
  // after "x".
  EXPECT_EQ(DisplayText(std::string("x\0y", 3)), "xy");
}

}  // namespace
}  // namespace doodle::core
