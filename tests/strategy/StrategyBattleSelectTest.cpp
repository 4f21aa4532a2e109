/*
 * Exercises the team selection screen through its whole round trip: choosing characters, starting
 * a battle or opening the paint scene, and coming back with the teams intact. A press on a
 * picker's offered entry fills its highlighted slot and moves the highlight on, while the manager
 * holds the resulting teams. Leaving the screen destroys that manager, so teams, back action and
 * computer strength travel through the static scene parameters and callbacks, which the tests read
 * and call directly. Scene changes and list building take several frames, so tests wait for them
 * before they look anything up.
 */
#include "strategy/scene/select/StrategyBattleSelectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/Const.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Text.h"
#include "platform/Guid.h"
#include "road/ScreenFixture.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"
#include "strategy/scene/StrategyBattleManager.h"
#include "strategy/scene/StrategyBattleScene.h"
#include "strategy/scene/select/PlayerUI.h"
#include "strategy/scene/select/StrategyBattleSelectScene.h"

namespace doodle::strategy {
namespace {

using core::CharactorPtr;
using engine::Key;
using shell::ShareAllScenes;
using SB = shell::ShareAllScenes::StrategyBattle;
using Teams = StrategyBattleSelectManager::Teams;

// An empty slot becomes "-" instead of being dropped, so comparing two lists also compares the
// positions of their gaps.
std::string Id(const CharactorPtr& c) { return c ? c->id : "-"; }
std::vector<std::string> Ids(const std::vector<CharactorPtr>& list) {
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(Id(c));
  return ids;
}

class StrategyBattleSelectTest : public road::ScreenTest {
 protected:
  // The log sink goes in before the scenes are registered, so messages from loading them are
  // captured too. The lock lets lines arrive from another thread while a test searches them.
  void SetUp() override {
    ScreenTest::SetUp();
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(text);
    });
    RegisterStrategyBattleSelectScene(scene_.engine().scenes());
    RegisterStrategyBattleScene(scene_.engine().scenes());
    RegisterOtherScreens();
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be removed before the fixture's members are
    // destroyed.
    engine::Log::SetSink(nullptr);
    ScreenTest::TearDown();
  }
  bool Logged(std::string_view part) {
    std::lock_guard lock(logMutex_);
    for (const auto& line : log_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // Copies a sample under a fresh id, so storing the same kind twice gives two separate records.
  // The rate is stored along with it because the offered list is ordered by rating.
  CharactorPtr Stored(int kind, int32_t rate) {
    auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind));
    c->id = platform::NewGuid();
    EXPECT_TRUE(store::Repository::MergeCharactor(c));
    EXPECT_TRUE(store::Repository::MergeRate(store::Rate(c->id, rate, scene_.clock)));
    return c;
  }
  // Uses twelve consecutive sample kinds without repeating one, so a character in the wrong slot
  // shows up as a different id. Full(1) gives bosses 1 and 2, left members 3 to 7 and right
  // members 8 to 12.
  static Teams Full(int firstKind) {
    Teams t;
    t.leftBoss = core::Const::GetSampleChara(firstKind);
    t.rightBoss = core::Const::GetSampleChara(firstKind + 1);
    for (int i = 0; i < 5; ++i) {
      t.lefts.push_back(core::Const::GetSampleChara(firstKind + 2 + i));
      t.rights.push_back(core::Const::GetSampleChara(firstKind + 7 + i));
    }
    return t;
  }
  // Opens the screen through the scene flow, as the title and the way back do.
  void Open(Teams teams, std::function<void()> onBack = {}) {
    ASSERT_TRUE(scene_.Load("Title"));
    // Reopen only starts the change from the running title scene. The new manager can be looked up
    // once the wait below has succeeded.
    ASSERT_TRUE(StrategyBattleSelectManager::Reopen(scene_.engine(), std::move(teams), std::move(onBack)));
    ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
  }
  // Looks the manager up on every call, because each opening of the screen creates a new one. A
  // reference kept across a scene change would dangle.
  StrategyBattleSelectManager& Manager() {
    auto* m = scene_.engine().FindComponent<StrategyBattleSelectManager>();
    EXPECT_NE(m, nullptr);
    return *m;
  }
  PlayerUI& Picker(std::string_view name) { return *scene_.Get<PlayerUI>(name); }
  // False for a node that does not exist as well as for one hidden by itself or by a parent.
  bool Shown(std::string_view name) {
    engine::Node* node = scene_.Find(name);
    return node && node->activeInHierarchy();
  }
  // The offered list fills over a few frames.
  void WaitForLists() {
    ASSERT_TRUE(
        WaitUntil([&] { return Picker("PlayerLeftUI").IsPoolBuilt() && Picker("PlayerRightUI").IsPoolBuilt(); }));
  }
  // Lists every lit slot, so comparing with a single name also fails when two slots are lit or
  // none is. Boss and member 2 together would read "boss mob2 ".
  std::string Highlighted(std::string_view picker) {
    PlayerUI& p = Picker(picker);
    std::string lit;
    if (p.BossSlot()->IsSelected()) lit += "boss ";
    for (size_t i = 0; i < 5; ++i)
      if (p.MobSlot(i)->IsSelected()) lit += "mob" + std::to_string(i) + " ";
    return lit;
  }

  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(StrategyBattleSelectTest, ChoosingFillsBossThenFiveMembersThenTheBossAgainAndOnlyTwoFullTeamsMayFight) {
  std::vector<CharactorPtr> own;
  // The ratings become 1501, 1502 and 1503. With the highest first, offered entries 0, 1 and 2 are
  // own[2], own[1] and own[0].
  for (int kind = 1; kind <= 3; ++kind) own.push_back(Stored(kind, 1500 + kind));
  // From the title both teams arrive as empty lists.
  Open(Teams{});
  EXPECT_EQ(Manager()._lefts.size(), 5u) << "an empty team is padded before anything reads it";
  EXPECT_EQ(Manager()._rights.size(), 5u);
  WaitForLists();
  EXPECT_EQ(Picker("PlayerLeftUI").OfferedCount(), 3u) << "own characters only: no samples";
  EXPECT_EQ(Highlighted("PlayerLeftUI"), "boss ");

  // These three appear together, and only once both bosses and all ten members are chosen.
  const char* hidden[] = {"BattleButton", "TimeLimitInputArea", "CastleLifeDropDownArea"};
  auto hiddenAll = [&] {
    for (const char* name : hidden)
      if (Shown(name)) return false;
    return true;
  };
  // Boss, member 1 … 5, and the highlight follows; the same character may fill several slots.
  const std::string expected[] = {"mob0 ", "mob1 ", "mob2 ", "mob3 ", "mob4 ", "boss "};
  for (int press = 0; press < 6; ++press) {
    EXPECT_TRUE(hiddenAll()) << "press " << press;
    // The entries pressed are 0, 1, 2, 0, 1, 2. The boss therefore gets own[2], and the members
    // get own[1], own[0], own[2], own[1], own[0].
    Status pressed = Press("PlayerLeftUI/Offered/" + std::to_string(press % 3));
    ASSERT_TRUE(pressed) << pressed.message();
    EXPECT_EQ(Highlighted("PlayerLeftUI"), expected[press]) << "after press " << press;
  }
  EXPECT_EQ(Id(Manager()._leftBoss), Id(own[2])) << "highest rating first";
  EXPECT_EQ(Ids(Manager()._lefts), Ids({own[1], own[0], own[2], own[1], own[0]}));
  // After the last member the boss slot is active again: the next choice replaces the boss.
  ASSERT_TRUE(Press("PlayerLeftUI/Offered/0"));
  EXPECT_EQ(Id(Manager()._leftBoss), Id(own[2]));
  // The boss received the character it already had, so this line shows where the choice went:
  // landing on member 0 would have turned it into own[2].
  EXPECT_EQ(Id(Manager()._lefts[0]), Id(own[1]));
  EXPECT_TRUE(hiddenAll()) << "the right team is still empty";

  // A press on a slot makes it the one to fill.
  ASSERT_TRUE(Press("PlayerRightUI/Mob3"));
  EXPECT_EQ(Highlighted("PlayerRightUI"), "mob3 ");
  // The draw code names side and slot in one number: 1 and 2 are the left and right boss, 100 +
  // index a left member, 200 + index a right member. Member 3 on the right is 203.
  EXPECT_EQ(Picker("PlayerRightUI").DrawCode(), 203);
  ASSERT_TRUE(Press("PlayerRightUI/Offered/1"));
  EXPECT_EQ(Id(Manager()._rights[3]), Id(own[1]));
  EXPECT_EQ(Highlighted("PlayerRightUI"), "mob4 ");
  ASSERT_TRUE(Press("PlayerRightUI/Boss"));
  EXPECT_EQ(Picker("PlayerRightUI").DrawCode(), 2);
  // Starting from the boss, five choices fill the boss and members 0 to 3, replacing the earlier
  // choice in member 3. Member 4 is left for the press that completes the team.
  for (int press = 0; press < 5; ++press) ASSERT_TRUE(Press("PlayerRightUI/Offered/2"));
  EXPECT_TRUE(hiddenAll()) << "member 4 of the right team is still empty";
  ASSERT_TRUE(Press("PlayerRightUI/Offered/0"));
  for (const char* name : hidden) EXPECT_TRUE(Shown(name)) << name;
  EXPECT_FALSE(Shown("Hint"));
  EXPECT_EQ(scene_.Get<engine::ui::Dropdown>("CastleLifeDropdown")->CaptionText(), "Normal");
}

TEST_F(StrategyBattleSelectTest, TheOfferedListFillsAFewAFrameAndLeavesOutPicturesThatCannotBeShown) {
  for (int i = 0; i < 20; ++i) Stored(1 + i % 30, 1500);
  auto broken = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(4));
  broken->id = platform::NewGuid();
  broken->name = "Smudge";
  broken->base64image = "bm90IGEgcGljdHVyZQ==";
  // The record is stored like the others, so it is up to the picker to drop it: the pool stays at
  // 20 and the log names the character with its id.
  ASSERT_TRUE(store::Repository::MergeCharactor(broken));
  ASSERT_TRUE(scene_.Load("StrategyBattleSelect"));
  PlayerUI& left = Picker("PlayerLeftUI");
  EXPECT_EQ(left.Pool().size(), 20u);
  EXPECT_TRUE(Logged("\"Smudge\" (" + broken->id + ") is left out"));
  // The load stepped one frame: the list waits that frame, then a fixed count a frame.
  EXPECT_EQ(left.OfferedCount(), 0u);
  std::vector<size_t> counts;
  // The limit of ten rounds turns a list that never finishes into a failed comparison instead of
  // an endless loop.
  while (!left.IsPoolBuilt() && counts.size() < 10) {
    scene_.Step();
    counts.push_back(left.OfferedCount());
  }
  // Six entries are added per frame, and the last frame adds the two that remain of 20.
  EXPECT_EQ(counts, (std::vector<size_t>{6, 12, 18, 20}));
  // Twelve to a page: the second page holds the rest.
  EXPECT_TRUE(Shown("PlayerLeftUI/Offered/11"));
  EXPECT_FALSE(Shown("PlayerLeftUI/Offered/12"));
  ASSERT_TRUE(Press("PlayerLeftUI/NextPage"));
  // Entries keep their number across pages, so page two shows 12 to 19 and does not start again at
  // 0.
  EXPECT_FALSE(Shown("PlayerLeftUI/Offered/0"));
  EXPECT_TRUE(Shown("PlayerLeftUI/Offered/19"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("PlayerLeftUI/Page")->DisplayText(), "2 / 2");
}

TEST_F(StrategyBattleSelectTest, ADeviceWithoutOwnCharactersOffersTheSamples) {
  ASSERT_TRUE(scene_.Load("StrategyBattleSelect"));
  // Nothing was stored in this test, so the pool falls back to the complete sample list.
  EXPECT_EQ(Picker("PlayerLeftUI").Pool().size(), core::Const::GetSampleCharas().size());
  WaitForLists();
  ASSERT_TRUE(Press("PlayerLeftUI/Offered/0"));
  EXPECT_EQ(Id(Manager()._leftBoss), Id(core::Const::GetSampleCharas().front()));
}

TEST_F(StrategyBattleSelectTest, TheBattleButtonStartsOneBattleWithBothTeamsAndTheChosenSturdiness) {
  Teams teams = Full(1);
  Open(teams);
  for (const char* name : {"BattleButton", "TimeLimitInputArea", "CastleLifeDropDownArea"})
    EXPECT_TRUE(Shown(name)) << name;
  // Entry 0 gives each castle a life of 1, which the parameters below confirm. It also moves the
  // dropdown off its default, so the reset to entry 1 after the battle can be seen.
  scene_.Get<engine::ui::Dropdown>("CastleLifeDropdown")->SetValue(0);
  auto* battle = scene_.Get<engine::ui::Button>("BattleButton");
  // Two presses in one frame: the first one disables the button.
  battle->Click();
  battle->Click();
  EXPECT_FALSE(battle->interactable);
  EXPECT_EQ(battle->clickCount(), 1);
  // The draw button is locked as well, so a second scene change cannot be started while the battle
  // is loading.
  EXPECT_FALSE(scene_.Get<engine::ui::Button>("PlayerLeftUI/Draw")->interactable);
  ASSERT_TRUE(WaitForScene("StrategyBattle"));
  // The choices reach the battle scene through these static parameters, so they can still be read
  // after the selection screen is gone.
  EXPECT_EQ(SB::battleType, SB::BattleType::Offline);
  EXPECT_EQ(SB::timeLimit, 240);
  EXPECT_EQ(SB::castleLifeLeft, 1);
  EXPECT_EQ(SB::castleLifeRight, 1);
  EXPECT_EQ(Id(SB::bossLeft), Id(teams.leftBoss));
  EXPECT_EQ(Ids(SB::charactorsRight), Ids(teams.rights));
  auto* manager = StrategyBattleManager::instance;
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->Battle().Def().cpuLeft);
  EXPECT_FALSE(manager->Battle().Def().cpuRight) << "two people by default";

