/*
 * Builds one player's nodes once and then copies the rules' state onto them. Create stores the
 * index and calls Build, which makes the pictures, the overlays and the end displays, the last two
 * hidden at first. After that Sync reads the area's phase, overlay, countdown and result and
 * switches nodes on or off to match, without writing anything back to the rules. The last round
 * dealt and the number of won pictures drawn are remembered between calls, so pictures are set up
 * again only when those change.
 */
#include "samepicture/PlayerArea.h"

#include <algorithm>
#include <cmath>

#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "samepicture/TheSameLayout.h"
#include "shell/ShellArt.h"

namespace doodle::samepicture {
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
namespace art = shell::art;
using Rules = TheSameGameRules;

constexpr float kCell = 150;
constexpr float kGridX = 8, kGridY = 36;
// Spans the pictures exactly: three cells of 150 with two gaps of 6 make 462, two rows with a gap
// of 2 make 302. Build places the cells with the same 6 and 2 written out, so a new gap has to be
// entered in both places.
constexpr engine::Rect kGrid{kGridX, kGridY, 3 * kCell + 12, 2 * kCell + 2};

// Colours repeat after four players, so index 4 gets the colour of 0. The index must not be
// negative.
engine::Color PlayerColor(int index) {
  constexpr engine::Color colors[] = {palette::Fire, palette::Sea, palette::Forest, palette::Grape};
  return colors[index % 4];
}

// Prefers the sprite's texture and falls back to the omote texture. An empty pointer gives an
// empty picture, so callers need no check of their own.
engine::PicturePtr SpriteOf(const core::CharactorPtr& c) {
  if (!c) return nullptr;
  return c->GetSprite().texture ? c->GetSprite().texture : c->OmoteTexture();
}

// Leaves a node alone when it is null or already in the wanted state, so repeated Sync calls do
// not switch it again.
void SetActive(engine::Node* node, bool active) {
  if (node && node->activeSelf() != active) node->SetActive(active);
}

ui::Image& AddPicture(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  return node.AddComponent<ui::Image>();
}

}  // namespace

PlayerArea& PlayerArea::Create(engine::Node& parent, int index, engine::Rect rect,
                               std::function<void()> onNextButtonClickWhenResult) {
  engine::Node& node = parent.AddChild("PlayerArea" + std::to_string(index + 1));
  node.SetRect(rect);
  auto& area = node.AddComponent<PlayerArea>();
  // The index has to be in place before Build, which takes the node names, the header colour and
  // the pictures' area from it.
  area.index_ = index;
  area.Build(rect, std::move(onNextButtonClickWhenResult));
  return area;
}

