/*
 * Follows characters and duels out of the program and back in, as picture cards, share codes and
 * replay codes. An in-memory clipboard and a temporary folder take the place of the player's own,
 * and both are installed before a scene is loaded. Characters are generated from small drawings;
 * the tests then press the share controls of the detail or the list and compare the message, the
 * stored count and the clipboard or file. An import has to reach both the repository and the open
 * list, so both are checked.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "core/CharactorGenerator.h"
#include "platform/Png.h"
#include "roster/CharaDetailManager.h"
#include "roster/ChooseManager.h"
#include "roster/RosterFixture.h"
#include "share/CardChunk.h"
#include "share/ReplayCode.h"
#include "share/ShareCode.h"
#include "share/ShareInput.h"
#include "share/SharePlatform.h"
#include "shell/ShareAllScenes.h"

namespace doodle::roster::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Paints an opaque square of 38 by 38 pixels, 6 to 43 each way, and leaves a border around it. The
// values stay within a byte: y * 4 reaches 172, and tint + x reaches 143 for the largest tint used
// here, 100.
engine::Picture Drawing(uint8_t tint) {
  engine::Picture p(50, 50);
  for (int y = 6; y < 44; ++y)
    for (int x = 6; x < 44; ++x) p.Set(x, y, {static_cast<uint8_t>(tint + x), 90, static_cast<uint8_t>(y * 4), 255});
  return p;
}

// Everything but the name comes from the drawing, so different tints give characters with
// different pictures.
core::CharactorPtr Drawn(uint8_t tint, std::string name) {
  engine::TestClock clock;
  auto c = *core::CharactorGenerator::Generate(Drawing(tint), core::LANGUAGE::ENGLISH, clock);
  c->name = std::move(name);
  return c;
}

class ShareScreensTest : public RosterTest {
 protected:
  void SetUp() override {
    RosterTest::SetUp();
    // The process id keeps test runs going on at the same time out of each other's folder;
    // remove_all clears what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("doodle-share-screens-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    share::SharePlatform platform;
    platform.clipboard = clipboard_;
    platform.picturesFolder = folder_;
    share::SharePlatform::Install(scene.engine(), std::move(platform));
    // The base fixture registers no battle scene, and watching a replay needs one to go to.
    scene.Register("Battle", [](engine::SceneContext&) {});
  }
  void TearDown() override {
    fs::remove_all(folder_);
    RosterTest::TearDown();
  }

  ChooseManager& OpenRoster() {
    std::vector<shell::CharaChoosesCharactor> entries;
    // Moved into a local first: looping directly over the dereferenced result could leave the loop
    // reading a list whose owner, a temporary, is already gone.
    const std::vector<core::CharactorPtr> stored = std::move(*store::Repository::GetCharactors());
    for (const auto& c : stored) entries.emplace_back(1, 1500, c);
    shell::CharaChooseInterface::Create([] {}, std::move(entries), nullptr, nullptr);
    EXPECT_TRUE(scene.Load("CharaChoose"));
    scene.StepFrames(3);
    return *scene.engine().FindComponent<ChooseManager>();
  }
  size_t StoredCount() { return store::Repository::GetCharactors()->size(); }

  fs::path folder_;
  // Shared with the installed platform, so a test can read what a screen copied and set what it
  // will paste.
  std::shared_ptr<share::MemoryClipboard> clipboard_ = std::make_shared<share::MemoryClipboard>();
};

TEST_F(ShareScreensTest, TheDetailSavesACardOfWhatIsRevealedAndCopiesTheCode) {
  core::CharactorPtr c = Drawn(10, "Card me");
  ASSERT_TRUE(store::Repository::MergeCharactor(c));
  store::UserInfo::Instance().coinCount = 40;
  shell::CharaDetailInterface::Create(c, std::nullopt);
  ASSERT_TRUE(scene.Load("CharaDetail"));
  ASSERT_TRUE(scene.Press("hitpointReleasButton"));
  ASSERT_TRUE(scene.Press("hissatsuattackpointReleaseButton"));

  ASSERT_TRUE(scene.Press("ShareButton"));
  ASSERT_TRUE(scene.Press("SaveCardButton"));
  std::vector<fs::path> cards;
  for (const auto& entry : fs::directory_iterator(folder_)) cards.push_back(entry.path());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_THAT(TextOf("ShareMessage"), HasSubstr(cards[0].string()));
  std::ifstream in(cards[0], std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line declares a
  // function instead of reading the file.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Read back from the bytes on disk, so the character must really be inside the saved picture.
  const share::ShareInput read = share::ShareInput::ReadCard(bytes);
  ASSERT_TRUE(read.shared) << read.detail;
  EXPECT_EQ(read.shared->name, "Card me");
  const share::CardShown shown = scene.engine().FindComponent<CharaDetailManager>()->CardValuesShown();
  EXPECT_FALSE(shown.rank);
  // The two values released above stand at positions 0 and 2; the others were not revealed and
  // must stay off the card.
  EXPECT_EQ(shown.statistics, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));

  ASSERT_TRUE(scene.Press("SaveCardButton"));  // a second card never replaces the first
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);

  ASSERT_TRUE(scene.Press("CopyCodeButton"));
  // An empty clipboard turns into an empty code here, so it fails in Decode with a message.
  auto decoded = share::ShareCode::Decode(clipboard_->GetText().value_or(""));
  ASSERT_TRUE(decoded) << decoded.message();
  EXPECT_EQ(decoded->name, "Card me");
  ASSERT_TRUE(scene.Press("ShareCloseButton"));
  EXPECT_FALSE(Active("SharePanel"));
}

TEST_F(ShareScreensTest, PastingACodeAddsTheCharacterOnceAndABadOneChangesNothing) {
  ASSERT_TRUE(store::Repository::MergeCharactor(Drawn(10, "Mine")));
  ChooseManager& manager = OpenRoster();
  clipboard_->SetText(*share::ShareCode::Encode(*Drawn(100, "Friend")));

  ASSERT_TRUE(scene.Press("CodesButton"));
  ASSERT_TRUE(scene.Press("PasteCodeButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("Friend"));
  EXPECT_EQ(StoredCount(), 2u);
  // The open list grew from 1 to 2 without the scene being loaded again.
  ASSERT_EQ(manager.charactors.size(), 2u);
  scene.StepFrames(3);
  EXPECT_EQ(manager.Items().back()->charactor()->name, "Friend");
  // Its place after the player's own at once, not only once the list is opened again.
  EXPECT_EQ(TextOf("Chara1/Rank"), "2");
  EXPECT_EQ(TextOf("Chara1/Rate"), "1500");

  ASSERT_TRUE(scene.Press("PasteCodeButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("already have"));
  // Both bad texts, an empty one and a code cut to 40 characters, are built before the loop first
  // overwrites the clipboard.
  for (std::string bad : {std::string(""), clipboard_->GetText()->substr(0, 40)}) {
    clipboard_->SetText(bad);
    ASSERT_TRUE(scene.Press("PasteCodeButton"));
    EXPECT_FALSE(TextOf("CodesMessage").empty());
  }
  EXPECT_EQ(StoredCount(), 2u);
  EXPECT_EQ(manager.charactors.size(), 2u);
}

TEST_F(ShareScreensTest, ADroppedCardIsImportedAndAnyOtherFileIsNot) {
  ChooseManager& manager = OpenRoster();
  // The fixture only removes the folder, so the test has to create it before writing files there.
  fs::create_directories(folder_);
  const fs::path card = folder_ / "card.png";
  const fs::path photo = folder_ / "photo.png";
  auto png = share::CardChunk::Attach(platform::EncodePng(Drawing(50)), *Drawn(50, "Dropped"));
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is dropped.
  std::ofstream(card, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  const auto plain = platform::EncodePng(Drawing(60));
  std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()), plain.size());

  // The plain picture goes first, while the store is empty: a count of 0 then shows that nothing
  // was taken from it.
  scene.engine().input().PushDroppedFile(photo.string());
  scene.StepFrames(2);
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("no character"));
  EXPECT_EQ(StoredCount(), 0u);

  scene.engine().input().PushDroppedFile(card.string());
  scene.StepFrames(2);
  // Nobody pressed the codes button; the drop itself has to open the panel so that its message can
  // be seen.
  EXPECT_TRUE(Active("CodesPanel"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("Dropped"));
  EXPECT_EQ(StoredCount(), 1u);
  EXPECT_FALSE(Active("EmptyPanel"));
  EXPECT_EQ(manager.charactors.size(), 1u);
}

TEST_F(ShareScreensTest, WatchReplayOpensTheDuelFromItsSeed) {
  OpenRoster();
  ASSERT_TRUE(scene.Press("CodesButton"));
  // Walks through the refusals: an empty clipboard, a replay code that cannot be read, and then
  // each kind of code given to the other's button, where the message names the right one.
  clipboard_->SetText("");
  ASSERT_TRUE(scene.Press("WatchReplayButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("no replay code on the clipboard")) << "not a broken code";
  clipboard_->SetText("DBR1.nonsense.00000000");
  ASSERT_TRUE(scene.Press("WatchReplayButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("cannot be read"));
  // The clipboard still holds the broken replay text, which is recognised as a replay even though
  // it cannot be read.
  ASSERT_TRUE(scene.Press("PasteCodeButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("press Watch replay"));
  clipboard_->SetText(*share::ShareCode::Encode(*Drawn(1, "A")));
  ASSERT_TRUE(scene.Press("WatchReplayButton"));
  EXPECT_THAT(TextOf("CodesMessage"), HasSubstr("press Paste code"));

  clipboard_->SetText(
      *share::ReplayCode::Encode(*Drawn(1, "A"), *Drawn(2, "B"), 99, {1400, 1600}, core::Const::BattleType::VsLocal));
  ASSERT_TRUE(scene.Press("WatchReplayButton"));
  scene.StepFrames(3);
  // The duel is passed on through static fields, which the empty battle scene leaves untouched for
  // these checks.
  EXPECT_EQ(shell::ShareAllScenes::Battle::replaySeed, 99);
  ASSERT_TRUE(shell::ShareAllScenes::Battle::charactors);
  EXPECT_EQ((*shell::ShareAllScenes::Battle::charactors)[1]->name, "B");
  EXPECT_EQ(*shell::ShareAllScenes::Battle::rates, (std::vector<int32_t>{1400, 1600}));
  EXPECT_EQ(StoredCount(), 0u) << "watching stores nobody";
  // The seed is static and outlives the scene; it is cleared so that a later duel is not taken for
  // a replay.
  shell::ShareAllScenes::Battle::replaySeed.reset();
}

}  // namespace
}  // namespace doodle::roster::testing