  // The end screen's back action reopens the same teams, the sturdiness back at "Normal".
  ASSERT_TRUE(SB::whenBattleEndBackButton);
  // Calls the stored action directly instead of playing the battle through to its end screen.
  SB::whenBattleEndBackButton();
  ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
  EXPECT_EQ(Id(Manager()._leftBoss), Id(teams.leftBoss));
  EXPECT_EQ(Id(Manager()._rightBoss), Id(teams.rightBoss));
  EXPECT_EQ(Ids(Manager()._lefts), Ids(teams.lefts));
  EXPECT_EQ(Ids(Manager()._rights), Ids(teams.rights));
  EXPECT_EQ(scene_.Get<engine::ui::Dropdown>("CastleLifeDropdown")->value(), 1);
}

TEST_F(StrategyBattleSelectTest, TheComputerPlaysTwoPAtTheChosenStrengthAndStaysChosenAfterTheBattle) {
  Open(Full(3));
  EXPECT_FALSE(Shown("CpuStrengthDropdown"));
  ASSERT_TRUE(Press("CpuToggle"));
  ASSERT_TRUE(Shown("CpuStrengthDropdown"));
  // _rightCpu is optional: empty means that a person plays the right side, and a value is the
  // strength handed to the battle as cpuConsecutiveWins.
  EXPECT_EQ(Manager()._rightCpu, 5) << "normal first";
  scene_.Get<engine::ui::Dropdown>("CpuStrengthDropdown")->SetValue(2);
  EXPECT_EQ(Manager()._rightCpu, 18);
  ASSERT_TRUE(Press("BattleButton"));
  ASSERT_TRUE(WaitForScene("StrategyBattle"));
  auto* manager = StrategyBattleManager::instance;
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->Battle().Def().cpuLeft);
  EXPECT_TRUE(manager->Battle().Def().cpuRight);
  EXPECT_EQ(manager->Battle().Def().cpuConsecutiveWins, 18);
  SB::whenBattleEndBackButton();
  ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
  // The strength came back with the teams, and the dropdown found its entry from the value: 18 is
  // entry 2.
  EXPECT_EQ(Manager()._rightCpu, 18);
  EXPECT_EQ(scene_.Get<engine::ui::Dropdown>("CpuStrengthDropdown")->value(), 2);

  // The title opens the screen for two people again.
  ASSERT_TRUE(shell::SceneChanger::Of(scene_.engine()).GoToStrategyBattleSelectManager(nullptr, nullptr, {}, {}, {}));
  ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
  EXPECT_FALSE(Manager()._rightCpu);
}