void PlayerArea::Build(engine::Rect rect, std::function<void()> onNext) {
  engine::Node& root = node();
  const std::string p = "Area" + std::to_string(GetPlayerNumber());
  auto& panel = root.AddComponent<ui::Panel>(palette::Paper);
  panel.raycastTarget = false;
  engine::Node& header = layout::Panel(root, p + "Header", {0, 0, rect.width, 32}, PlayerColor(index_), false);
  // No shadow and 2 px up: DotGothic16's glyphs sit low in their line, and the shadow ran onto the
  // first picture as it bobs up to the header's edge.
  layout::AddText(header, p + "Player", {8, -2, 96, 32}, std::to_string(GetPlayerNumber()) + "P", 32, palette::White);
  deviceText_ = &layout::AddText(header, p + "Device", {112, 8, rect.width - 120, 16}, "", 16, palette::White);
  deviceText_->align = ui::TextAlign::Right;

  charactorsParent_ = &root.AddChild(p + "Charactors");
  charactorsParent_->SetRect(0, 0, rect.width, rect.height);
  for (int slot = 0; slot < kPictureCount; ++slot) {
    // Slots run left to right, then down: slot 4 is column 1 of row 1, at x = 8 + 156 = 164 and y
    // = 36 + 152 = 188.
    const float x = kGridX + static_cast<float>(slot % 3) * (kCell + 6);
    const float y = kGridY + static_cast<float>(slot / 3) * (kCell + 2);
    pictures_[static_cast<size_t>(slot)] = &Charactor::Create(*charactorsParent_, index_, slot, {x, y, kCell, kCell});
  }

  // The column right of the grid starts at 8 + 462 + 8 = 478. An area 620 wide leaves 620 - 478 -
  // 8 = 134 for the countdown and the won pictures; one of 486 or less would leave nothing.
  const float side = kGrid.x + kGrid.width + 8;
  const float sideWidth = rect.width - side - 8;
  engine::Node& count = root.AddChild(p + "CountDownForBattleDisp");
  count.SetRect(side, 36, sideWidth, 80);
  countDownText_ = &layout::AddText(count, p + "countDownText", {0, 0, sideWidth, 80}, "", 64, palette::Fire).node();
  countDownText_->SetActive(false);

  wonsParent_ = &root.AddChild(p + "Wons");
  wonsParent_->SetRect(side, 124, sideWidth, rect.height - 128);

  // Covers the picture grid and starts hidden. SyncOverlays shows the hit and miss overlays;
  // nextBattleDisp_ follows the countdown part in Sync instead.
  auto overlay = [&](const std::string& name, engine::Color fill) -> engine::Node& {
    // Up to the header, so a picture bobbing up does not peek over the top.
    engine::Node& o =
        layout::Panel(root, name, {kGrid.x, kGrid.y - 4, kGrid.width, kGrid.height + 4}, fill, true, true);
    o.SetActive(false);
    return o;
  };
  hazureDisp_ = &overlay(p + "HazureDisp", palette::WithAlpha(palette::Fire, 0.92f));
  layout::AddText(*hazureDisp_, p + "HazureText", {16, 16, kGrid.width - 32, 48},
                  ui::MultilingualText{"はずれ！", "Miss!"}, 48, palette::White)
      .shadow = true;
  hazureImage_ = &AddPicture(*hazureDisp_, p + "hazureCharaImage", {kGrid.width / 2 - 50, 84, 100, 100});
  hazureSeconds_ =
      &layout::AddText(*hazureDisp_, p + "HazureSeconds", {16, 200, kGrid.width - 32, 80}, "", 32, palette::White);
  hazureSeconds_->shadow = true;

  atariDisp_ = &overlay(p + "AtariDisp", palette::Gold);
  layout::AddText(*atariDisp_, p + "AtariText", {16, 4, kGrid.width - 32, 48},
                  ui::MultilingualText{"ゲット！", "Got it!"}, 48, palette::Ink);
  atariImage_ = &AddPicture(*atariDisp_, p + "atariCharaImage", {kGrid.width / 2 - 75, 56, 150, 150});
  atariName_ = &layout::AddText(*atariDisp_, p + "atariCharaName", {16, 210, kGrid.width - 32, 88}, "", 32);

  otherAtariDisp_ = &overlay(p + "OtherAtariDisp", palette::WithAlpha(palette::Stone, 0.92f));
  layout::AddText(*otherAtariDisp_, p + "OtherAtariText", {16, 12, kGrid.width - 32, 48},
                  ui::MultilingualText{"とられた！", "Too slow!"}, 48, palette::White)
      .shadow = true;
  otherAtariImage_ = &AddPicture(*otherAtariDisp_, p + "otherAtariCharaImage", {kGrid.width / 2 - 50, 68, 100, 100});
  otherAtariName_ = &layout::AddText(*otherAtariDisp_, p + "otherAtariCharaName", {16, 176, kGrid.width - 32, 96}, "",
                                     32, palette::White);
  otherAtariName_->shadow = true;

  nextBattleDisp_ = &overlay(p + "nextBattleDisp", palette::WithAlpha(palette::Night, 0.9f));
  layout::AddText(*nextBattleDisp_, p + "NextBattleText", {16, 100, kGrid.width - 32, 96},
                  ui::MultilingualText{"つぎは バトル！", "Battle time!"}, 48, palette::Gold)
      .shadow = true;

  battleCharasParent_ = &root.AddChild(p + "BattleCharas");
  battleCharasParent_->SetRect(0, 32, rect.width, rect.height - 32);
  battleCharasParent_->SetActive(false);

  loseDisp_ = &layout::Panel(root, p + "LoseDisp", {0, 32, rect.width, rect.height - 32},
                             palette::WithAlpha(palette::Ink, 0.7f), false, false);
  layout::AddText(*loseDisp_, p + "LoseText", {0, 100, rect.width, 64}, ui::MultilingualText{"まけ…", "Out!"}, 64,
                  palette::White)
      .shadow = true;
  loseDisp_->SetActive(false);

  // The winner's card fills the area, so no fighter pokes out around it, and shows who survived.
  resultWinDisp_ =
      &layout::Panel(root, p + "ResultWinDisp", {0, 32, rect.width, rect.height - 32}, palette::Gold, true, true);
  layout::AddText(*resultWinDisp_, p + "ResultWinDispText", {16, 4, rect.width - 32, 72},
                  ui::MultilingualText{"しょうり！", "You win!"}, 64, palette::Ink);
  survivors_ = &resultWinDisp_->AddChild(p + "Survivors");
  survivors_->SetRect(16, 80, rect.width - 32, 100);
  auto& winNext =
      layout::Button(*resultWinDisp_, p + "ResultWinDispNextButton", {rect.width / 2 - 112, rect.height - 120, 224, 72},
                     ui::MultilingualText{"つぎへ", "Next"}, palette::Paper);
  // Copied here because the losing display's button further down takes the callback by move. In
  // the other order this button would get a moved-from function.
  winNext.AddListener(onNext);
  resultWinDisp_->SetActive(false);

  resultLoseDisp_ = &layout::Panel(root, p + "ResultLoseDisp", {96, 72, rect.width - 192, rect.height - 104},
                                   palette::Paper, true, true);
  resultLoseText_ = &layout::AddText(*resultLoseDisp_, p + "ResultLoseDispText", {16, 24, rect.width - 224, 96}, "", 64,
                                     palette::Ink);
  auto& loseNext = layout::Button(*resultLoseDisp_, p + "ResultLoseDispNextButton",
                                  {(rect.width - 192) / 2 - 112, rect.height - 216, 224, 72},
                                  ui::MultilingualText{"つぎへ", "Next"}, palette::Paper);
  loseNext.AddListener(std::move(onNext));
  resultLoseDisp_->SetActive(false);
}

