/*
 * Builds and runs a team picker whose team lives with its owner. Create makes the nodes and fills
 * the public refs; Init then needs those refs to connect the slots, buttons and owner functions,
 * and starts filling the offered list over several frames. A press on an offered entry goes to
 * SetChoosed, which shows the character in the active slot, writes the team back through the
 * owner's setter and clicks the next slot. The active slot is kept in _selected and
 * _selectedMobsIndex, which also decide the draw code.
 */
#include "strategy/scene/select/PlayerUI.h"

#include <algorithm>
#include <utility>

#include "core/ConsistencyError.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "sceneutil/Staggered.h"

namespace doodle::strategy {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

namespace {

constexpr float kLabelHeight = 28;
// The labels keep clear of the focus ring drawn two UI pixels round a slot.
constexpr float kLabelTextHeight = kLabelHeight - 8;
// Pictures draw at whole scales: 112 still shows a chosen one at 1×, and the 12 pixels it gives
// the offered list lift its pictures from below 1× to 1×.
constexpr float kSlotHeight = 112;
constexpr float kGap = 8;
constexpr float kControlsHeight = 48;
constexpr float kMinEntryHeight = 64;

// Used for the error text in SetChoosed; a value outside the enum gives "?".
std::string_view Name(PlayerUI::selected s) {
  switch (s) {
    case PlayerUI::selected::invalid: return "invalid";
    case PlayerUI::selected::boss: return "boss";
    case PlayerUI::selected::mobs: return "mobs";
  }
  return "?";
}

}  // namespace

PlayerUI& PlayerUI::Create(engine::Node& parent, std::string name, engine::Rect rect, Look look) {
  engine::Node& node = layout::AddNode(parent, name, rect);
  auto& picker = node.AddComponent<PlayerUI>();
  const size_t slots = look.members + 1;
  // One gap is taken off per slot: two stand between the boss and the first member, the rest
  // between members. A width of 600 with five members gives (600 − 48) / 6 = 92; members start at
  // 108 and the last ends at 508 + 92 = 600. A slot needs at least 80, so five members need a
  // width of 528.
  const float slotWidth = (rect.width - kGap * static_cast<float>(slots)) / static_cast<float>(slots);

  // The boss stands a little apart from its members.
  layout::AddText(node, name + "/BossLabel", {0, 0, slotWidth + kGap, kLabelTextHeight}, layout::Both("ボス", "Boss"),
                  16, palette::White)
      .shadow = true;
  picker.ChoosedBoss =
      CharaForUIStrategySelect::Create(node, name + "/Boss", {0, kLabelHeight, slotWidth, kSlotHeight}).node().Ref();
  const float mobsX = slotWidth + kGap * 2;
  layout::AddText(node, name + "/MobsLabel", {mobsX, 0, rect.width - mobsX, kLabelTextHeight},
                  layout::Both("メンバー", "Members"), 16, palette::White)
      .shadow = true;
  // The member slots are the first children of their own parent, in order: a slot's place there is its index.
  engine::Node& mobs = layout::AddNode(node, name + "/Mobs", {mobsX, kLabelHeight, rect.width - mobsX, kSlotHeight});
  for (size_t i = 0; i < look.members; ++i) {
    const float x = static_cast<float>(i) * (slotWidth + kGap);
    picker.ChoosedMobs.push_back(
        CharaForUIStrategySelect::Create(mobs, name + "/Mob" + std::to_string(i), {x, 0, slotWidth, kSlotHeight})
            .node()
            .Ref());
  }

  const float controlsY = ControlsTop();
  if (look.withDrawButton) {
    auto& draw = layout::AddButton(node, name + "/Draw", {0, controlsY, 240, kControlsHeight},
                                   layout::Both("えを かいて いれる", "Draw into the slot"), {}, 16);
    draw.fill = palette::Rose;
    picker.DrawButton = draw.node().Ref();
  }
  // The pager is 64 + 112 + 64 = 240 wide and sits against the right edge. The draw button takes
  // 240 from the left, so a picker narrower than 480 would make them overlap.
  const float pagerX = rect.width - 240;
  picker.PrevPageButton =
      layout::AddButton(node, name + "/PrevPage", {pagerX, controlsY, 64, kControlsHeight}, "<", {}, 32).node().Ref();
  picker.PageText =
      layout::AddText(node, name + "/Page", {pagerX + 64, controlsY, 112, kControlsHeight}, "", 16, palette::White)
          .node()
          .Ref();
  layout::Component<ui::Text>(picker.PageText)->shadow = true;
  picker.NextPageButton =
      layout::AddButton(node, name + "/NextPage", {pagerX + 176, controlsY, 64, kControlsHeight}, ">", {}, 32)
          .node()
          .Ref();

  const float listY = controlsY + kControlsHeight + kGap;
  // A picker too short for its list still gets 72, enough for one entry of the smallest height and
  // its padding, even if the list then runs past the rect.
  const float listHeight = std::max(kMinEntryHeight + 8, rect.height - listY);
  // At least one row, because the cell height is divided by it. With look.rows at 0, perPage below
  // becomes 0 and the whole list counts as one page.
  const float rows = static_cast<float>(std::max<size_t>(look.rows, 1));
  engine::Node& list = layout::AddPanel(node, name + "/Offered", {0, listY, rect.width, listHeight},
                                        palette::WithAlpha(palette::Night, 0.35f), layout::kFlat);
  auto& grid = list.AddComponent<ui::Grid>();
  // Takes off 8 for the padding and 4 per column for the spacing: 608 wide with 6 columns gives
  // (608 − 8 − 24) / 6 = 96. There must be at least one column.
  const float cellWidth = (rect.width - 8 - 4 * static_cast<float>(look.columns)) / static_cast<float>(look.columns);
  // A list 144 high with two rows gives (144 − 12) / 2 = 66. At 120 the result would be 54 and is
  // raised to 64.
  grid.cellSize = {cellWidth, std::max(kMinEntryHeight, (listHeight - 4 * (rows + 1)) / rows)};
  grid.spacing = {4, 4};
  grid.padding = {4, 4};
  grid.columns = static_cast<int>(look.columns);
  picker.SelectorParent = list.Ref();
  picker.perPage = look.columns * look.rows;
  return picker;
}

// Comes to 28 + 112 + 8 = 148 whatever the picker's size. Create places the controls with it too,
// so the two cannot drift apart.
float PlayerUI::ControlsTop() { return kLabelHeight + kSlotHeight + kGap; }

// May be called again for another team: the old entries, the running fill and the page are reset
// first. The refs must already be filled, and the functions are stored before the slots are set up
// because their handlers use them.
void PlayerUI::Init(GetBoss getBoss, SetBoss setBoss, GetMobs getCharactors, SetMobs setCharactors,
                    std::vector<core::CharactorPtr> charactorsPool, OnDraw onDrawButton, int type) {
  _getBoss = std::move(getBoss);
  _setBoss = std::move(setBoss);
  _getMobs = std::move(getCharactors);
  _setMobs = std::move(setCharactors);
  onDraw_ = std::move(onDrawButton);
  _type = type;
  _charactorsPool = std::move(charactorsPool);
  // Empty entries are dropped so that a pool index and an offered index mean the same character,
  // and the page count has no holes.
  _charactorsPool.erase(std::remove(_charactorsPool.begin(), _charactorsPool.end(), nullptr), _charactorsPool.end());

  // A list made by an earlier Init goes; its entries would choose for the old team.
  StopAllSequences();
  for (auto& entry : offered_)
    if (engine::Node* n = entry.Get()) n->Destroy();
  offered_.clear();
  page_ = 0;
  if (SelectorParent) {
    offered_.reserve(_charactorsPool.size());
    // Twenty characters at six a frame take four batches: 6, 6, 6 and 2. The list's node may be
    // gone by a later batch, so it is checked before each entry.
    StartSequence(sceneutil::MakeStaggered(_charactorsPool.size(), kOfferedPerFrame, [this](size_t i) {
      if (!SelectorParent.Alive()) return false;
      Offer(i);
      return true;
    }));
  }

  // The slot runs this callback and then lights itself. ActivateBoss can therefore clear every
  // highlight without lighting the new one.
  if (auto* boss = BossSlot())
    boss->Init(
        _getBoss ? _getBoss() : nullptr, [this](core::CharactorPtr) { ActivateBoss(); }, true);

  // Before anything reads the members: a team that came as none gets one empty entry a slot.
  std::vector<core::CharactorPtr> mobs = _getMobs ? _getMobs() : std::vector<core::CharactorPtr>{};
  if (mobs.size() != ChoosedMobs.size()) {
    if (mobs.size() > ChoosedMobs.size())
      engine::Log::Warning("team picker: a team of " + std::to_string(mobs.size()) + " members keeps its first " +
                           std::to_string(ChoosedMobs.size()));
    // Pads or cuts to the number of slots: three members for five slots gain two empty entries,
    // seven lose the last two. The owner gets the result back, so its team and the slots agree on
    // every index.
    mobs.resize(ChoosedMobs.size());
    if (_setMobs) _setMobs(mobs);
  }
  for (size_t i = 0; i < ChoosedMobs.size(); ++i)
    if (auto* slot = MobSlot(i))
      // The picker's own count, not the node's place: another layout may give boss and members one parent.
      slot->Init(
          mobs[i], [this, i](int) { ActivateMob(i); }, true);

  layout::SetOnClick(DrawButton, [this] {
    if (!onDraw_) return;
    // One drawing a press: a second press in the same frame must not open the paint scene again.
    layout::SetInteractable(DrawButton, false);
    // The code is read at the press, so it names the slot active at that moment. Within this class
    // the button comes back only through SetInteractable.
    onDraw_(DrawCode());
  });
  layout::SetActive(DrawButton, static_cast<bool>(onDraw_));
  layout::SetOnClick(PrevPageButton, [this] {
    if (page_ > 0) ShowPage(page_ - 1);
  });
  layout::SetOnClick(NextPageButton, [this] { ShowPage(page_ + 1); });

  ActivateBoss();
  // No press has happened here, so the slot has not lit itself and needs an explicit Select.
  if (auto* boss = BossSlot()) boss->Select();
  RefreshPage();
}

void PlayerUI::Offer(size_t index) {
  engine::Node* parent = SelectorParent.Get();
  if (!parent || index >= _charactorsPool.size()) return;
  // Size of an entry when the list's node carries no grid.
  engine::Vec2 cell{96, kMinEntryHeight};
  if (const auto* grid = parent->GetComponent<ui::Grid>()) cell = grid->cellSize;
  auto& entry =
      CharaForUIStrategySelect::Create(*parent, parent->name() + "/" + std::to_string(index), {0, 0, cell.x, cell.y});
  core::CharactorPtr c = _charactorsPool[index];
  // Init is called for its display work; the handler it installs ends in Select, which is why the
  // next statement replaces it. The team receives the pool's own shared record, so a character
  // chosen twice is one record in two places.
  entry.Init(
      c, [this](core::CharactorPtr chosen) { SetChoosed(std::move(chosen)); }, true);
  // An offered entry never stays lit: the highlight belongs to the slot being filled.
  layout::SetOnClick(entry.Button, [this, c] { SetChoosed(c); });
  offered_.push_back(entry.node().Ref());
  RefreshPage();
  // In place at once, not at the list's next update: a new entry must never sit over another.
  if (auto* grid = parent->GetComponent<ui::Grid>()) grid->Layout();
}

// Fills the active slot, updates the owner's team, then clicks the following slot so the usual
// press handler moves the highlight. Choosing for member index 1 of five leads to index 2, and
// index 4 leads back to the boss. A null character empties the slot and still moves on. While the
// slots are not interactable the click is ignored and the active slot stays.
void PlayerUI::SetChoosed(core::CharactorPtr charactor) {
  switch (_selected) {
    case selected::mobs: {
      // Kept in a local because the click further down changes _selectedMobsIndex.
      const size_t i = static_cast<size_t>(_selectedMobsIndex);
      if (auto* slot = MobSlot(i)) slot->Set(charactor);
      std::vector<core::CharactorPtr> mobs = _getMobs ? _getMobs() : std::vector<core::CharactorPtr>{};
      // The owner's team is read afresh and may have become shorter than the slots; without the
      // padding the write at i could go out of range.
      if (mobs.size() < ChoosedMobs.size()) mobs.resize(ChoosedMobs.size());
      mobs[i] = std::move(charactor);
      if (_setMobs) _setMobs(std::move(mobs));
      if (i + 1 < ChoosedMobs.size()) {
        if (auto* next = MobSlot(i + 1)) next->Click();
      } else if (auto* boss = BossSlot()) {
        boss->Click();
      }
      break;
    }
    case selected::boss: {
      if (auto* slot = BossSlot()) slot->Set(charactor);
      if (_setBoss) _setBoss(std::move(charactor));
      // With no member slots the boss simply stays active.
      if (auto* first = MobSlot(0)) {
        first->Click();
      } else if (auto* boss = BossSlot()) {
        boss->Click();
      }
      break;
    }
    // Reached when a character is chosen before Init, which is what first makes a slot active.
    default: throw core::ConsistencyError("そんなselectedない：" + std::string(Name(_selected)));
  }
}

void PlayerUI::ActivateBoss() {
  ClearHighlights();
  _selected = selected::boss;
}

// Called from a slot's press; the slot lights itself afterwards. ActivateBoss leaves the member
// index as it was, so that index counts only while _selected is mobs.
void PlayerUI::ActivateMob(size_t index) {
  ClearHighlights();
  _selected = selected::mobs;
  _selectedMobsIndex = static_cast<int>(index);
}

void PlayerUI::ClearHighlights() {
  if (auto* boss = BossSlot()) boss->DeSelect();
  for (size_t i = 0; i < ChoosedMobs.size(); ++i)
    if (auto* slot = MobSlot(i)) slot->DeSelect();
}

// For type 2 the boss gives 2 and member index 3 gives 203. Indices count from 0, so the first
// member gives 200, distinct from the boss.
int PlayerUI::DrawCode() const { return _selected == selected::mobs ? _type * 100 + _selectedMobsIndex : _type; }

// Asks the owner's functions, not the slots, so it judges the stored team even if a slot shows
// something else.
bool PlayerUI::IsComplete() const {
  if (!_getBoss || !_getBoss()) return false;
  if (!_getMobs) return false;
  const std::vector<core::CharactorPtr> mobs = _getMobs();
  // An empty team has nothing to fill, and is not complete.
  if (mobs.empty()) return false;
  return std::all_of(mobs.begin(), mobs.end(), [](const core::CharactorPtr& c) { return c != nullptr; });
}

// Null for an index whose entry has not been made yet, which happens while the list is still
// filling.
CharaForUIStrategySelect* PlayerUI::Offered(size_t index) const {
  return index < offered_.size() ? layout::Component<CharaForUIStrategySelect>(offered_[index]) : nullptr;
}
CharaForUIStrategySelect* PlayerUI::BossSlot() const {
  return layout::Component<CharaForUIStrategySelect>(ChoosedBoss);
}
CharaForUIStrategySelect* PlayerUI::MobSlot(size_t index) const {
  return index < ChoosedMobs.size() ? layout::Component<CharaForUIStrategySelect>(ChoosedMobs[index]) : nullptr;
}

// Rounds up: with 12 a page, 12 characters give 23 / 12 = 1 and 13 give 24 / 12 = 2. It counts the
// pool, not the entries made so far, so the total holds still while the list fills. The result is
// at least 1, which keeps the subtraction in ShowPage from wrapping.
size_t PlayerUI::PageCount() const {
  if (perPage == 0 || _charactorsPool.empty()) return 1;
  return (_charactorsPool.size() + perPage - 1) / perPage;
}

void PlayerUI::ShowPage(size_t page) {
  // A page past the end becomes the last one, so the next button can ask for page_ + 1 unchecked.
  page_ = std::min(page, PageCount() - 1);
  RefreshPage();
}

void PlayerUI::RefreshPage() {
  // With 12 a page, entry 13 belongs to page 13 / 12 = 1, the second. Testing for 0 first avoids
  // dividing by it.
  for (size_t i = 0; i < offered_.size(); ++i) layout::SetActive(offered_[i], perPage == 0 || i / perPage == page_);
  const bool paged = PageCount() > 1;
  layout::SetActive(PrevPageButton, paged);
  layout::SetActive(NextPageButton, paged);
  layout::SetInteractable(PrevPageButton, page_ > 0);
  layout::SetInteractable(NextPageButton, page_ + 1 < PageCount());
  layout::SetText(PageText, paged ? std::to_string(page_ + 1) + " / " + std::to_string(PageCount()) : "");
}

void PlayerUI::SetInteractable(bool interactable) {
  if (auto* boss = BossSlot()) boss->SetInteractable(interactable);
  for (size_t i = 0; i < ChoosedMobs.size(); ++i)
    if (auto* slot = MobSlot(i)) slot->SetInteractable(interactable);
  for (size_t i = 0; i < offered_.size(); ++i)
    if (auto* entry = Offered(i)) entry->SetInteractable(interactable);
  layout::SetInteractable(DrawButton, interactable);
  // Switching the picker back on must not enable a page button that has nowhere to go, so the page
  // limits are applied again here.
  layout::SetInteractable(PrevPageButton, interactable && page_ > 0);
  layout::SetInteractable(NextPageButton, interactable && page_ + 1 < PageCount());
}

}  // namespace doodle::strategy
