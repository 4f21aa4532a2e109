/*
 * Drives the paint scene from the outside, with button presses, keys and pointer strokes, and
 * checks the canvas, the history and the screens around it. A typical path is to draw, press
 * FinishButton to turn the drawing into a character in the name panel, and press NameFinishButton
 * to store it and report it through whenCharaCreated. Scissors and the name panel are modes laid
 * over normal drawing, and Escape leaves the topmost one first. Callbacks and language are set
 * before Open() where a test needs other values than the fixture's.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "paint/scene/NameAndColorSetting.h"
#include "paint/scene/PaintSceneFixture.h"
#include "platform/Base64.h"
#include "platform/Png.h"
#include "shell/CharaStatusView.h"

namespace doodle::paint::testing {
namespace {

using ::testing::ElementsAre;
using Mode = PaintSceneManager::Mode;

TEST_F(PaintSceneTest, OpensWithPencilSelectedAndNothingToUndo) {
  Open();
  EXPECT_EQ(m().mainCanvas().tools().SelectedTool(), Tools::Kind::Pencil);
  // The button of the selected tool is the disabled one, so a button that cannot be pressed here
  // marks the current choice.
  EXPECT_FALSE(Interactable("PencilButton"));
  EXPECT_TRUE(Interactable("EraserButton"));
  EXPECT_FALSE(Interactable("UndoButton"));
  EXPECT_FALSE(Interactable("RedoButton"));
  EXPECT_FALSE(Active("NamePanel"));
  EXPECT_FALSE(Active("NormalToolsBlocker"));
  // 50 pixels at a whole-number scale.
  const engine::Rect r = m().canvasView().PictureRect();
  EXPECT_EQ(r.width, 50.0f * PaintSceneManager::kCanvasScale);
  EXPECT_EQ(r.height, r.width);
}

TEST_F(PaintSceneTest, StrokeThroughTheScenePaintsTheRowAndEnablesUndo) {
  Open();
  // The pointer jumps from column 5 to 9 in one move, so the canvas has to fill in columns 6 to 8
  // itself. The whole stroke is one step, which a single undo removes.
  Drag({{5, 7}, {9, 7}});
  EXPECT_THAT(Painted(Drawing()), ElementsAre(Pixel{5, 7}, Pixel{6, 7}, Pixel{7, 7}, Pixel{8, 7}, Pixel{9, 7}));
  EXPECT_TRUE(Interactable("UndoButton"));
  EXPECT_FALSE(Interactable("RedoButton"));
  ASSERT_TRUE(scene_.Press("UndoButton").ok());
  EXPECT_TRUE(Painted(Drawing()).empty());
  EXPECT_FALSE(Interactable("UndoButton"));
  EXPECT_TRUE(Interactable("RedoButton"));
}

TEST_F(PaintSceneTest, ElevenStrokesTenUndosThroughTheButtons) {
  Open();
  engine::Picture afterFirst;
  for (int i = 0; i < 11; ++i) {
    // Columns 0, 4, 8 up to 40: eleven separate pixels, so each tap changes the drawing and makes
    // its own step.
    TapPixel(i * 4, 10);
    if (i == 0) afterFirst = Drawing();
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Interactable("UndoButton")) << i;
    ASSERT_TRUE(scene_.Press("UndoButton").ok());
  }
  // Ten steps are kept: the first stroke cannot be undone.
  EXPECT_FALSE(Interactable("UndoButton"));
  EXPECT_TRUE(Interactable("RedoButton"));
  EXPECT_EQ(Drawing(), afterFirst);
  ASSERT_TRUE(scene_.Press("RedoButton").ok());
  EXPECT_TRUE(Interactable("UndoButton"));
  // The first stroke, which can no longer be undone, plus the one just brought back.
  EXPECT_EQ(Painted(Drawing()).size(), 2u);
  // A new stroke drops the redo list.
  TapPixel(1, 1);
  EXPECT_FALSE(Interactable("RedoButton"));
}

TEST_F(PaintSceneTest, BucketFillsTheEmptyCanvasAndEraserClearsTwoByTwo) {
  Open();
  ASSERT_TRUE(scene_.Press("BucketButton").ok());
  EXPECT_FALSE(Interactable("BucketButton"));
  EXPECT_TRUE(Interactable("PencilButton"));
  TapPixel(25, 25);
  EXPECT_EQ(Painted(Drawing()).size(), 2500u);
  ASSERT_TRUE(scene_.Press("EraserButton").ok());
  TapPixel(49, 49);  // shrinks at the top-right edge
  TapPixel(10, 10);
  // At (49, 49) only one pixel of the 2 x 2 eraser is on the canvas, while at (10, 10) it clears
  // columns and rows 10 to 11. That is 1 + 4 = 5 fewer, leaving 2495.
  EXPECT_EQ(Painted(Drawing()).size(), 2500u - 1 - 4);
  EXPECT_EQ(Drawing().At(49, 49).a, 0);
  EXPECT_EQ(Drawing().At(11, 11).a, 0);
}

TEST_F(PaintSceneTest, ColourPickerColourPaints) {
  Open();
  auto* picker = scene_.Get<engine::ui::ColorPicker>("ColorPicker");
  ASSERT_NE(picker, nullptr);
  // Press the top-right of the saturation/value square: full saturation and value at hue 0.
  const engine::Rect square = picker->SquareRect();
  scene_.input().PushPointerDown(0, square.Right() - 1, square.y + 1);
  scene_.Step();
  scene_.input().PushPointerUp(0, square.Right() - 1, square.y + 1);
  scene_.Step();
  TapPixel(3, 3);
  const engine::Rgba8 p = Drawing().At(3, 3);
  // The press is one unit inside the corner, so the colour is nearly but not exactly pure red,
  // hence limits instead of an exact value.
  EXPECT_GT(p.r, 240);
  EXPECT_LT(p.g, 20);
  EXPECT_EQ(p.a, 255);
}

// A cut keeps what is inside the outline and clears the rest. A tap is an outline of one pixel, so
// 2499 of the 2500 filled pixels go, and one undo has to bring them all back.
TEST_F(PaintSceneTest, ScissorsTapKeepsOnlyThePixelUnderIt) {
  Open();
  ASSERT_TRUE(scene_.Press("BucketButton").ok());
  TapPixel(0, 0);
  ASSERT_TRUE(scene_.Press("ScissorsButton").ok());
  EXPECT_EQ(m().mode(), Mode::Cutting);
  EXPECT_TRUE(Active("NormalToolsBlocker"));
  // The normal tools are covered while cutting.
  EXPECT_FALSE(scene_.Press("UndoButton").ok());
  // Taken after entering the cutting mode, so the one extra step is the cut itself.
  const size_t steps = m().mainCanvas().HistoryCount();
  TapPixel(20, 30);
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_FALSE(Active("NormalToolsBlocker"));
  EXPECT_THAT(Painted(Drawing()), ElementsAre(Pixel{20, 30}));
  EXPECT_EQ(m().mainCanvas().HistoryCount(), steps + 1);
  EXPECT_EQ(scene_.audio.effects.back(), "scissor");
  ASSERT_TRUE(scene_.Press("UndoButton").ok());
  EXPECT_EQ(Painted(Drawing()).size(), 2500u);
}

TEST_F(PaintSceneTest, ScissorsSquareOutlineKeepsTheInside) {
  Open();
  ASSERT_TRUE(scene_.Press("BucketButton").ok());
  TapPixel(0, 0);
  ASSERT_TRUE(scene_.Press("ScissorsButton").ok());
  // The last point stops one pixel short of the start, so the cut has to close the outline itself.
  Drag({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 11}});
  const auto kept = Painted(Drawing());
  // The outline belongs to the kept part: columns and rows 10 to 30 inclusive are 21 each, 441
  // pixels in all. Without the outline it would be 19 x 19 = 361.
  EXPECT_EQ(kept.size(), 21u * 21u);
  EXPECT_EQ(Drawing().At(20, 20).a, 255);
  EXPECT_EQ(Drawing().At(0, 0).a, 0);
  EXPECT_EQ(Drawing().At(49, 49).a, 0);
  EXPECT_EQ(Drawing().At(31, 20).a, 0);
}

TEST_F(PaintSceneTest, EscapeCancelsTheCutWithoutAStep) {
  Open();
  TapPixel(4, 4);
  ASSERT_TRUE(scene_.Press("ScissorsButton").ok());
  scene_.input().PushKeyPress(engine::Key::Escape);
  scene_.Step();
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_FALSE(Active("NormalToolsBlocker"));
  // The one step is the tap before the scissors were chosen.
  EXPECT_EQ(m().mainCanvas().HistoryCount(), 1u);
  TapPixel(6, 6);  // the pencil paints again, the overlay is gone
  EXPECT_EQ(Painted(Drawing()).size(), 2u);
}

TEST_F(PaintSceneTest, KeyboardShortcutsForHistoryAndTools) {
  Open();
  TapPixel(1, 1);
  TapPixel(2, 2);
  // The held keys are queued before the pressed key, so the same frame sees them as already down.
  // They are released in a frame of their own, so that a Ctrl from one chord cannot leak into the
  // next.
  auto chord = [&](std::initializer_list<engine::Key> held, engine::Key key) {
    for (engine::Key k : held) scene_.input().PushKeyDown(k);
    scene_.input().PushKeyPress(key);
    scene_.Step();
    for (engine::Key k : held) scene_.input().PushKeyUp(k);
    scene_.Step();
  };
  // Painted pixels go 2, 1, 0 with two undos, then 1 with Ctrl+Y and 2 with Ctrl+Shift+Z, so both
  // redo chords are covered.
  chord({engine::Key::Ctrl}, engine::Key::Z);
  EXPECT_EQ(Painted(Drawing()).size(), 1u);
  chord({engine::Key::Ctrl}, engine::Key::Z);
  EXPECT_EQ(Painted(Drawing()).size(), 0u);
  chord({engine::Key::Ctrl}, engine::Key::Y);
  EXPECT_EQ(Painted(Drawing()).size(), 1u);
  chord({engine::Key::Ctrl, engine::Key::Shift}, engine::Key::Z);
  EXPECT_EQ(Painted(Drawing()).size(), 2u);
  EXPECT_TRUE(Interactable("UndoButton"));
  EXPECT_FALSE(Interactable("RedoButton"));

  chord({}, engine::Key::B);
  EXPECT_EQ(m().mainCanvas().tools().SelectedTool(), Tools::Kind::Baketsu);
  EXPECT_FALSE(Interactable("BucketButton"));
  chord({}, engine::Key::E);
  EXPECT_EQ(m().mainCanvas().tools().SelectedTool(), Tools::Kind::Eraser);
  chord({}, engine::Key::P);
  EXPECT_EQ(m().mainCanvas().tools().SelectedTool(), Tools::Kind::Pencil);
  chord({}, engine::Key::G);
  EXPECT_TRUE(m().GridShown());
  chord({}, engine::Key::S);
  EXPECT_EQ(m().mode(), Mode::Cutting);
}

// The first finger has already touched down at (5, 5) when the second arrives, so the stroke must
// be taken back as well as stopped: no pixel and no history step may remain, even though the first
// finger goes on moving.
TEST_F(PaintSceneTest, ASecondFingerAnywhereStopsTheStroke) {
  Open();
  engine::Vec2 a = At(5, 5), b = At(10, 5);
  scene_.input().PushPointerDown(1, a.x, a.y);
  scene_.Step();
  // The second finger lands on the background, not on the canvas.
  scene_.input().PushPointerDown(2, 640, 700);
  scene_.Step();
  scene_.input().PushPointerMove(1, b.x, b.y);
  scene_.Step();
  scene_.input().PushPointerUp(1, b.x, b.y);
  scene_.input().PushPointerUp(2, 640, 700);
  scene_.Step();
  EXPECT_TRUE(Painted(Drawing()).empty());
  EXPECT_FALSE(m().mainCanvas().CanUndo());
  TapPixel(7, 7);  // all lifted: painting works again
  EXPECT_THAT(Painted(Drawing()), ElementsAre(Pixel{7, 7}));
}

TEST_F(PaintSceneTest, PreviewFollowsTheDrawingAndNamesTheRankAsTheFinishPanelDoes) {
  Open();
  EXPECT_EQ(m().PreviewText(), "Nothing drawn yet");
  Drag({{10, 10}, {40, 40}});
  const std::string preview(m().PreviewText());
  EXPECT_THAT(preview, ::testing::HasSubstr("Cost "));
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  const std::string panel(scene_.Get<engine::ui::Text>("RankText")->DisplayText());
  // rfind with position 0 can match only at the very start, so this is a prefix test. The prefix
  // is six characters long, which is why substr(6) below gives the bare rank.
  ASSERT_EQ(panel.rfind("Rank: ", 0), 0u) << panel;
  // The line breaks on both sides make the rank match as a whole line, so a label that is merely
  // the start of a longer one does not pass.
  EXPECT_THAT(preview, ::testing::HasSubstr("\nRank " + panel.substr(6) + "\n"));
}

TEST_F(PaintSceneTest, GridButtonTogglesThePixelGrid) {
  Open();
  EXPECT_FALSE(Active("PixelGrid"));
  ASSERT_TRUE(scene_.Press("GridButton").ok());
  EXPECT_TRUE(Active("PixelGrid"));
  TapPixel(3, 3);  // the grid does not take the pointer
  EXPECT_EQ(Painted(Drawing()).size(), 1u);
  ASSERT_TRUE(scene_.Press("GridButton").ok());
  EXPECT_FALSE(Active("PixelGrid"));
}

TEST_F(PaintSceneTest, BackButtonLeavesForTheTitle) {
  Open();
  ASSERT_TRUE(scene_.Press("BackButton").ok());
  // The scene change is given several frames to complete before the active scene is read.
  scene_.StepFrames(10);
  EXPECT_EQ(scene_.engine().scenes().ActiveSceneName(), "Title");
}

TEST_F(PaintSceneTest, FinishOpensThePanelWithTheGeneratedCharacter) {
  Open();
  Drag({{10, 10}, {40, 40}});
  // A copy, so the generation below works from the very picture that was finished.
  const engine::Picture drawn = Drawing();
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(Active("NamePanel"));
  EXPECT_EQ(m().mode(), Mode::Finishing);

  // The same generation, and the hue drawn right after it from the reseeded generator.
  auto expected = core::Charactor::GenerateCharactor(drawn, core::LANGUAGE::ENGLISH);
  ASSERT_TRUE(expected.ok());
  const float expectedHue = engine::Random::Global().Range(0.0f, 1.0f);
  EXPECT_EQ(scene_.Get<engine::ui::InputField>("CharaNameInput")->text(), (*expected)->name);
  EXPECT_FLOAT_EQ(scene_.Get<engine::ui::ColorPicker>("HissatsuColorPicker")->hue(), expectedHue);
  int rank = 0;
  // This call also fills in rank, which the rank label below needs, so the two checks cannot
  // change places.
  EXPECT_EQ(scene_.Get<engine::ui::Text>("CommentText")->DisplayText(),
            (*expected)->GetCommentAndRank(rank, core::LANGUAGE::ENGLISH));
  // What the drawing became: element, rank letter and the seven statistics as bars.
  EXPECT_EQ(scene_.Get<engine::ui::Text>("ElementName")->DisplayText(),
            "Element: " + shell::chara_status::ElementName((*expected)->MyZokusei()).english);
  EXPECT_EQ(scene_.Get<engine::ui::Text>("RankText")->DisplayText(),
            "Rank: " + std::string(shell::chara_status::RankLabel(rank)));
  const auto statistics = shell::chara_status::SevenStatistics(**expected);
  for (size_t i = 0; i < statistics.size(); ++i) {
    const std::string bar = "Stat" + std::to_string(i);
    EXPECT_EQ(scene_.Get<engine::ui::Text>(bar + "Label")->DisplayText(), statistics[i].label.english);
    EXPECT_EQ(scene_.Get<engine::ui::Text>(bar + "Value")->DisplayText(), std::to_string(statistics[i].value));
    // A bar is filled in proportion to value over max: a statistic at half its maximum fills half
    // the track. The small tolerance allows for float rounding.
    const float track = scene_.Find(bar + "Track")->WorldRect().width;
    EXPECT_NEAR(scene_.Find(bar + "Fill")->WorldRect().width,
                track * static_cast<float>(statistics[i].value) / static_cast<float>(statistics[i].max), 0.01f)
        << bar;
  }
  // Opening the panel only generates the character; nothing is stored until NameFinishButton.
  EXPECT_EQ(StoredCount(), 0u);
}

TEST_F(PaintSceneTest, NamePanelStoresAndCallsBackOnce) {
  Open();
  Drag({{10, 10}, {40, 40}});
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Type("CharaNameInput", "", false).ok());
  // Replace the generated name: select all is not a thing here, so clear through the field.
  scene_.Get<engine::ui::InputField>("CharaNameInput")->SetText("Blob");
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  ASSERT_EQ(created_.size(), 1u);
  EXPECT_EQ(created_[0]->name, "Blob");
  // The special move field was left empty, so the English default is used.
  EXPECT_EQ(created_[0]->hissatsuwazaName, "SPECIAL ATTACK");
  EXPECT_FLOAT_EQ(created_[0]->hissatsuwazaColor, scene_.Get<engine::ui::ColorPicker>("HissatsuColorPicker")->hue());
  ASSERT_EQ(StoredCount(), 1u);
  // Storing a character also creates a rate entry under its id.
  EXPECT_TRUE(store::Repository::GetRate(created_[0]->id).ok());

  // Pressed again: stored again (same record), nothing called.
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  EXPECT_EQ(created_.size(), 1u);
  EXPECT_EQ(StoredCount(), 1u);
}

TEST_F(PaintSceneTest, TypedSpecialMoveNameIsKeptAndJapaneseDefault) {
  // Set after SetUp chose English and before Open(), so the scene comes up in Japanese.
  store::UserInfo::Instance().language = core::LANGUAGE::JAPANESE;
  Open();
  EXPECT_EQ(m().language(), core::LANGUAGE::JAPANESE);
  TapPixel(10, 10);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  ASSERT_EQ(created_.size(), 1u);
  EXPECT_EQ(created_[0]->hissatsuwazaName, "ひっさつわざ");

  ASSERT_TRUE(scene_.Press("NameCancelButton").ok());
  // Without a changed picture the next FinishButton would be refused as already stored.
  TapPixel(20, 20);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Type("HissatsuNameInput", "ビーム").ok());
  shell::ShareAllScenes::Paint::whenCharaCreated = [this](core::CharactorPtr c) { created_.push_back(c); };
  // The panel read the callback when it opened; setting it now changes nothing for this panel.
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  ASSERT_EQ(created_.size(), 2u);
  EXPECT_EQ(created_[1]->hissatsuwazaName, "ビーム");
}

TEST_F(PaintSceneTest, FinishingTheSamePictureTwiceIsRefused) {
  Open();
  Drag({{10, 10}, {40, 40}});
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  ASSERT_EQ(StoredCount(), 1u);
  // After storing, the panel is still open, and this button closes it without removing the stored
  // record.
  ASSERT_TRUE(scene_.Press("NameCancelButton").ok());
  EXPECT_TRUE(m().ErrorText().empty());

  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  EXPECT_FALSE(Active("NamePanel"));
  // The refusal comes before the panel opens, so the count of stored characters and the callback
  // calls stay at one.
  EXPECT_THAT(std::string(m().ErrorText()), ::testing::HasSubstr("already"));
  EXPECT_EQ(StoredCount(), 1u);
  EXPECT_EQ(created_.size(), 1u);
  // The drawing stays: one more pixel makes it new.
  TapPixel(0, 0);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  EXPECT_TRUE(Active("NamePanel"));
  EXPECT_TRUE(m().ErrorText().empty());
}

TEST_F(PaintSceneTest, UnsetCallbackIsSkipped) {
  // Cleared before the panel opens, because that is when the panel reads the callback. Storing
  // must still take place without it.
  shell::ShareAllScenes::Paint::whenCharaCreated = nullptr;
  Open();
  TapPixel(10, 10);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Press("NameFinishButton").ok());
  EXPECT_EQ(StoredCount(), 1u);
}

TEST_F(PaintSceneTest, NameCancelStoresNothingAndKeepsTheDrawing) {
  Open();
  TapPixel(10, 10);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Press("NameCancelButton").ok());
  EXPECT_FALSE(Active("NamePanel"));
  EXPECT_EQ(StoredCount(), 0u);
  EXPECT_TRUE(created_.empty());
  // The tapped pixel is still there, so the user can go on drawing after a cancel.
  EXPECT_EQ(Painted(Drawing()).size(), 1u);
}

TEST_F(PaintSceneTest, EscapeWhileTypingANameEndsTheEditOnlyAndReturnThenFinishes) {
  Open();
  TapPixel(10, 10);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  ASSERT_TRUE(scene_.Type("CharaNameInput", "!", /*submit=*/false).ok());
  auto* name = scene_.Get<engine::ui::InputField>("CharaNameInput");
  scene_.PressKey(engine::Key::Escape);  // the field's: the panel stays open
  EXPECT_FALSE(name->isFocused());
  EXPECT_TRUE(Active("NamePanel"));
  ASSERT_TRUE(scene_.Type("CharaNameInput", "?", false).ok());
  scene_.PressKey(engine::Key::Return);  // ends the edit, does not also finish
  EXPECT_TRUE(created_.empty());
  EXPECT_TRUE(Active("NamePanel"));
  scene_.PressKey(engine::Key::Return);
  ASSERT_EQ(created_.size(), 1u);
  // Typing adds to the generated name, so only its end is known. Both characters being there shows
  // that neither Escape nor the first Return threw away what was typed.
  EXPECT_EQ(created_[0]->name.substr(created_[0]->name.size() - 2), "!?");
}

