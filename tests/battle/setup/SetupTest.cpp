/*
 * Plays through the two screens that pick fighters, the local duel and the battle royal, from
 * empty slots to the hand-over in the profile that the standby screen reads. A slot is filled by
 * leaving for the roster or the paint screen, whose callback stores the choice and reopens the
 * setup. The selection therefore has to live outside the scene, in BattleLocalInterface for the
 * duel and in ShareAllScenes::Battle::charactors for the royal. Tests seed or inspect that shared
 * state and check the slots, the play button and the order of fighters and rates.
 */
#include <gtest/gtest.h>

#include "battle/setup/BattleRoyalCharaSelectManager.h"
#include "battle/setup/SetupScenes.h"
#include "core/Const.h"
#include "engine/ui/Text.h"
#include "platform/Guid.h"
#include "road/ScreenFixture.h"
#include "shell/BattleLocalInterface.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharactorSelectBox.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"

namespace doodle::battle {
namespace {

using core::Const;
using shell::ShareAllScenes;
using store::Repository;

class SetupTest : public road::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    RegisterSetupScenes(scene_.engine().scenes());
    RegisterOtherScreens();
  }
  // A stored character with a stored rating.
  core::CharactorPtr Stored(int kind, int32_t rate) {
    // Works on a copy with a fresh id, so the sample itself stays unchanged and two characters
    // made from one kind remain distinct in the repository.
    auto c = std::make_shared<core::Charactor>(*Const::GetSampleChara(kind));
    c->id = platform::NewGuid();
    // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and can't be
    // used in a function that returns one.
    EXPECT_TRUE(Repository::MergeCharactor(c));
    EXPECT_TRUE(Repository::MergeRate(store::Rate(c->id, rate, scene_.clock)));
    return c;
  }
  // Also false when a parent is hidden. The name must exist in the loaded scene, since the result
  // of Find is used unchecked.
  bool Shown(std::string_view name) { return scene_.Find(name)->activeInHierarchy(); }
  // Gives null for an empty slot. The box itself must exist and carry a CharactorSelectBox.
  core::CharactorPtr InSlot(std::string_view box) {
    return scene_.Find(box)->GetComponent<shell::CharactorSelectBox>()->GetCharactor();
  }
  // Presses the slot's choose button and picks c on the roster, as the roster screen would.
  void ChooseFromRoster(std::string_view box, const core::CharactorPtr& c, std::string_view setup) {
    // A failed ASSERT leaves just this helper and the calling test carries on, so later failures
    // there may stem from here.
    ASSERT_TRUE(Press(std::string(box) + "/Choose"));
    ASSERT_TRUE(WaitForScene("CharaChoose"));
    auto roster = shell::CharaChooseInterface::instance;
    // The setup hands its callback over through the shared instance before the roster opens.
    // Calling onSelect stores the pick and leads back to the setup.
    ASSERT_TRUE(roster && roster->onSelect);
    EXPECT_FALSE(roster->onDetail) << "the roster's own detail action applies";
    roster->onSelect(c);
    ASSERT_TRUE(WaitForScene(setup));
  }
};

TEST_F(SetupTest, LocalDuelFillsBothSlotsAndHandsTheLocalRatesToTheStandby) {
  auto strong = Stored(3, 1620);
  auto fresh = Stored(4, 1480);
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  EXPECT_FALSE(InSlot("leftBox"));
  EXPECT_FALSE(InSlot("rightBox"));
  EXPECT_FALSE(Shown("playButton"));
  EXPECT_TRUE(Shown("playHint")) << "the screen says what is missing";

  ChooseFromRoster("leftBox", strong, "BattleLocalSelect");
  // The roster data is still there after the return to the setup, so its order can be checked
  // here: 1620 comes before 1480.
  auto entries = shell::CharaChooseInterface::instance->charactors;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].charactor->id, strong->id) << "highest rating first";
  // Compares pointers, so the slot must hold the very object that was picked, not an equal copy.
  EXPECT_EQ(InSlot("leftBox"), strong);
  EXPECT_FALSE(Shown("playButton"));

  ChooseFromRoster("rightBox", fresh, "BattleLocalSelect");
  EXPECT_EQ(InSlot("leftBox"), strong) << "the other side is kept";
  EXPECT_EQ(InSlot("rightBox"), fresh);
  ASSERT_TRUE(Shown("playButton"));
  EXPECT_FALSE(Shown("playHint"));

  ASSERT_TRUE(Press("playButton"));
  ASSERT_TRUE(WaitForScene("BattleStandBy"));
  EXPECT_EQ(Profile().StandbyBattleType, Const::BattleType::VsLocal);
  ASSERT_TRUE(Profile().StandbyCharactors);
  EXPECT_EQ(*Profile().StandbyCharactors, (std::vector<core::CharactorPtr>{strong, fresh}));
  // The setup was never given these rates; they are the ones Stored put in the repository. They
  // must line up with the fighters by index, left before right.
  EXPECT_EQ(*Profile().StandbyCharactorRates, (std::vector<int32_t>{1620, 1480}));
}

