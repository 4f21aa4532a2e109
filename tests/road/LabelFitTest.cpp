#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Button.h"
#include "road/RoadFixture.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "strategy/scene/select/CharaForUIStrategySelect.h"
#include "strategy/scene/select/PlayerUI.h"

namespace doodle::road {
namespace {

// Lines of the text at the font's cell widths: ASCII at half the size, everything else at the
// whole size. Wrapping is at spaces, as the window's text does it.
std::vector<float> LineWidths(std::string_view text, int size, float room) {
  std::vector<float> lines{0};
  float word = 0;
  auto endWord = [&] {
    if (lines.back() > 0 && lines.back() + word > room) lines.push_back(0);
    lines.back() += word;
    word = 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (c == '\n') {
      endWord();
      lines.push_back(0);
    } else if (c == ' ') {
      word += size / 2.0f;
      endWord();
    } else {
      word += c < 0x80 ? size / 2.0f : static_cast<float>(size);
    }
  }
  endWord();
  return lines;
}

// Button labels that only fit by shrinking come out at 16 px beside their 32 px neighbours.
class LabelFitTest : public RoadTest {
 protected:
  void ExpectLabelsFit(std::string_view scene) {
    for (engine::Scene* loaded : Game().engine().scenes().ScenesInDrawOrder())
      for (auto* button : loaded->root().GetComponentsInChildren<engine::ui::Button>()) {
        if (!button->node().activeInHierarchy()) continue;
        const engine::Rect rect = button->node().WorldRect();
        const float room = rect.width - 16;  // the label's inset on both sides
        // The first row takes the font size; each further one the font's line box, 47/32 of it.
        const float lineBox = static_cast<float>(button->fontSize) * 47 / 32;
        const int rows = 1 + std::max(0, static_cast<int>((rect.height - 20 - button->fontSize) / lineBox));
        for (bool japanese : {false, true}) {
          const std::string_view label = button->label.Resolve(japanese);
          const auto lines = LineWidths(label, button->fontSize, room);
          const bool fits = static_cast<int>(lines.size()) <= rows &&
                            std::all_of(lines.begin(), lines.end(), [&](float w) { return w <= room; });
          EXPECT_TRUE(fits) << scene << ": " << button->node().name() << " \"" << label << "\" at " << button->fontSize
                            << " px in " << rect.width << " × " << rect.height;
        }
      }
  }
};

TEST_F(LabelFitTest, EveryButtonLabelFitsAtItsSizeInBothLanguages) {
  for (int kind = 1; kind <= 3; ++kind) StoredCharactor(kind, 1500);
  StartGame();
  std::vector<std::string_view> scenes{shell::scene::Title};
  for (auto name : shell::scene::kModeScenes) scenes.push_back(name);
  for (auto name : scenes) {
    ASSERT_TRUE(Game().Load(name));
    Frames(3);
    ExpectLabelsFit(name);
  }
  // The title with the treasure box ready to open.
  ASSERT_TRUE(Game().Load(shell::scene::Title));
  Game().clock.AdvanceSeconds(16 * 60);
  Frames(3);
  ExpectLabelsFit("Title (treasure ready)");
  // The standby screen of a pending duel, during its countdown.
  auto a = StoredCharactor(4, 1500), b = StoredCharactor(5, 1500);
  ASSERT_TRUE(shell::SceneChanger::Of(Game().engine())
                  .GoToBattleStandBy(core::Const::BattleType::VsLocal, {a, b}, {1500, 1500}));
  ASSERT_TRUE(WaitForScene(shell::scene::BattleStandBy));
  CloseAdvertisement();
  ExpectLabelsFit("BattleStandBy (counting down)");
  // The roster as the setup screens open it: a pick button beside each detail button.
  auto entries = shell::CharaChoosesCharactor::GetLocalCharactors(true);
  ASSERT_TRUE(entries);
  shell::CharaChooseInterface::Create([] {}, std::move(*entries), [](core::CharactorPtr) {});
  ASSERT_TRUE(Game().Load(shell::scene::CharaChoose));
  Frames(3);
  ExpectLabelsFit("CharaChoose (pick)");
  // The detail screen over it, a character in it.
  ASSERT_TRUE(Press("Chara0/Detail"));
  ASSERT_TRUE(StepUntil([&] { return Shown("DetailCard"); }, 2, false));
  ExpectLabelsFit("CharaDetail");
  // The paint screen's panels: the photo list, the cut and the finished character.
  ASSERT_TRUE(Game().Load(shell::scene::Paint));
  Frames(3);
  ASSERT_TRUE(Press("PhotoButton"));
  ExpectLabelsFit("Paint (photo list)");
  ASSERT_TRUE(Press("FileCancelButton"));
  DrawStroke({{8, 8}, {30, 30}});
  ASSERT_TRUE(Press("ScissorsButton"));
  ExpectLabelsFit("Paint (cutting)");
  ASSERT_TRUE(Press("CutCancelButton"));
  ASSERT_TRUE(Press("FinishButton"));
  ExpectLabelsFit("Paint (finished)");
}

// Team slots show any stored name on one line beside its cost: cut, never spilling or overlapping.
TEST_F(LabelFitTest, TeamSlotNamesStayInTheirLineAboveTheCost) {
  const char* names[] = {"Supercalifragilisticexpialidocious", "MMMMMMMMMMMMWWWW", "とてもながいなまえのきゃらくたー",
                         "Aあいうえおかきくけこさしすせそ", "Bob"};
  int kind = 1;
  for (const char* name : names) {
    auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind++));
    c->id = platform::NewGuid();
    c->name = name;
    ASSERT_TRUE(store::Repository::MergeCharactor(c));
  }
  StartGame();
  ASSERT_TRUE(Game().Load(shell::scene::StrategyBattleSelect));
  ASSERT_TRUE(StepUntil([&] {
    auto* left = Game().Get<strategy::PlayerUI>("PlayerLeftUI");
    return left && left->IsPoolBuilt();
  }));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Press("PlayerLeftUI/Offered/" + std::to_string(i % 5)));
  Frames(2);
  int checked = 0, cut = 0;
  std::vector<strategy::CharaForUIStrategySelect*> slots;
  for (engine::Scene* loaded : Game().engine().scenes().ScenesInDrawOrder())
    for (auto* slot : loaded->root().GetComponentsInChildren<strategy::CharaForUIStrategySelect>())
      slots.push_back(slot);
  for (auto* slot : slots) {
    engine::Node* name = slot->NameText.Get();
    if (!slot->node().activeInHierarchy() || !name || !slot->Shown()) continue;
    const auto* label = name->GetComponent<engine::ui::Text>();
    const engine::Rect box = name->WorldRect(), whole = slot->node().WorldRect();
    const std::string shown(label->DisplayText());
    const auto lines = LineWidths(shown, label->fontSize, 1e9f);
    EXPECT_LE(lines.front(), box.width) << slot->node().name() << " \"" << shown << "\"";
    EXPECT_TRUE(box.x >= whole.x && box.Right() <= whole.Right()) << slot->node().name();
    if (engine::Node* cost = slot->CostText.Get()) {
      EXPECT_LE(box.y + box.height, cost->WorldRect().y) << slot->node().name() << ": the name runs into the cost";
    }
    ++checked;
    if (shown.ends_with("…")) ++cut;
  }
  EXPECT_GE(checked, 11) << "the offered list and the chosen slots";
  EXPECT_GE(cut, 4) << "the long names are cut";
}

