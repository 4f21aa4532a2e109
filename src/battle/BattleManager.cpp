/*
 * Takes a battle scene from setup to its way out. Start fills in missing services, checks the
 * definition, builds the rules and begins the first round, after the opening camera move if there
 * are cameras. Results come back through the presentation's callbacks: a duel's end is shown at
 * once, while a royale's is stored until Update has waited long enough to hand over the ranking.
 * After a failed setup the rules and the aftermath stay null, so the code that runs later tests
 * for them.
 */
#include "battle/BattleManager.h"

#include <algorithm>
#include <utility>

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/StoreBattleServices.h"
#include "battle/rules/BattleTexts.h"
#include "battle/rules/HeadlessServices.h"
#include "core/Const.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "share/ReplayCode.h"

namespace doodle::battle {

using BattleType = core::Const::BattleType;

namespace {

// No advertising controller in this build: nothing to show, so nothing is offered.
class NoAds final : public shell::RewardedAd, public shell::InterstitialAd {
 public:
  bool CanShowAd() const override { return false; }
  // The callback is dropped without being run, so no reward can come from here.
  void ShowAd(std::function<void()>) override {}
  void ShowAd() override {}
};

// These two types get an aftermath and may have their rules seeded; the others get neither.
bool IsDuel(BattleType type) { return type == BattleType::VsLocal || type == BattleType::VsOnline; }

}  // namespace

BattleManager::BattleManager(BattleSceneParams params, BattleSceneHooks hooks, BattleSceneObjects objects)
    : params_(std::move(params)),
      hooks_(std::move(hooks)),
      objects_(objects),
      presentationRandom_(hooks_.presentationSeed),
      presentation_(objects.presentation) {
  // The cameras receive a pointer to a member of this controller, so they must not draw from it
  // after the controller is gone.
  if (objects_.presentation.cameras) objects_.presentation.cameras->SetRandom(&presentationRandom_);
  presentation_.onDuelFinished = [this](const DuelResult& result) { ShowDuelEnd(result); };
  // Left for Update: the scene must not change from inside the rules' own call.
  presentation_.onRoyaleFinished = [this](const RoyaleResult& result) { royaleResult_ = result; };
}

BattleManager::~BattleManager() = default;

void BattleManager::Start() {
  // The platform keeps the display awake while a window has focus; nothing to ask here.
  if (objects_.presentation.charas)
    objects_.presentation.charas->Init([this] {
      // Registered before the rules exist, and kept even if setup fails, so the pointer is tested
      // at each hit.
      if (rules_) rules_->AttackHit();
    });
  if (params_.charactors.empty()) {
    params_.charactors = {core::Const::GetSampleChara(1), core::Const::GetSampleChara(2)};
    params_.rates = {1500, 1500};
    params_.battleType = BattleType::VsLocal;
  }
  auto noAds = std::make_shared<NoAds>();
  // Replaces even services the caller supplied, so it has to run before the fallbacks below, which
  // fill only empty entries.
  if (IsReplay()) {
    // Watching a fight again rates nobody and pays nothing.
    hooks_.services = std::make_shared<HeadlessServices>(engine().clock().NowTicks());
    hooks_.rewarded = noAds;
    hooks_.interstitial = noAds;
  }
  if (!hooks_.services) hooks_.services = std::make_shared<StoreBattleServices>(engine().clock());
  if (!hooks_.rewarded) hooks_.rewarded = noAds;
  if (!hooks_.interstitial) hooks_.interstitial = noAds;
  // Both stay hidden until they have something to say: OfferReplay shows the button, ShareReplay
  // the text.
  if (objects_.shareReplayButton) objects_.shareReplayButton->node().SetActive(false);
  if (objects_.shareReplayText) objects_.shareReplayText->node().SetActive(false);

  BattleDef def;
  def.type = params_.battleType;
  def.charactors = params_.charactors;
  def.rates = params_.rates;
  def.language = params_.language;
  // Checked before anything is built. Returning from here leaves the rules null, so no round
  // starts and Update has nothing to show.
  if (Status checked = BattleRules::CheckDef(def); !checked) {
    // A battle that cannot be fought still leaves the screen a way out.
    setupError_ = checked.message();
    engine::Log::Error("battle: " + setupError_);
    if (objects_.jikkyo) objects_.jikkyo->SetText(setupError_);
    if (objects_.DispWhenBattleEnd) objects_.DispWhenBattleEnd->SetActive(true);
    return;
  }
  engine::Random& random = hooks_.rulesRandom ? *hooks_.rulesRandom : engine::Random::Global();
  if (IsDuel(params_.battleType)) {
    // A replay's own seed wins over the scene's. Seeding has to precede the construction of the
    // rules and Prepare, since a draw made before it would not be repeated in a replay. With
    // neither seed the generator is left alone and OfferReplay later offers nothing.
    rulesSeed_ = params_.replaySeed ? params_.replaySeed : hooks_.rulesSeed;
    if (rulesSeed_) random.InitState(*rulesSeed_);
  }
  // An online duel posts its seed with its result, so the game server can fight it again.
  if (params_.battleType == BattleType::VsOnline) def.seed = rulesSeed_;
  rules_ = std::make_unique<BattleRules>(std::move(def), presentation_, *hooks_.services, random);
  if (IsDuel(params_.battleType))
    aftermath_ = std::make_unique<DuelAftermath>(*hooks_.services, *hooks_.interstitial, *hooks_.rewarded);
  rules_->Prepare();
  // A team battle has this object on from the start; a duel turns it on in ShowDuelEnd.
  if (params_.battleType == BattleType::Team && objects_.DispWhenBattleEnd) objects_.DispWhenBattleEnd->SetActive(true);
  if (objects_.presentation.cameras)
    objects_.presentation.cameras->doOpCamera([this] {
      // With cameras, the first round waits for the end event of the opening clip; without them it
      // starts right away.
      if (rules_) rules_->Round();
    });
  else
    rules_->Round();
}

void BattleManager::Update(float dt) {
  if (rules_ && objects_.remainRoundCountText) {
    int32_t remain = rules_->RemainRoundCount();
    // Past the budget the royale fights on until its time-up draw: it says so at the end instead.
    if (params_.battleType == BattleType::BattleRoyal) remain = std::max(remain, 0);
    objects_.remainRoundCountText->SetText(BattleTexts::RemainRoundText(remain));
  }
  if (aftermath_) {
    // Advanced before the refresh, so the labels and buttons show this frame's state.
    aftermath_->Update(engine().clock().NowTicks());
    RefreshAftermathObjects();
  }
  if (royaleResult_ && !resultHandedOver_) ShowRoyaleEnd(dt);
}

void BattleManager::ShowRoyaleEnd(float dt) {
  // Zero elapsed time marks the first call, so the time-up sign is decided as the wait begins and
  // not on later frames.
  if (royaleEndSeconds_ == 0 && objects_.timeUp && rules_) {
    // Two still standing: the rounds ran out, not the fighters.
    const auto standing = std::count_if(rules_->Charactors().begin(), rules_->Charactors().end(),
                                        [](const core::CharactorPtr& c) { return c->hitPoint > 0; });
    objects_.timeUp->SetActive(standing >= 2);
  }
  royaleEndSeconds_ += dt;
  // With steps of 0.5 s the calls at 0.5 and 1.0 return, and the one that reaches 1.5 hands over.
  if (royaleEndSeconds_ < kRoyaleEndSeconds) return;
  // Set before the hook runs, so the ranking goes out once even if the hook leads to another
  // Update. Without a hook it also keeps the warning from repeating each frame.
  resultHandedOver_ = true;
  if (hooks_.goToBattleResult)
    hooks_.goToBattleResult(royaleResult_->charactersInRankOrder);
  else
    engine::Log::Warning("battle: no result screen to hand the ranking to");
}

void BattleManager::ShowDuelEnd(const DuelResult& result) {
  engine::ui::Text* rates[] = {objects_.player01RateText, objects_.player02RateText};
  engine::ui::Text* newRates[] = {objects_.player01NewRateText, objects_.player02NewRateText};
  for (size_t i = 0; i < 2; ++i) {
    // A lent sample's rating is never stored: a change shown for it would be a number that never was.
    const bool lent = params_.battleType == BattleType::VsLocal && i < params_.charactors.size() &&
                      params_.charactors[i] && IsSampleId(params_.charactors[i]->id);
    if (rates[i]) rates[i]->SetText(lent ? std::string() : result.rateTexts[i]);
    // Either label may be absent on its own, so a missing new-rate text skips only the rest of
    // this player's turn.
    if (!newRates[i]) continue;
    if (lent) {
      newRates[i]->SetText(engine::ui::MultilingualText{"おてほん: レートなし", "Sample: not rated"});
      newRates[i]->color = engine::palette::Ink;
    } else if (result.rates.rated) {
      // 1500 to 1600 is drawn in Forest, 1600 to 1500 in Fire, and an unchanged rating in Ink. If
      // the duel was not rated, the label keeps the text it had.
      const int32_t from = result.rates.startRates[i], to = result.rates.newRates[i];
      newRates[i]->SetText(BattleTexts::NewRateText(from, to));
      newRates[i]->color = to > from   ? engine::palette::Forest
                           : to < from ? engine::palette::Fire
                                       : engine::palette::Ink;
    }
  }
  if (objects_.coinsEarnedText) {
    const std::string coins = std::to_string(BattleRules::kDuelCoins);
    objects_.coinsEarnedText->SetText(engine::ui::MultilingualText{"+" + coins + " コイン", "+" + coins + " coins"});
    engine().audio().PlaySe("coin");
  }
  if (objects_.victoryText)
    objects_.victoryText->SetText(std::string(BattleTexts::Word(result.word, params_.language)));
  if (objects_.DispWhenBattleEnd) objects_.DispWhenBattleEnd->SetActive(true);
  // Has to come before the refresh, which returns early until the aftermath has started.
  if (aftermath_) aftermath_->Start(result);
  RefreshAftermathObjects();
  OfferReplay();
}

void BattleManager::OfferReplay() {
  // A code needs the seed the rules started from, a way to copy it, and exactly two fighters with
  // two ratings. If one is missing, the button stays hidden as Start left it.
  if (!rulesSeed_ || !hooks_.copyToClipboard || params_.charactors.size() != 2 || params_.rates.size() != 2) return;
  auto code = share::ReplayCode::Encode(*params_.charactors[0], *params_.charactors[1], *rulesSeed_,
                                        {params_.rates[0], params_.rates[1]}, params_.battleType);
  // A duel that cannot be encoded is only logged; the rest of the end screen is unaffected.
  if (!code) {
    engine::Log::Message("battle: no replay for this duel: " + code.message());
    return;
  }
  replayCode_ = std::move(*code);
  if (objects_.shareReplayButton) objects_.shareReplayButton->node().SetActive(true);
}

bool BattleManager::ShareReplay() {
  // With no code or no clipboard hook nothing appears on screen. A copy that was tried and failed
  // does show a message, and the code is kept, so the player can try again.
  if (replayCode_.empty() || !hooks_.copyToClipboard) return false;
  const Status copied = hooks_.copyToClipboard(replayCode_);
  if (!copied) engine::Log::Warning("battle: replay code not copied: " + copied.message());
  if (objects_.shareReplayText) {
    objects_.shareReplayText->node().SetActive(true);
    objects_.shareReplayText->SetText(
        copied ? engine::ui::MultilingualText{"リプレイコードを コピーしたよ！", "Replay code copied!"}
               : engine::ui::MultilingualText{"コピー できませんでした", "Could not copy the code."});
  }
  return copied.ok();
}

void BattleManager::RefreshAftermathObjects() {
  if (!aftermath_ || !aftermath_->IsStarted()) return;
  if (objects_.remainInterstitialAdStartTimeSecond)
    objects_.remainInterstitialAdStartTimeSecond->SetText(aftermath_->CountdownText());
  if (objects_.remainInterstitialAdStartDisp)
    objects_.remainInterstitialAdStartDisp->SetActive(aftermath_->CountdownShown());
  if (objects_.rewardvideoButton) {
    // A replay pays nothing, so it offers no video for coins either.
    objects_.rewardvideoButton->node().SetActive(aftermath_->RewardButtonShown() && !IsReplay());
    // Visibility and interactability are set separately, so the button can be on screen while it
    // cannot be pressed.
    objects_.rewardvideoButton->interactable = aftermath_->RewardButtonInteractable();
  }
  if (objects_.moreCoin) objects_.moreCoin->SetActive(aftermath_->MoreCoinShown());
}

void BattleManager::ToTitle() {
  // The hook replaces the scene load entirely; "Title" is loaded only when no hook was given.
  if (hooks_.goToTitle) {
    hooks_.goToTitle();
    return;
  }
  if (Status loaded = engine().scenes().Load("Title"); !loaded)
    engine::Log::Warning("battle: no title scene: " + loaded.message());
}

void BattleManager::ClickRewardVideo() {
  // Battles other than duels have no aftermath, so the click is ignored there.
  if (aftermath_) aftermath_->ClickRewardVideo();
}

void BattleManager::OnDestroy() {
  // Held continuations point at the rules, which go with this controller.
  if (objects_.presentation.charas) objects_.presentation.charas->DropCallback();
  // Both the hit handler and the opening callback capture this controller. Dropping them keeps a
  // late animation event from calling into a destroyed object.
  if (objects_.presentation.cameras) objects_.presentation.cameras->opCamera().Drop();
}

}  // namespace doodle::battle