ui::MultilingualText PlayerArea::LoseText(int winPlayerNumber) {
  const std::string number = std::to_string(winPlayerNumber);
  return {number + "P の\u3000しょうり", number + "P Win"};
}

// An empty label hides that picture's key tag.
void PlayerArea::SetDeviceLabels(const std::array<std::string, kPictureCount>& labels, ui::TextValue device) {
  for (int slot = 0; slot < kPictureCount; ++slot) Picture(slot).SetKeyLabel(labels[static_cast<size_t>(slot)]);
  deviceText_->SetText(std::move(device));
}

std::vector<engine::Rect> PlayerArea::FighterRects(size_t count, engine::Vec2 space) {
  // The biggest whole-number scale whose grid fits the area, a meter under each picture; the grid
  // is centred. Past what 1× holds (more wins than a game gives) the rows run on.
  constexpr float kMeter = 20, kGap = 16;
  float cell = 50;
  size_t columns = 1;
  // Takes the first scale that fits. Seven fighters in 600 x 300: at 150 the step is 186, giving 3
  // columns and 3 rows, 574 high, too much; at 100 the step is 136, giving 4 columns and 2 rows,
  // 288 high, which fits. Without a fit the loop ends with 50 still set.
  for (const float scale : {150.0f, 100.0f, 50.0f}) {
    cell = scale;
    const float step = cell + kMeter + kGap;
    columns = std::max<size_t>(1, static_cast<size_t>((space.x - kGap) / step));
    const size_t rows = (count + columns - 1) / columns;
    if (static_cast<float>(rows) * step + kGap <= space.y) break;
  }
  const float step = cell + kMeter + kGap;
  // A single short row is centred by its own fighters, not by the columns it could hold.
  const size_t used = std::min(count, columns);
  const size_t rows = (count + columns - 1) / columns;
  // The last column has no gap after it, so one gap comes off. In the example above: (600 - (4 *
  // 136 - 16)) / 2 = 36.
  const float left = (space.x - (static_cast<float>(used) * step - kGap)) / 2;
  // A grid taller than the space would get a negative top; the floor of 8 keeps the first row
  // visible and lets the rest run past the bottom.
  const float top = std::max(kGap / 2, (space.y - (static_cast<float>(rows) * step - kGap)) / 2);
  std::vector<engine::Rect> rects;
  for (size_t i = 0; i < count; ++i)
    rects.push_back({std::round(left + static_cast<float>(i % columns) * step),
                     std::round(top + static_cast<float>(i / columns) * step), cell + kMeter, cell + kMeter});
  return rects;
}