TEST_F(SetupTest, ARosterBackReopensTheSetupUnchanged) {
  auto c = Stored(5, 1500);
  // Seeds the selection before the scene loads, with the left side filled and the right side
  // empty.
  shell::BattleLocalInterface::Create(c, nullptr);
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  ASSERT_TRUE(Press("rightBox/Choose"));
  ASSERT_TRUE(WaitForScene("CharaChoose"));
  // Takes the roster's other way out: no onSelect call, so the selection must be the same when the
  // setup opens again.
  shell::CharaChooseInterface::instance->whenBack();
  ASSERT_TRUE(WaitForScene("BattleLocalSelect"));
  EXPECT_EQ(InSlot("leftBox"), c);
  EXPECT_FALSE(InSlot("rightBox"));
}

TEST_F(SetupTest, DrawingFillsTheSlotWithTheNewCharacter) {
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  ASSERT_TRUE(Press("leftBox/Draw"));
  ASSERT_TRUE(WaitForScene("Paint"));
  // The setup has to leave its callback before switching to the paint screen; without it a
  // finished drawing would have nowhere to go.
  ASSERT_TRUE(ShareAllScenes::Paint::whenCharaCreated);
  auto drawn = Stored(6, 1500);
  ShareAllScenes::Paint::whenCharaCreated(drawn);
  ASSERT_TRUE(WaitForScene("BattleLocalSelect"));
  EXPECT_EQ(InSlot("leftBox"), drawn);
}

TEST_F(SetupTest, ClearingHidesPlayButKeepsTheStoredSelection) {
  auto a = Stored(1, 1500);
  auto b = Stored(2, 1500);
  auto c = Stored(7, 1500);
  shell::BattleLocalInterface::Create(a, b);
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  ASSERT_TRUE(Shown("playButton"));
  // Clear empties the box on screen but not the selection in BattleLocalInterface. Choosing c
  // reloads the scene from that selection, so a reappears on the left while c takes the place of b
  // on the right.
  ASSERT_TRUE(Press("leftBox/Clear"));
  EXPECT_FALSE(InSlot("leftBox"));
  EXPECT_FALSE(Shown("playButton"));
  ASSERT_TRUE(Press("rightBox/Clear"));
  ChooseFromRoster("rightBox", c, "BattleLocalSelect");
  EXPECT_EQ(InSlot("leftBox"), a) << "clearing did not change the selection";
  EXPECT_EQ(InSlot("rightBox"), c);
}

TEST_F(SetupTest, BattleRoyalStartsWithTheFilledSlotsInSlotOrder) {
  auto two = Stored(1, 1500);
  auto five = Stored(2, 1550);
  auto seven = Stored(3, 1450);
  ASSERT_TRUE(scene_.Load("BattleRoyalCharaSelect"));
  EXPECT_FALSE(Shown("PlayButton"));
  // Slots are filled in the order 7, 2, 5, so the hand-over as 2, 5, 7 at the end can't come from
  // the order of choosing.
  ChooseFromRoster("Slot7", seven, "BattleRoyalCharaSelect");
  ChooseFromRoster("Slot2", two, "BattleRoyalCharaSelect");
  EXPECT_FALSE(Shown("PlayButton")) << "two are not enough";
  EXPECT_TRUE(Shown("playHint"));
  ASSERT_TRUE(Press("Slot5/Draw"));
  ASSERT_TRUE(WaitForScene("Paint"));
  ShareAllScenes::Paint::whenCharaCreated(five);
  ASSERT_TRUE(WaitForScene("BattleRoyalCharaSelect"));
  ASSERT_TRUE(Shown("PlayButton"));
  EXPECT_FALSE(Shown("playHint"));

  ASSERT_TRUE(Press("Slot5/Clear"));
  EXPECT_FALSE(Shown("PlayButton"));
  // Unlike in the duel, clearing here also empties the stored slot.
  EXPECT_FALSE(BattleRoyalCharaSelectManager::Slots()[5]);
  // Puts the fighter back without the screen noticing, hence the reload below. at() throws beyond
  // the end, so the list must keep a place for empty slots too.
  ShareAllScenes::Battle::charactors->at(5) = five;
  ASSERT_TRUE(scene_.Load("BattleRoyalCharaSelect"));

  ASSERT_TRUE(Press("PlayButton"));
  ASSERT_TRUE(WaitForScene("BattleStandBy"));
  EXPECT_EQ(Profile().StandbyBattleType, Const::BattleType::BattleRoyal);
  // Empty slots are left out, and the rates follow the same order as the fighters: slot 2 with
  // 1500, slot 5 with 1550, slot 7 with 1450.
  EXPECT_EQ(*Profile().StandbyCharactors, (std::vector<core::CharactorPtr>{two, five, seven}));
  EXPECT_EQ(*Profile().StandbyCharactorRates, (std::vector<int32_t>{1500, 1550, 1450}));
}

