/*
 * Keeps a like count hidden behind a button until a rewarded ad has run, or shows it directly when
 * the count is zero or below. Init asks the feed for the number; the answer and the ad's
 * completion are both posted to one queue, and the widgets change only when Update drains it. Both
 * ways to the visible count end in Reveal.
 */
#include "roster/LikeCountButton.h"

#include <string>
#include <utility>

#include "engine/ui/Button.h"
#include "sceneutil/Layout.h"
#include "shell/ControllerAds.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

LikeCountButton& LikeCountButton::Create(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& likes = node.AddComponent<LikeCountButton>();
  likes.rewardedAdController = std::make_shared<shell::ControllerRewardedAd>();
  likes.showButton = AddButton(node, name + "/Show", {0, 0, rect.width, rect.height}, "♥ ?", {}, 32).node().Ref();
  Component<ui::Button>(likes.showButton)->fill = palette::Rose;
  engine::Node& disp = AddPanel(node, name + "/Disp", {0, 0, rect.width, rect.height}, palette::Rose);
  likes.disp = disp.Ref();
  // The scene's own text for a character nobody has liked yet.
  likes.likeCountText = AddText(disp, name + "/Count", {0, 0, rect.width, rect.height}, "♥ 0", 32).node().Ref();
  return likes;
}

void LikeCountButton::Init(LikeCountFeed callBackLikeCount) {
  SetInteractable(showButton, false);
  SetActive(likeCountText, false);
  SetActive(disp, false);
  if (!callBackLikeCount) return;
  // The receiver may outlive the button and run on a worker thread: it only posts, weakly.
  std::weak_ptr<engine::MainThreadQueue> queue = callbacks;
  callBackLikeCount([queue, this](int64_t count) {
    auto target = queue.lock();
    if (!target) return;
    target->Post([this, count] {
      // Zero or a negative count skips the ad. The label is not rewritten here, so it shows the
      // text it already has, "♥ 0" from Create.
      if (count <= 0) {
        Reveal();
      } else {
        SetText(likeCountText, "♥ " + std::to_string(count));
        // SetOnClick replaces the earlier handler, so a repeated answer cannot stack two ads on
        // one press.
        SetOnClick(showButton, [this] {
          if (!rewardedAdController || !rewardedAdController->CanShowAd()) return;
          std::weak_ptr<engine::MainThreadQueue> again = callbacks;
          rewardedAdController->ShowAd([again, this] {
            if (auto q = again.lock()) q->Post([this] { Reveal(); });
          });
        });
      }
      isGotLikeCount_ = true;
    });
  });
}

void LikeCountButton::Reveal() {
  SetActive(disp, true);
  SetActive(likeCountText, true);
  SetActive(showButton, false);
}

void LikeCountButton::Update(float) {
  callbacks->Drain();
  engine::Node* button = showButton.Get();
  if (button && button->activeSelf()) {
    const bool canShow = rewardedAdController && rewardedAdController->CanShowAd();
    // Polled each frame because an ad can become ready, or run out, after the count has arrived;
    // the press needs both.
    SetInteractable(showButton, canShow && isGotLikeCount_);
  }
}

}  // namespace doodle::roster
