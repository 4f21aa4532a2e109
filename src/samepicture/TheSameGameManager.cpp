/*
 * Joins the rules to the scene: it gathers the characters, creates the rules, feeds them time and
 * presses each frame, and copies their state back onto the nodes. The rules call back through the
 * private presenter base for sounds and battle animations. Start either creates the rules or shows
 * a message and arms a countdown to the title, and the rest of the code takes a null rules_ to
 * mean that no game is running. Continuations that must not run inside the current call wait in
 * deferred_ for the next unpaused Update.
 */
#include "samepicture/TheSameGameManager.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "samepicture/TheSamePool.h"

namespace doodle::samepicture {

namespace ui = engine::ui;
using GameRules = TheSameGameRules;

// The seed is read from hooks_, the member, because the parameter has already been moved from;
// this relies on hooks_ being declared before shuffle_.
TheSameGameManager::TheSameGameManager(TheSameGameHooks hooks, TheSameGameObjects objects)
    : hooks_(std::move(hooks)), objects_(objects), shuffle_(hooks_.shuffleSeed) {}

void TheSameGameManager::Start() {
  engine().audio().PlayMusic("samepicture");
  BuildPool();
  // Checked before the rules are made, because their constructor throws on a pool that is too
  // small.
  if (Status playable = TheSamePool::CheckPlayable(allCharactors_); !playable) {
    setupError_ = playable.message();
    engine::Log::Warning("same picture: the game cannot start: " + setupError_);
    const std::string count = std::to_string(TheSamePool::DistinctById(allCharactors_).size());
    objects_.cannotStartText->SetText(ui::MultilingualText{
        "キャラクターが たりないよ（" + count + " たい）。おなじ絵さがしには ちがう キャラが 11たい いるよ。",
        "Not enough characters (" + count + "). The same-picture battle needs 11 different ones."});
    objects_.cannotStart->SetActive(true);
    objects_.opening->SetActive(false);
    if (objects_.pauseButton) objects_.pauseButton->SetActive(false);
    backToTitleIn_ = kBackToTitleSeconds;
    return;
  }
  GameRules::Options options;
  options.random = hooks_.rulesRandom ? hooks_.rulesRandom : &engine::Random::Global();
  // The rules keep this pointer. shuffle_ is declared before rules_ and so is destroyed after it.
  options.shuffle = &shuffle_;
  options.openingSeconds = hooks_.openingSeconds;
  // The presenter base is private, so the conversion has to happen here, inside the class;
  // make_unique could not do it.
  TheSameGamePresenter& presenter = *this;
  rules_ = std::make_unique<GameRules>(allCharactors_, presenter, options);
  RefreshDeviceLabels();
  Show();
}

// A failed read of the own characters is only logged, and the online ones still make a pool.
// Characters whose Init fails are dropped before Start counts the ids, so a pool of 11 with one
// failure is one short.
void TheSameGameManager::BuildPool() {
  std::vector<core::CharactorPtr> online =
      hooks_.onlineCharas ? hooks_.onlineCharas() : std::vector<core::CharactorPtr>{};
  std::vector<core::CharactorPtr> local;
  if (hooks_.localCharas) {
    auto stored = hooks_.localCharas();
    if (stored)
      local = std::move(*stored);
    else
      engine::Log::Error("same picture: the own characters cannot be read: " + stored.message());
  }
  std::vector<core::CharactorPtr> pool;
  for (auto& c : TheSamePool::Build(std::move(online), std::move(local), shuffle_)) {
    if (Status decoded = c->Init(); !decoded) {
      engine::Log::Warning("same picture: " + c->id + " is left out: " + decoded.message());
      continue;
    }
    pool.push_back(std::move(c));
  }
  allCharactors_ = std::move(pool);
}

void TheSameGameManager::RefreshDeviceLabels() {
  for (PlayerArea* area : objects_.playerAreas) {
    std::array<std::string, PlayerArea::kPictureCount> labels;
    const bool pad = input_.HasController(area->Index());
    for (int slot = 0; slot < PlayerArea::kPictureCount; ++slot)
      labels[static_cast<size_t>(slot)] =
          pad ? TheSameInput::ButtonLabel(slot) : TheSameInput::KeyLabel(area->Index(), slot);
    // Two groups of three, such as "1 2 3 / 4 5 6" for labels 1 to 6. An area with a controller
    // shows the word for it instead.
    const std::string keys =
        labels[0] + " " + labels[1] + " " + labels[2] + " / " + labels[3] + " " + labels[4] + " " + labels[5];
    area->SetDeviceLabels(
        labels, pad ? ui::TextValue(ui::MultilingualText{"コントローラー", "Controller"}) : ui::TextValue(keys));
  }
}

void TheSameGameManager::Update(float dt) {
  // Set only when the game cannot start. Once it has run out, the null rules_ check below ends
  // each later Update.
  if (backToTitleIn_ > 0) {
    backToTitleIn_ -= dt;
    if (backToTitleIn_ <= 0) GoToTheSameTitle();
    return;
  }
  if (!rules_) return;
  // Everything below stands still during a pause: waiting continuations, presses and the rules'
  // clocks.
  if (IsPaused()) return;
  std::vector<core::Continuation> due;
  // Swapped out first, so a continuation that defers another one adds to the emptied list, not to
  // the vector being walked; the new one runs in the next Update.
  due.swap(deferred_);
  for (auto& next : due) next();
  if (input_.SyncControllers(input().Controllers())) RefreshDeviceLabels();
  // Presses go in before the time step, so they are judged against the board that the last Show
  // displayed.
  HandlePresses();
  rules_->Step(dt);
  Show();
}

void TheSameGameManager::HandlePresses() {
  // Finds the picture under a pointer; a node without a Charactor component gives no target.
  auto hit = [this](engine::Vec2 point) -> std::optional<TheSameInput::Target> {
    engine::Node* node = engine().HitTest(point);
    auto* picture = node ? node->GetComponent<Charactor>() : nullptr;
    if (!picture) return std::nullopt;
    return TheSameInput::Target{picture->Area(), picture->Slot()};
  };
  // Passed on one at a time: the first press on an atari pauses every area, so later presses of
  // the same frame are ignored.
  for (const auto& press : input_.Presses(input().FrameEvents(), hit))
    rules_->Tap(press.target.area, press.target.slot);
}

void TheSameGameManager::Show() {
  for (PlayerArea* area : objects_.playerAreas) area->Sync(*rules_);
  // Full before the collecting phase starts the clock.
  const float fill = rules_->GetPhase() == GameRules::Phase::Opening ? 1.0f : rules_->GetTimer().Fill();
  if (objects_.timerFill) objects_.timerFill->scale = {fill, 1};
  if (objects_.overtime)
    objects_.overtime->SetActive(rules_->GetPhase() == GameRules::Phase::Collecting && rules_->GetTimer().IsEnd() &&
                                 !rules_->IsCollectingOver());
  const bool opening = rules_->GetPhase() == GameRules::Phase::Opening;
  objects_.opening->SetActive(opening);
  // Hidden under the opening card and once the result has its own way on.
  if (objects_.pauseButton) objects_.pauseButton->SetActive(!opening && rules_->GetPhase() != GameRules::Phase::Result);
  // Done once, so that later frames don't pull the focus back from where the player has moved it.
  if (rules_->GetPhase() == GameRules::Phase::Result && !resultFocused_) {
    // Return goes on from the result without hunting for a button with Tab.
    resultFocused_ = true;
    const int winner = rules_->Winner();
    // Without a winner the focus goes to the first area's button.
    PlayerArea& area = *objects_.playerAreas[static_cast<size_t>(winner >= 0 ? winner : 0)];
    const std::string p = "Area" + std::to_string(area.GetPlayerNumber());
    engine::Node* next = area.node().Find(p + (winner >= 0 ? "ResultWinDispNextButton" : "ResultLoseDispNextButton"));
    if (next) engine().focus().Focus(next);
  }
  if (opening) {
    // Shifted by half a second: from 3.5 the text reads 3 down to just above 2.5, then 2, then 1,
    // and the last half second shows the start word.
    const int count = static_cast<int>(std::ceil(rules_->OpeningRemaining() - 0.5f));
    objects_.openingText->SetText(count >= 1 ? ui::TextValue(std::to_string(count))
                                             : ui::TextValue(ui::MultilingualText{"スタート！", "Go!"}));
  }
}

void TheSameGameManager::Pause() {
  if (!rules_ || !objects_.paused || leaving_) return;
  objects_.paused->SetActive(true);
  objects_.paused->SetAsLastSibling();
  if (engine::Node* stay = objects_.paused->Find("PauseKeepPlayingButton")) engine().focus().Focus(stay);
}

// Hiding the panel is the whole resume, since IsPaused reads the panel's own active state.
void TheSameGameManager::KeepPlaying() {
  if (objects_.paused) objects_.paused->SetActive(false);
}

void TheSameGameManager::GoToTheSameTitle() {
  if (leaving_) return;
  // Set before the hook runs and never cleared, so a repeated press or a call from within the hook
  // does not leave twice.
  leaving_ = true;
  if (hooks_.goToTheSameTitle) hooks_.goToTheSameTitle();
}

// Null for an unknown index, a node already gone or one about to be destroyed; callers must then
// still see to the continuation.
BattleCharactor* TheSameGameManager::FighterAt(size_t index) const {
  if (index >= fighters_.size()) return nullptr;
  engine::Node* node = fighters_[index].Get();
  if (!node || node->IsDestroyPending()) return nullptr;
  return node->GetComponent<BattleCharactor>();
}

// The rules call this once Battle() exists but before its Start, so the fighters are on the board
// when the battle begins reporting.
void TheSameGameManager::OnBattleStart() { CreateFighters(); }

void TheSameGameManager::CreateFighters() {
  const auto& fighters = rules_->Battle()->Fighters();
  // Counted up front, because an area's layout depends on how many fighters share it.
  std::array<size_t, PLAYER_AREA_COUNT> perArea{};
  for (const Fighter& f : fighters) ++perArea[static_cast<size_t>(f.area)];
  std::array<size_t, PLAYER_AREA_COUNT> placed{};
  auto defer = [this](core::Continuation next) { Defer(std::move(next)); };
  for (size_t i = 0; i < fighters.size(); ++i) {
    const size_t area = static_cast<size_t>(fighters[i].area);
    PlayerArea& owner = *objects_.playerAreas[area];
    const auto rects = PlayerArea::FighterRects(perArea[area], owner.BattleCharasParent().size);
    auto& fighter = BattleCharactor::Create(owner.BattleCharasParent(), "Fighter" + std::to_string(i + 1),
                                            rects[placed[area]++], *objects_.effects, defer);
    fighter.Init(fighters[i].charactor);
    // Pushed in the battle's own order, so the indices that PlayAttack and PlayDamage receive can
    // be used here directly.
    fighters_.push_back(fighter.node().Ref());
  }
}

void TheSameGameManager::PlayAttack(size_t attacker, size_t target, bool isHissatsu, core::Continuation onStrike) {
  BattleCharactor* from = FighterAt(attacker);
  BattleCharactor* to = FighterAt(target);
  // With nobody to animate, the battle still needs its continuation to go on, so it runs in the
  // next unpaused Update.
  if (!from || !to) return Defer(std::move(onStrike));
  from->Attack(*to, isHissatsu, std::move(onStrike));
}

void TheSameGameManager::PlayDamage(size_t, size_t target, int32_t damage, bool destroyed, core::Continuation onEnd) {
  BattleCharactor* to = FighterAt(target);
  if (!to) return Defer(std::move(onEnd));
  to->FinishDamage(damage, destroyed, std::move(onEnd));
}

void TheSameGameManager::OnAtari(int, const core::CharactorPtr&) { engine().audio().PlaySe("atari"); }
void TheSameGameManager::OnHazure(int, const core::CharactorPtr&) { engine().audio().PlaySe("miss"); }
void TheSameGameManager::OnCountDown(int) { engine().audio().PlaySe("countdown"); }
void TheSameGameManager::OnResult(int) { engine().audio().PlaySe("victory"); }

}  // namespace doodle::samepicture