TEST_F(SetupTest, BattleRoyalOffersTheLastEightAgainButNotASmallerField) {
  std::vector<core::CharactorPtr> eight;
  for (int k = 1; k <= 8; ++k) eight.push_back(Stored(k, 1500));
  // A full list of eight in the shared state fills the slots by index when the screen opens.
  ShareAllScenes::Battle::charactors = eight;
  ASSERT_TRUE(scene_.Load("BattleRoyalCharaSelect"));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(InSlot("Slot" + std::to_string(i)), eight[i]);
  EXPECT_TRUE(Shown("PlayButton"));

  ShareAllScenes::Battle::charactors = std::vector<core::CharactorPtr>{eight[0], eight[1]};
  ASSERT_TRUE(scene_.Load("BattleRoyalCharaSelect"));
  // A list of two is ignored as a whole: slots 0 and 1 stay empty as well, rather than taking the
  // two fighters.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(InSlot("Slot" + std::to_string(i)));
  EXPECT_FALSE(Shown("PlayButton"));
  ASSERT_TRUE(Press("backButton"));
  EXPECT_TRUE(WaitForScene("Title"));
}

// The clear button sat on the top-right of the drawing in both setups.
TEST_F(SetupTest, AFilledSlotShowsTheWholeDrawingAndMarksALentSample) {
  auto own = Stored(3, 1500);
  const core::CharactorPtr sample = Const::GetSampleCharas().front();
  // Rects that merely touch count as apart: one ending at x = 100 and one starting at 100 pass.
  auto apart = [](engine::Rect a, engine::Rect b) {
    return a.Right() <= b.x || b.Right() <= a.x || a.Bottom() <= b.y || b.Bottom() <= a.y;
  };
  auto inside = [](engine::Rect inner, engine::Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
  };
  shell::BattleLocalInterface::Create(own, sample);
  // The same character goes into all eight places, so Slot1 is sure to be filled whichever slot is
  // looked at.
  ShareAllScenes::Battle::charactors = std::vector<core::CharactorPtr>(8, own);
  for (auto [setup, box] : {std::pair{"BattleLocalSelect", "leftBox"}, std::pair{"BattleRoyalCharaSelect", "Slot1"}}) {
    ASSERT_TRUE(scene_.Load(setup));
    const std::string name(box);
    const engine::Rect slot = scene_.Find(name)->WorldRect();
    const engine::Rect picture = scene_.Find(name + "/Image")->WorldRect();
    const engine::Rect clear = scene_.Find(name + "/Clear")->WorldRect();
    EXPECT_TRUE(apart(picture, clear)) << setup;
    EXPECT_TRUE(apart(scene_.Find(name + "/Name")->WorldRect(), clear)) << setup;
    EXPECT_TRUE(inside(picture, slot) && inside(clear, slot)) << setup;
  }
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("leftBox/Name")->DisplayText(), own->name);
  // The mark stands on a second line below the name, while the player's own character on the left
  // shows the bare name.
  EXPECT_EQ(scene_.Get<engine::ui::Text>("rightBox/Name")->DisplayText(), sample->name + "\n(sample)");
}

TEST_F(SetupTest, ReturnPlaysOnlyOnceTheFightersAreChosenAndEscapeGoesBack) {
  auto left = Stored(3, 1500);
  auto right = Stored(4, 1500);
  shell::BattleLocalInterface::Create(left, nullptr);
  ASSERT_TRUE(scene_.Load("BattleLocalSelect"));
  scene_.PressKey(engine::Key::Return);  // one fighter: Play is hidden, nothing happens
  // Ten frames leave time for an unwanted scene change to happen before the active scene is
  // checked.
  Frames(10);
  EXPECT_EQ(Active(), "BattleLocalSelect");
  ChooseFromRoster("rightBox", right, "BattleLocalSelect");
  scene_.PressKey(engine::Key::Return);
  ASSERT_TRUE(WaitForScene("BattleStandBy"));
  EXPECT_EQ(*Profile().StandbyCharactors, (std::vector<core::CharactorPtr>{left, right}));

  for (const char* setup : {"BattleLocalSelect", "BattleRoyalCharaSelect"}) {
    ASSERT_TRUE(scene_.Load(setup));
    scene_.PressKey(engine::Key::Escape);
    EXPECT_TRUE(WaitForScene("Title")) << setup;
  }
}

}  // namespace
}  // namespace doodle::battle