// The drawing comes back after the team screen's controller is gone; the teams must come back whole.
TEST_F(StrategyBattleSelectTest, ADrawingLandsInItsSlotAndEverythingElseIsKept) {
  struct Case {
    const char* slot;
    int code;
  };
  // One boss, one right member and one left member cover three of the four code ranges, each
  // paired with the slot that has to produce it.
  for (const Case c : {Case{"PlayerLeftUI/Boss", 1}, Case{"PlayerRightUI/Mob3", 203}, Case{"PlayerLeftUI/Mob0", 100}}) {
    SCOPED_TRACE(c.slot);
    const Teams before = Full(5);
    int backs = 0;
    Open(before, [&backs] { ++backs; });
    // Set to something other than the default, so that finding entry 1 after the return proves a
    // reset.
    scene_.Get<engine::ui::Dropdown>("CastleLifeDropdown")->SetValue(2);
    ASSERT_TRUE(Press(c.slot));
    // The part before the slash is the picker, whose own draw button must be used:
    // "PlayerRightUI/Mob3" leads to "PlayerRightUI/Draw".
    const std::string picker = std::string(c.slot).substr(0, std::string(c.slot).find('/'));
    auto* draw = scene_.Get<engine::ui::Button>(picker + "/Draw");
    draw->Click();
    draw->Click();
    EXPECT_EQ(draw->clickCount(), 1) << "one press opens the paint scene once";
    EXPECT_EQ(Manager().nowSelected, c.code);
    ASSERT_TRUE(WaitForScene("Paint"));
    EXPECT_EQ(scene_.engine().FindComponent<StrategyBattleSelectManager>(), nullptr);

    // Full(5) uses kinds 5 to 16, so kind 30 cannot be mistaken for a character that was already
    // in a team.
    auto drawn = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(30));
    ASSERT_TRUE(ShareAllScenes::Paint::whenCharaCreated);
    ShareAllScenes::Paint::whenCharaCreated(drawn);
    ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
    Teams expected = before;
    // The expectation is the earlier teams with just this one slot replaced, so the comparisons
    // below also catch any other slot that changed or was lost.
    StrategyBattleSelectManager::PutIntoSlot(expected, c.code, drawn);
    EXPECT_EQ(Id(Manager()._leftBoss), Id(expected.leftBoss));
    EXPECT_EQ(Id(Manager()._rightBoss), Id(expected.rightBoss));
    EXPECT_EQ(Ids(Manager()._lefts), Ids(expected.lefts));
    EXPECT_EQ(Ids(Manager()._rights), Ids(expected.rights));
    EXPECT_EQ(scene_.Get<engine::ui::Dropdown>("CastleLifeDropdown")->value(), 1) << "the sturdiness is not carried";
    ASSERT_TRUE(Press("BackButton"));
    // backs is local to this round of the loop and captured by reference, so the back action has
    // to be used up before the round ends.
    EXPECT_EQ(backs, 1) << "the back action survives the round trip";
  }

  // Back out of the paint scene without a character: the same teams.
  const Teams before = Full(8);
  Open(before);
  // No slot was pressed beforehand, so drawing starts from whichever slot the picker has active by
  // itself.
  ASSERT_TRUE(Press("PlayerRightUI/Draw"));
  ASSERT_TRUE(WaitForScene("Paint"));
  ASSERT_TRUE(ShareAllScenes::Paint::whenBack);
  ShareAllScenes::Paint::whenBack();
  ASSERT_TRUE(WaitForScene("StrategyBattleSelect"));
  EXPECT_EQ(Id(Manager()._rightBoss), Id(before.rightBoss));
  EXPECT_EQ(Ids(Manager()._lefts), Ids(before.lefts));
  EXPECT_EQ(Ids(Manager()._rights), Ids(before.rights));
}

