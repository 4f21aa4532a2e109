/*
 * Builds one roster item, fills it from a character and shows its rate and rank once both are
 * known. Create() makes the nodes and has to come first, since the Init() overloads write into
 * them. The feeds may answer from another thread, so their receivers touch only the mutex-guarded
 * Received block; Update() picks the numbers up from there and sets the texts. One flag ends that
 * polling, whether Update() or MarkAsSample() sets it.
 */
#include "roster/ChooseCharactor.h"

#include <utility>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

namespace {
// The name's line is taller than its 32 px glyphs; the buttons sit below all of it. Beside the
// pick button the detail button is a small "?", so both labels keep their full size.
constexpr engine::Rect kSelectRect{0, 248, 160, 56};
// Pick button, gap and detail button fill the item's width: 160 + 8 + 56 = 224. Down, 248 + 56 =
// 304 is its full height.
constexpr engine::Rect kDetailRect{168, 248, 56, 56};
// Used when there is no pick button: the same row, across the full 224 px.
constexpr engine::Rect kWideDetailRect{0, 248, 224, 56};
const ui::MultilingualText kDetailLabel{"くわしく", "Info"};
const ui::MultilingualText kShortDetailLabel{"？", "?"};
}  // namespace

ChooseCharactor& ChooseCharactor::Create(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(name);
  node.SetRect(0, 0, kSize.x, kSize.y);
  auto& item = node.AddComponent<ChooseCharactor>();
  // The drawing is the biggest thing: 50 × 50 at 4×, with one-line badges in its left corners
  // (the likes, when shown, take the bottom right), where a drawing is least often drawn.
  AddPanel(node, name + "/Frame", {0, 0, kSize.x, 208}, palette::Paper);
  // Centred in the frame: (224 - 200) / 2 = 12 at the sides and (208 - 200) / 2 = 4 above and
  // below.
  item.image = AddImage(node, name + "/Image", {12, 4, 200, 200}).node().Ref();
  // Each badge says what its number is.
  auto badge = [&](const std::string& kind, float y, engine::Color fill, ui::MultilingualText caption,
                   engine::NodeRef& number) -> engine::Node& {
    // The caption takes 6 to 74 and the number 74 to 114 of the 120 px, so neither can grow
    // without moving the other. The number's node goes out through the reference parameter, the
    // badge itself through the return value.
    engine::Node& panel = AddPanel(node, name + "/" + kind + "Badge", {0, y, 120, 28}, fill);
    auto& label = AddText(panel, name + "/" + kind + "Caption", {6, 4, 68, 20}, std::move(caption), 16);
    label.align = ui::TextAlign::Left;
    auto& value = AddText(panel, name + "/" + kind, {74, 4, 40, 20}, "", 16);
    value.align = ui::TextAlign::Right;
    number = value.node().Ref();
    return panel;
  };
  engine::Node& rankBadge = badge("Rank", 0, palette::Gold, {"じゅんい", "Place"}, item.rankText);
  // 180 + 28 = 208, so this badge ends flush with the bottom of the frame.
  engine::Node& rateBadge = badge("Rate", 180, palette::Sky, {"レート", "Rating"}, item.rateText);
  // Looks the caption up by the name the lambda composed from "Rate" and "Caption"; renaming
  // either part there breaks this line. MarkAsSample() needs the node to change its words.
  item.rateCaption = rateBadge.FindChild(name + "/RateCaption")->Ref();
  item.rankBadge = rankBadge.Ref();
  item.nameText = AddText(node, name + "/Name", {0, 206, kSize.x, 40}, "", 32, palette::White).node().Ref();
  Component<ui::Text>(item.nameText)->shadow = true;
  Component<ui::Text>(item.nameText)->wrap = false;  // a long name shrinks on its one line
  item.selectButton =
      AddButton(node, name + "/Select", kSelectRect, ui::MultilingualText{"えらぶ", "Pick"}).node().Ref();
  item.detailButton = AddButton(node, name + "/Detail", kDetailRect, kShortDetailLabel).node().Ref();
  Component<ui::Button>(item.selectButton)->fill = palette::Grass;
  // x is 224 - 104 = 120, right where the 120 px badges end, so the two do not overlap. It stays
  // hidden until the Init() overload with a like-count feed switches it on.
  auto& likes = LikeCountButton::Create(node, name + "/Likes", {kSize.x - 104, 140, 104, 64});
  likes.node().SetActive(false);
  item.likeCountButtonNode = likes.node().Ref();
  return item;
}