void PlayerArea::Sync(const TheSameGameRules& rules) {
  const Rules::Area& area = rules.GetArea(index_);
  // Intro, battle and result count as one state, so the fighters' holder stays active while the
  // result is shown.
  const bool battle = rules.GetPhase() == Rules::Phase::BattleIntro || rules.GetPhase() == Rules::Phase::Battle ||
                      rules.GetPhase() == Rules::Phase::Result;
  SetActive(charactorsParent_, !battle && !area.pictures.empty());
  if (!battle) SyncPictures(rules, area);
  SyncWons(area, battle);
  SyncOverlays(area);

  SetActive(countDownText_, area.countDownPart == Rules::CountDownPart::CountDown);
  if (auto* text = countDownText_->GetComponent<ui::Text>()) text->SetText(area.countDownText);
  SetActive(nextBattleDisp_, area.countDownPart == Rules::CountDownPart::NextBattle);

  SetActive(battleCharasParent_, battle);
  const TheSameBattle* fight = rules.Battle();
  // Without a battle object nobody is marked as lost, even in a battle phase.
  SetActive(loseDisp_, battle && fight && !fight->IsArrive(index_));
  SetActive(resultWinDisp_, area.result == Rules::AreaResult::Win);
  // Built only while the row has no children, so later calls do not add a second set of survivors.
  if (area.result == Rules::AreaResult::Win && fight && survivors_->children().empty()) ShowSurvivors(*fight);
  SetActive(resultLoseDisp_, area.result == Rules::AreaResult::Lose);
  if (area.result == Rules::AreaResult::Lose) {
    // A negative winner means nobody won; otherwise the index becomes a one-based player number.
    const int winner = rules.Winner();
    resultLoseText_->SetText(winner >= 0 ? ui::TextValue(LoseText(winner + 1))
                                         : ui::TextValue(ui::MultilingualText{"ひきわけ", "No winner"}));
  }
}

void PlayerArea::ShowSurvivors(const TheSameBattle& fight) {
  // 2× pictures in one centred row; as many as fit.
  constexpr float kSize = 100, kStep = 108;
  std::vector<core::CharactorPtr> alive;
  for (const Fighter& f : fight.Fighters())
    if (f.alive && f.area == index_) alive.push_back(f.charactor);
  // The last picture needs no gap, so the gap of 8 is added to the width before dividing: 588 wide
  // gives 596 / 108, five pictures. Three of them start at (588 - 316) / 2 = 136.
  const size_t fit = static_cast<size_t>((survivors_->size.x + kStep - kSize) / kStep);
  const size_t shown = std::min(alive.size(), fit);
  const float left = (survivors_->size.x - (static_cast<float>(shown) * kStep - (kStep - kSize))) / 2;
  for (size_t i = 0; i < shown; ++i)
    AddPicture(*survivors_, "Survivor" + std::to_string(i + 1),
               {std::round(left + static_cast<float>(i) * kStep), 0, kSize, kSize})
        .picture = SpriteOf(alive[i]);
}

