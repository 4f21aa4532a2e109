/*
 * Lets the player pick a character and pay coins to enter it online. Start loads the ids already
 * entered and sets up the select box; Update drains queued callbacks, checks the timeout and
 * refreshes the controls. Entry sends two remote writes whose results come back through callbacks_
 * to OnWritten, which ends the attempt in Finish or Fail. entering_ blocks a second attempt
 * meanwhile, and entry_ tells answers of the current attempt from late ones.
 */
#include "roster/online/BattleOnlineEntryManager.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "sceneutil/Layout.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/CharactorSelectBox.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::roster {

namespace layout = sceneutil::layout;

namespace ui = engine::ui;
using shell::SceneChanger;
using shell::ShareAllScenes;
using store::Repository;
using store::UserInfo;
using ui::MultilingualText;

namespace {

// Without a profile the count is 0, which is below kEntryCoins, so CanEnter refuses and no caller
// has to handle the missing profile.
int32_t Coins() {
  auto profile = UserInfo::TryInstance();
  return profile ? (*profile)->coinCount : 0;
}

}  // namespace

void BattleOnlineEntryManager::Start() {
  layout::SetOnClick(backButton, [this] { SceneChanger::Of(engine()).GoToBattleOnlineSelect(); });
  layout::SetOnClick(entryButton, [this] { Entry(); });
  layout::SetActive(statusText, false);

  auto ids = Repository::GetChallangerIds();
  if (!ids) engine::Log::Error("online entry: the entered characters cannot be read: " + ids.message());
  if (ids) entered_.insert(ids->begin(), ids->end());

  // A preselection left from earlier may be deleted or entered by now.
  core::CharactorPtr selected = ShareAllScenes::BattleOnline::selectedCharactor;
  if (selected) {
    auto stored = Repository::GetCharactor(selected->id);
    // A failed read is treated like a deleted character: the preselection is dropped and the box
    // starts empty.
    if (!stored || !*stored || entered_.contains(selected->id)) {
      engine::Log::Warning("online entry: the preselected character is gone or already entered");
      ShareAllScenes::BattleOnline::selectedCharactor = nullptr;
      selected = nullptr;
    }
  }
  if (auto* box = layout::Component<shell::CharactorSelectBox>(charaSelectBox)) {
    if (selected)
      box->Init(
          selected, [this] { Draw(); }, [this] { Choose(); });
    else
      box->Init([this] { Draw(); }, [this] { Choose(); });
  }
  Refresh();
}

// The order of the tests matters: the box and its selection are checked before GetCharactor is
// dereferenced. Exactly kEntryCoins is enough, so 100 coins pass and 99 do not.
bool BattleOnlineEntryManager::CanEnter() const {
  auto* box = layout::Component<shell::CharactorSelectBox>(charaSelectBox);
  return !entering_ && box && box->IsSelected() && !entered_.contains(box->GetCharactor()->id) &&
         Coins() >= kEntryCoins;
}

// Works from the current state instead of from events, so a coin count changed elsewhere shows up
// on the next Update.
void BattleOnlineEntryManager::Refresh() {
  layout::SetInteractable(entryButton, CanEnter());
  layout::SetText(coinCountText, std::to_string(Coins()));
  layout::SetActive(earnCoinsHint, !entering_ && Coins() < kEntryCoins);
}

void BattleOnlineEntryManager::Update(float) {
  callbacks_->Drain();
  if (entering_) {
    const double waited = static_cast<double>(engine().clock().NowTicks() - entryStartTicks_) / engine::kTicksPerSecond;
    if (waited > kEntryTimeoutSeconds) Fail("timed out");
  }
  Refresh();
}

void BattleOnlineEntryManager::Draw() {
  if (entering_) return;
  // The callbacks capture the engine and not this, because they may run after this screen has been
  // left.
  engine::Engine* e = &engine();
  SceneChanger::Of(*e).GoToPaint(
      [e](core::CharactorPtr c) {
        if (c) SceneChanger::Of(*e).GoToBattleOnlineEntry(std::move(c));
      },
      [e] { SceneChanger::Of(*e).GoToBattleOnlineEntry(); });
}