// The roster's word on a deleted character keeps its 32 px for a long name, in either language.
TEST_F(LabelFitTest, TheDeletedCharactersNoticeFitsAtItsSize) {
  auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(1));
  c->id = platform::NewGuid();
  c->name = "とてもながいなまえのきゃらくたー";
  ASSERT_TRUE(store::Repository::MergeCharactor(c));
  StartGame();
  ASSERT_TRUE(Game().Load(shell::scene::CharaChoose));
  ASSERT_TRUE(StepUntil([&] { return Shown("Chara0/Detail"); }, 2, false));
  ASSERT_TRUE(Press("Chara0/Detail"));
  ASSERT_TRUE(StepUntil([&] { return Shown("DeleteButton"); }, 2, false));
  ASSERT_TRUE(Press("DeleteButton"));
  ASSERT_TRUE(Press("ConfirmYes"));
  ASSERT_TRUE(StepUntil([&] { return Shown("NoticeText"); }, 2, false));
  const auto* notice = Game().Get<engine::ui::Text>("NoticeText");
  const engine::Rect box = Game().Find("NoticeText")->WorldRect();
  const float lineBox = static_cast<float>(notice->fontSize) * 47 / 32;
  const int rows = 1 + static_cast<int>((box.height - notice->fontSize) / lineBox);
  for (bool japanese : {false, true}) {
    const std::string text(notice->value.Resolve(japanese));
    const auto lines = LineWidths(text, notice->fontSize, box.width);
    EXPECT_LE(static_cast<int>(lines.size()), rows) << text;
    for (float width : lines) EXPECT_LE(width, box.width) << text;
  }
}

}  // namespace
}  // namespace doodle::road