void PlayerArea::SyncPictures(const TheSameGameRules& rules, const TheSameGameRules::Area& area) {
  // Init runs once per round, or each Sync would restart the bob. If the rules do not hold a full
  // set of pictures yet, the round is not marked as shown and a later call tries again.
  if (shownRound_ != rules.RoundCount() && area.pictures.size() == pictures_.size()) {
    shownRound_ = rules.RoundCount();
    for (size_t i = 0; i < pictures_.size(); ++i) pictures_[i]->Init(area.pictures[i]);
  }
  // Has to follow the Init above, which ends by resuming the picture and would otherwise undo a
  // pause.
  for (Charactor* picture : pictures_) {
    if (area.paused)
      picture->Pause();
    else
      picture->Resume();
  }
}

void PlayerArea::SyncWons(const TheSameGameRules::Area& area, bool battle) {
  SetActive(wonsParent_, !battle);
  // The count alone decides a rebuild. It is not recorded during a battle, so a change made
  // meanwhile is drawn by the first call after it.
  if (battle || shownWons_ == area.won.size()) return;
  shownWons_ = area.won.size();
  for (auto& child : wonsParent_->children()) child->Destroy();
  // Two columns of 1× pictures (50 px: any other size blurs them); beyond six, the count.
  for (size_t i = 0; i < area.won.size() && i < 6; ++i) {
    // Index 3 is column 1 of row 1, at x 66 and y 60. The third row ends at 168, which leaves room
    // for the "+3" of nine wins at 176.
    auto& image = AddPicture(*wonsParent_, "WonCharactor" + std::to_string(i + 1),
                             {static_cast<float>(i % 2) * 58 + 8, static_cast<float>(i / 2) * 58 + 2, 50, 50});
    image.picture = SpriteOf(area.won[i]);
  }
  if (area.won.size() > 6)
    layout::AddText(*wonsParent_, "WonMore", {0, 176, 120, 32}, "+" + std::to_string(area.won.size() - 6), 32);
}

void PlayerArea::SyncOverlays(const TheSameGameRules::Area& area) {
  const auto overlay = area.overlay;
  // The three nodes are compared with the same value, so at most one of them is on.
  SetActive(hazureDisp_, overlay == Rules::Overlay::Hazure);
  SetActive(atariDisp_, overlay == Rules::Overlay::Atari);
  SetActive(otherAtariDisp_, overlay == Rules::Overlay::OthersAtari);
  const core::CharactorPtr& c = area.overlayCharactor;
  const std::string name = c ? c->name : "";
  switch (overlay) {
    case Rules::Overlay::Hazure: {
      hazureImage_->picture = SpriteOf(c);
      // Rounded up, so 2.1 seconds left reads 3 and the text reaches 0 only when the lock has run
      // out. A negative rest counts as 0.
      const int seconds = static_cast<int>(std::ceil(std::max(area.lockRemaining, 0.0f)));
      hazureSeconds_->SetText(ui::MultilingualText{"あと " + std::to_string(seconds) + " びょう まってね",
                                                   "Wait " + std::to_string(seconds) + " s"});
      break;
    }
    case Rules::Overlay::Atari:
      atariImage_->picture = SpriteOf(c);
      atariName_->SetText(name);
      break;
    case Rules::Overlay::OthersAtari:
      otherAtariImage_->picture = SpriteOf(c);
      otherAtariName_->SetText(name);
      break;
    case Rules::Overlay::None: break;
  }
}

}  // namespace doodle::samepicture