// Still opens the chooser when a read fails: without the characters the list is empty, and without
// the ratings the entries get DefaultRate.
void BattleOnlineEntryManager::Choose() {
  if (entering_) return;
  auto all = Repository::GetCharactors();
  if (!all) engine::Log::Error("online entry: the characters cannot be read: " + all.message());
  auto rates = Repository::GetRatesById();
  if (!rates) engine::Log::Error("online entry: the ratings cannot be read: " + rates.message());
  auto rateOf = [&rates](const std::string& id) {
    if (!rates) return Repository::DefaultRate;
    auto it = rates->find(id);
    return it == rates->end() ? Repository::DefaultRate : it->second;
  };
  std::vector<shell::CharaChoosesCharactor> entries;
  int position = 0;
  for (const auto& c : all ? *all : std::vector<core::CharactorPtr>{}) {
    // Counted before the skip, so a character keeps its position in the full list: if the second
    // of three is already entered, the others get 1 and 3.
    ++position;
    if (entered_.contains(c->id)) continue;
    entries.emplace_back(position, rateOf(c->id), c);
  }
  engine::Engine* e = &engine();
  auto roster = shell::CharaChooseInterface::Create(
      [e] { SceneChanger::Of(*e).GoToBattleOnlineEntry(); }, std::move(entries),
      [e](core::CharactorPtr c) {
        if (c) SceneChanger::Of(*e).GoToBattleOnlineEntry(std::move(c));
      },
      [e](std::shared_ptr<shell::CharaDetailInterface> detail) { SceneChanger::Of(*e).AddSceneCharaDetail(detail); });
  SceneChanger::Of(*e).GoToCharaChoose(roster);
}

void BattleOnlineEntryManager::Entry() {
  // Checked again here: the button may have been pressed in the frame its state changed.
  if (!CanEnter()) return Refresh();
  auto* box = layout::Component<shell::CharactorSelectBox>(charaSelectBox);
  enteringCharactor_ = box->GetCharactor();
  entering_ = true;
  writesDone_ = 0;
  failure_.clear();
  entryStartTicks_ = engine().clock().NowTicks();
  // Both reports carry this number. If attempt 1 times out, Fail raises entry_ to 2, so a late
  // answer carrying 1 is ignored, and the retry runs as 3.
  const uint64_t entry = ++entry_;
  layout::SetInteractable(entryButton, false);
  layout::SetText(statusText, MultilingualText{"とうろくちゅう…", "Entering…"});
  layout::SetActive(statusText, true);

  std::weak_ptr<engine::MainThreadQueue> weak = callbacks_;
  // Touches nothing but the queue, and that through a weak pointer, so a result arriving after the
  // screen is gone is dropped. The posted action may use this because Drain runs it from Update.
  auto report = [this, weak, entry](Status written) {
    if (auto queue = weak.lock()) queue->Post([this, entry, written] { OnWritten(entry, written); });
  };
  store::Rate rate(enteringCharactor_->id, kStartRate, engine().clock());
  Repository::MergeCharactorToRemote(*enteringCharactor_, report);
  Repository::MergeRateToRemote(rate, report);
}

// Waits for both answers even if the first is a failure, and keeps the first message. A failed
// write followed by a good one counts to 2 and then ends in Fail.
void BattleOnlineEntryManager::OnWritten(uint64_t entry, Status written) {
  if (entry != entry_ || !entering_) return;
  if (!written && failure_.empty()) failure_ = written.message();
  if (++writesDone_ < 2) return;
  if (!failure_.empty()) return Fail(failure_);
  Finish();
}

void BattleOnlineEntryManager::Finish() {
  UserInfo& profile = UserInfo::Instance();
  // The coins are checked once more, as they may have changed while the writes were under way.
  if (profile.coinCount < kEntryCoins) return Fail("not enough coins");
  // Stored before the coins are taken, so a failure here costs the player nothing.
  if (Status added = Repository::AddChallanger(enteringCharactor_->id); !added)
    return Fail("the entry could not be stored: " + added.message());
  profile.coinCount -= kEntryCoins;
  if (Status saved = UserInfo::Save(); !saved)
    engine::Log::Error("online entry: the profile was not saved: " + saved.message());
  // With the id in the set, CanEnter refuses this character for as long as the screen still runs.
  entered_.insert(enteringCharactor_->id);
  ShareAllScenes::BattleOnline::selectedCharactor = nullptr;
  SceneChanger::Of(engine()).GoToBattleOnlineSelect();
}

// Ends an attempt after a timeout, a failed write or a refusal in Finish. Finish deducts the coins
// only after its last call to this method, which is what the status text relies on.
void BattleOnlineEntryManager::Fail(std::string message) {
  engine::Log::Warning("online entry: not entered: " + message);
  ++entry_;
  entering_ = false;
  layout::SetText(statusText, MultilingualText{"とうろく できませんでした。コインは へっていません。",
                                               "Could not enter it. Your coins were not spent."});
  layout::SetActive(statusText, true);
  Refresh();
}

}  // namespace doodle::roster