void ChooseCharactor::Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail,
                           IntFeed callbackRank, IntFeed callbackRate) {
  // The receivers hold this weak pointer and never the item, so a feed that answers after the item
  // is gone finds nothing to lock. An empty feed leaves its number unknown, and Update() then sets
  // neither text.
  std::weak_ptr<Received> weak = received_;
  if (callbackRank)
    callbackRank([weak](int32_t rank) {
      if (auto received = weak.lock()) {
        std::lock_guard lock(received->mutex);
        received->rank = rank;
      }
    });
  if (callbackRate)
    callbackRate([weak](int32_t rate) {
      if (auto received = weak.lock()) {
        std::lock_guard lock(received->mutex);
        received->rate = rate;
      }
    });
  // A feed may already have answered by now. That is harmless, as receivers only store numbers and
  // the texts wait for Update().
  init(std::move(charactor), std::move(onSelect), std::move(onDetail));
}

void ChooseCharactor::Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail,
                           RateAndRankFeed callbackRateAndRank) {
  std::weak_ptr<Received> weak = received_;
  if (callbackRateAndRank)
    callbackRateAndRank([weak](int32_t rate, int32_t rank) {
      if (auto received = weak.lock()) {
        std::lock_guard lock(received->mutex);
        // Both numbers are stored under one lock, so a reader cannot pair a new rate with an old
        // rank.
        received->rate = rate;
        received->rank = rank;
      }
    });
  init(std::move(charactor), std::move(onSelect), std::move(onDetail));
}

void ChooseCharactor::Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail,
                           RateAndRankFeed callbackRateAndRank, LikeCountFeed callbackLikeCount) {
  // Only this overload shows the likes; the rest is left to the overload without them.
  SetActive(likeCountButtonNode, true);
  if (auto* likes = likeCountButton()) likes->Init(std::move(callbackLikeCount));
  Init(std::move(charactor), std::move(onSelect), std::move(onDetail), std::move(callbackRateAndRank));
}

void ChooseCharactor::init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail) {
  _charactor = std::move(charactor);
  // Without a character the picture, name and buttons keep their present state.
  if (!_charactor) return;
  // A failure is only logged: the item still appears with its name and whatever sprite the
  // character gives.
  if (Status s = _charactor->Init(); !s)
    engine::Log::Warning("roster item \"" + _charactor->name + "\": " + s.message());
  if (auto* picture = Component<ui::Image>(image)) picture->picture = _charactor->GetSprite().texture;
  SetText(nameText, _charactor->name);

  if (onSelect) {
    SetOnClick(selectButton, [onSelect, c = _charactor] { onSelect(c); });
    SetInteractable(selectButton, true);
    SetActive(selectButton, true);
  } else {
    // Clears the action of an earlier Init() too, so a reused item cannot pick its former
    // character.
    SetOnClick(selectButton, {});
    SetInteractable(selectButton, false);
    SetActive(selectButton, false);
  }
  // Alone, the detail button takes the whole row and says what it does.
  if (engine::Node* detail = detailButton.Get()) detail->SetRect(onSelect ? kDetailRect : kWideDetailRect);
  if (auto* button = Component<ui::Button>(detailButton)) button->label = onSelect ? kShortDetailLabel : kDetailLabel;
  // Reads the character and rate at the click and not now, so a rate delivered in the meantime is
  // passed on, and none if it has not arrived.
  SetOnClick(detailButton, [this, onDetail] {
    if (onDetail) onDetail(_charactor, rate());
  });
}

std::optional<int32_t> ChooseCharactor::rank() const {
  std::lock_guard lock(received_->mutex);
  return received_->rank;
}

std::optional<int32_t> ChooseCharactor::rate() const {
  std::lock_guard lock(received_->mutex);
  return received_->rate;
}

LikeCountButton* ChooseCharactor::likeCountButton() const { return Component<LikeCountButton>(likeCountButtonNode); }

std::string ChooseCharactor::RateLabel(int32_t rate) { return rate == 0 ? "1500" : std::to_string(rate); }
std::string ChooseCharactor::RankLabel(int32_t rank) { return rank == 0 ? "-" : std::to_string(rank); }

void ChooseCharactor::MarkAsSample() {
  // Stops Update() from writing a delivered rate over the "-" set below.
  isSetedText_ = true;
  SetActive(rankBadge, false);
  SetText(rateCaption, ui::MultilingualText{"おてほん", "Sample"});
  SetText(rateText, "-");
}

void ChooseCharactor::Update(float) {
  if (isSetedText_) return;
  std::optional<int32_t> knownRank, knownRate;
  {
    // Copies the numbers out and lets go of the lock before any text is set, so a receiver on
    // another thread waits only for the copy.
    std::lock_guard lock(received_->mutex);
    knownRank = received_->rank;
    knownRate = received_->rate;
  }
  // Waits for both numbers, so rate and rank appear in the same frame. A rate of 0 and a rank of 3
  // then read "1500" and "3".
  if (!knownRank || !knownRate) return;
  SetText(rateText, RateLabel(*knownRate));
  SetText(rankText, RankLabel(*knownRank));
  isSetedText_ = true;
}

}  // namespace doodle::roster