// The gauntlet's standby lays the boss and the members out side by side under one parent, and has no
// draw button: the picker must still fill the member it lit.
TEST_F(StrategyBattleSelectTest, APickerOnSlotsOfAnotherLayoutFillsTheSlotItLit) {
  core::CharactorPtr boss;
  std::vector<CharactorPtr> members;
  int writes = 0;
  PlayerUI* picker = nullptr;
  // The factory runs during Load and captures these locals by reference. That is how the test gets
  // hold of the picker the scene creates.
  scene_.engine().scenes().Register("PickerOnly", [&](engine::SceneContext& context) {
    engine::Node& row = context.root.AddChild("Row");
    row.SetRect(0, 0, 720, 120);
    picker = &context.root.AddComponent<PlayerUI>();
    // Child 0 is the boss and children 1 to 5 are the members, so a member's index is one less
    // than its place in the row.
    for (int i = 0; i < 6; ++i) {
      auto& slot = CharaForUIStrategySelect::Create(row, "Slot" + std::to_string(i), {i * 120.0f, 0, 112, 120});
      if (i == 0)
        picker->ChoosedBoss = slot.node().Ref();
      else
        picker->ChoosedMobs.push_back(slot.node().Ref());
    }
    engine::Node& list = context.root.AddChild("List");
    list.SetRect(0, 200, 720, 120);
    list.AddComponent<engine::ui::Grid>().cellSize = {112, 112};
    picker->SelectorParent = list.Ref();
  });
  ASSERT_TRUE(scene_.Load("PickerOnly"));
  const auto& samples = core::Const::GetSampleCharas();
  // The picker reads and writes boss and members through these four functions, so the team stays
  // in the test's own variables. The final 2 selects the right side, which gives the draw code 202
  // below.
  picker->Init([&] { return boss; }, [&](CharactorPtr c) { boss = std::move(c); }, [&] { return members; },
               [&](std::vector<CharactorPtr> m) {
                 members = std::move(m);
                 ++writes;
               },
               {samples[1], samples[2], samples[3]}, {}, 2);
  EXPECT_EQ(members.size(), 5u);
  EXPECT_EQ(writes, 1) << "the padded team is handed back once";
  // The list waits out the first frame after Init, and its three entries fit into the second.
  scene_.StepFrames(2);
  ASSERT_TRUE(picker->IsPoolBuilt());
  ASSERT_TRUE(Press("Slot3"));  // member 3 of 5, the fourth child of its parent
  // Taking the position under the parent for the member index would give 3 here.
  EXPECT_EQ(picker->SelectedMobsIndex(), 2);
  EXPECT_EQ(picker->DrawCode(), 202);
  ASSERT_TRUE(Press("List/1"));
  // Entry 1 of the list is samples[2]. It must land in member 2 alone, with the other four slots
  // still empty but present.
  EXPECT_EQ(Ids(members), Ids({nullptr, nullptr, samples[2], nullptr, nullptr}));
  EXPECT_EQ(Id(picker->MobSlot(2)->Shown()), Id(samples[2]));
  EXPECT_EQ(picker->SelectedMobsIndex(), 3);
  EXPECT_FALSE(boss);
  EXPECT_FALSE(picker->IsComplete());
}