TEST_F(PaintSceneTest, EscapeClosesTheNamePanelFirstThenAsksBeforeDiscardingTheDrawing) {
  Open();
  TapPixel(10, 10);
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  scene_.PressKey(engine::Key::Escape);
  EXPECT_FALSE(Active("NamePanel"));
  // Leaving would take a few frames, so they are run before checking that the scene is still
  // Paint.
  scene_.StepFrames(10);
  EXPECT_EQ(scene_.engine().scenes().ActiveSceneName(), "Paint");
  EXPECT_EQ(Painted(Drawing()).size(), 1u);
  // Escape on the question keeps drawing; Return there is the focused "Keep drawing" as well.
  for (engine::Key key : {engine::Key::Escape, engine::Key::Return}) {
    scene_.PressKey(engine::Key::Escape);
    EXPECT_TRUE(Active("DiscardDrawing")) << static_cast<int>(key);
    scene_.PressKey(key);
    scene_.StepFrames(10);
    EXPECT_FALSE(Active("DiscardDrawing"));
    EXPECT_EQ(scene_.engine().scenes().ActiveSceneName(), "Paint");
    EXPECT_EQ(Painted(Drawing()).size(), 1u);
  }
  // whenBack is not set in this test, so confirming the question leads to the Title scene.
  scene_.PressKey(engine::Key::Escape);
  ASSERT_TRUE(scene_.Press("DiscardDrawingYesButton").ok());
  scene_.StepFrames(10);
  EXPECT_EQ(scene_.engine().scenes().ActiveSceneName(), "Title");
}

TEST_F(PaintSceneTest, BackReturnsToTheScreenThatOpenedItAndABlankCanvasCannotBeFinished) {
  bool returned = false;
  // With whenBack set, leaving calls it instead of going to the title.
  shell::ShareAllScenes::Paint::whenBack = [&returned] { returned = true; };
  Open();
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  EXPECT_FALSE(Active("NamePanel"));
  EXPECT_EQ(m().ErrorText(), "Draw something first");
  scene_.PressKey(engine::Key::Escape);  // nothing drawn: nothing to ask about
  EXPECT_FALSE(Active("DiscardDrawing"));
  EXPECT_TRUE(returned);
}

TEST_F(PaintSceneTest, AnErrorFromDoneGoesOnceTheDrawingChanges) {
  Open();
  ASSERT_TRUE(scene_.Press("FinishButton").ok());
  EXPECT_EQ(m().ErrorText(), "Draw something first");
  TapPixel(5, 5);
  // One more frame after the stroke, so the message has to be gone by then and not necessarily at
  // the moment the pointer lifts.
  scene_.Step();
  EXPECT_EQ(m().ErrorText(), "");
}

}  // namespace
}  // namespace doodle::paint::testing