TEST_F(StrategyBattleSelectTest, AnUnknownSlotCodeIsAnError) {
  Teams teams;
  // Values around the valid codes: 0 and 3 on either side of the bosses, 99 just below the left
  // members, 300 above the right members, and a negative one.
  for (int code : {0, 3, 99, 300, -1}) {
    try {
      StrategyBattleSelectManager::PutIntoSlot(teams, code, core::Const::GetSampleChara(1));
      ADD_FAILURE() << code;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "そんなnowSelectedない " + std::to_string(code));
    }
  }
}

TEST_F(StrategyBattleSelectTest, TheKeyboardWalksToTheOfferedListAndReturnChooses) {
  // With a single character stored the list has one entry, so every Return below chooses the same
  // one.
  Stored(2, 1500);
  Open(Teams{});
  WaitForLists();
  scene_.PressKey(Key::Tab);
  // Tab walks the screen until the first offered entry of the left picker has the focus.
  for (int i = 0; i < 40; ++i) {
    engine::Node* focused = scene_.engine().focus().Focused();
    if (focused && focused->name() == "PlayerLeftUI/Offered/0") break;
    scene_.PressKey(Key::Tab);
  }
  ASSERT_NE(scene_.engine().focus().Focused(), nullptr);
  ASSERT_EQ(scene_.engine().focus().Focused()->name(), "PlayerLeftUI/Offered/0");
  // Focus stays on the entry while the highlight moves, so six presses fill the boss and all five
  // members.
  for (int i = 0; i < 6; ++i) scene_.PressKey(Key::Return);
  EXPECT_TRUE(Manager()._leftBoss);
  EXPECT_EQ(std::count(Manager()._lefts.begin(), Manager()._lefts.end(), nullptr), 0);
  // Arrows reach the slots above the list.
  scene_.PressKey(Key::Up);
  ASSERT_NE(scene_.engine().focus().Focused(), nullptr);
  EXPECT_NE(scene_.engine().focus().Focused()->name().find("PlayerLeftUI/"), std::string::npos);
  EXPECT_TRUE(Shown("KeysLeft"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("KeysRight")->DisplayText(),
            "2P keys: 6〜0 summon  P level  O boss  I special");
}

}  // namespace
}  // namespace doodle::strategy
