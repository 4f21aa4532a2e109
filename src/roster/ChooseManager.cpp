/*
 * Shows a list of characters page by page and passes picks, detail requests and new drawings on to
 * the caller's actions. Start() takes the list and actions from the shell's interface, or makes a
 * stand-alone one from the stored characters and some samples. Every page change goes through
 * RefreshPage(), which stops the creation still running, removes the old items and starts a
 * sequence that adds the new ones a few per frame. AddImported() and Forget() change the list
 * first, then set the pager and refresh.
 */
#include "roster/ChooseManager.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/Const.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Grid.h"
#include "roster/Pager.h"
#include "sceneutil/Layout.h"
#include "sceneutil/Staggered.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"

namespace doodle::roster {

using namespace sceneutil::layout;

// Used when no caller has provided an interface. Unreadable characters are only logged, and the
// samples are listed all the same.
std::shared_ptr<shell::CharaChooseInterface> ChooseManager::SampleInterface(engine::Engine& engine) {
  std::vector<core::CharactorPtr> list;
  if (auto stored = store::Repository::GetCharactors())
    list = std::move(*stored);
  else
    engine::Log::Warning("roster: stored characters unreadable: " + stored.message());
  for (int i = 0; i < kSampleCount; ++i)
    list.push_back(core::Const::GetSampleChara(engine::Random::Global().Range(1, 9)));

  std::unordered_map<std::string, int32_t> rates;
  // If the rates cannot be read the map stays empty, each entry gets 0, and the item shows that as
  // "1500".
  if (auto read = store::Repository::GetRatesById()) rates = std::move(*read);
  std::vector<shell::CharaChoosesCharactor> entries;
  entries.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    auto found = rates.find(list[i]->id);
    // The place is simply the position in the list, counted from 1; the rate has no influence on
    // it.
    entries.emplace_back(static_cast<int>(i + 1), found == rates.end() ? 0 : found->second, list[i]);
  }
  engine::Engine* owner = &engine;
  return shell::CharaChooseInterface::Create([owner] { shell::SceneChanger::Of(*owner).GoToTitle(); },
                                             std::move(entries), nullptr);
}

void ChooseManager::Start() {
  interface_ = shell::CharaChooseInterface::instance;
  if (!interface_) interface_ = SampleInterface(engine());
  charactors = interface_->charactors;
  // Without a select action in the interface none is set here, and ChooseCharactor::init() hides
  // the pick button of an item that gets none.
  if (interface_->onSelect) onSelect = [select = interface_->onSelect](const core::CharactorPtr& c) { select(c); };
  auto detail = interface_->onDetail;
  // The caller's own detail action comes first; otherwise the detail screen is added over this
  // one.
  onDetail = [this, detail](const core::CharactorPtr& c, std::optional<int32_t> rate) {
    auto parameters = shell::CharaDetailInterface::Create(c, rate);
    if (detail)
      detail(parameters);
    else
      shell::SceneChanger::Of(engine()).AddSceneCharaDetail(parameters);
  };
  SetOnClick(backButton, [this] {
    if (interface_->whenBack) interface_->whenBack();
  });

  // Nothing to list: say so, and offer a drawing that comes back through the caller's actions.
  SetActive(emptyPanel, charactors.empty());
  // The callbacks for the paint scene hold copies of the actions, the interface and the engine
  // pointer, not this manager, so they can run after it is gone. A finished drawing goes to the
  // select action, or failing that just leads back; the second callback reopens this roster with
  // the same interface.
  SetOnClick(drawButton, [this] {
    auto select = interface_->onSelect;
    auto back = interface_->whenBack;
    engine::Engine* e = &engine();
    shell::SceneChanger::Of(*e).GoToPaint(
        [select, back](core::CharactorPtr created) {
          if (select)
            select(std::move(created));
          else if (back)
            back();
        },
        [e, roster = interface_] { shell::SceneChanger::Of(*e).GoToCharaChoose(roster); });
  });

  if (auto* control = Component<Pager>(pager))
    control->Init(1, Pager::PageCount(charactors.size()), [this](int page) { RefreshPage(page); });
  // Outside the check, so the first page is filled even when no pager is attached.
  RefreshPage(1);
}

void ChooseManager::AddImported(core::CharactorPtr charactor) {
  // Listed last of the player's own, so it takes the place after them; no rating yet (shown as the start rate).
  const auto own = std::count_if(charactors.begin(), charactors.end(),
                                 [](const shell::CharaChoosesCharactor& row) { return !row.sample; });
  // The place counts the rows that are not samples: with 3 of the player's own and 2 samples, the
  // new row gets place 4 and stands sixth in the list. That is why the last page is shown.
  charactors.emplace_back(static_cast<int>(own) + 1, 0, std::move(charactor));
  SetActive(emptyPanel, false);
  const int last = Pager::PageCount(charactors.size());
  if (auto* control = Component<Pager>(pager)) control->Init(last, last, [this](int page) { RefreshPage(page); });
  RefreshPage(last);
}

void ChooseManager::Forget(const std::string& id, engine::ui::TextValue notice) {
  // Removes each row with this id; rows without a character are kept.
  std::erase_if(charactors,
                [&id](const shell::CharaChoosesCharactor& row) { return row.charactor && row.charactor->id == id; });
  SetActive(emptyPanel, charactors.empty());
  const int pages = Pager::PageCount(charactors.size());
  // The current page is read before the pager is set anew. If page 3 was shown and only 2 pages
  // remain, min(3, 2) moves to page 2.
  const int page = std::min(PageNumber(), pages);
  if (auto* control = Component<Pager>(pager)) control->Init(page, pages, [this](int shown) { RefreshPage(shown); });
  RefreshPage(page);
  SetText(noticeText, std::move(notice));
  SetActive(noticePanel, true);
  // Starts the full time again, so a second notice soon after the first is not cut short.
  noticeLeft_ = kNoticeSeconds;
}

void ChooseManager::Update(float dt) {
  // Also keeps the panel from being hidden again in each frame after the time has run out.
  if (noticeLeft_ <= 0) return;
  noticeLeft_ -= dt;
  if (noticeLeft_ <= 0) SetActive(noticePanel, false);
}

int ChooseManager::PageNumber() const {
  auto* control = Component<Pager>(pager);
  return control ? control->nowPageNumber : 1;
}

int ChooseManager::PageCount() const {
  auto* control = Component<Pager>(pager);
  return control ? control->maxPageNumber : 1;
}

std::vector<ChooseCharactor*> ChooseManager::Items() const {
  std::vector<ChooseCharactor*> found;
  // Items may have been destroyed since they were listed, so dead references are passed over.
  for (const auto& ref : items_)
    if (ref.Alive())
      if (auto* item = Component<ChooseCharactor>(ref)) found.push_back(item);
  return found;
}

void ChooseManager::RefreshPage(int page) {
  // The previous page's creation must not keep adding its items to this page.
  if (creation_) StopSequence(*creation_);
  creation_.reset();
  for (auto& ref : items_)
    if (engine::Node* item = ref.Get()) {
      // Switched off first, so the old item is out of the way whenever its destruction takes
      // effect.
      item->SetActive(false);
      item->Destroy();
    }
  items_.clear();
  const Pager::Slice shown = Pager::PageSlice(page, charactors.size());
  if (shown.count > 0) creation_ = StartSequence(instantiateChara(shown.first, shown.count));
}

// k counts within the page and i within the whole list: with first = 12, k = 2 gives i = 14 and
// the name "Chara14". The list is read as each item is made, so whoever changes charactors must
// call RefreshPage() afterwards, which stops a creation still using the old positions.
engine::Sequence ChooseManager::instantiateChara(size_t first, size_t count) {
  co_await sceneutil::MakeStaggered(count, Pager::kItemsPerFrame, [this, first](size_t k) {
    engine::Node* parent = instantiateParent.Get();
    // The parent is looked up for each item, because the scene can go away between two frames.
    if (!parent) return false;
    const size_t i = first + k;
    auto& item = ChooseCharactor::Create(*parent, "Chara" + std::to_string(i));
    items_.push_back(item.node().Ref());
    setChara(item, charactors[i]);
    // Lay the new item out now, so a tap in this frame lands where the item is drawn.
    if (auto* grid = parent->GetComponent<engine::ui::Grid>()) grid->Layout();
    return true;
  });
  // The page is complete, so nothing is left for RefreshPage() to stop.
  creation_.reset();
}

void ChooseManager::setChara(ChooseCharactor& item, const shell::CharaChoosesCharactor& entry) {
  const int32_t rank = entry.rank;
  const int32_t rate = entry.rate;
  if (entry.sample) {
    // Empty feeds leave the numbers unknown; MarkAsSample() then sets the words a sample shows
    // instead.
    item.Init(entry.charactor, onSelect, onDetail, IntFeed{}, IntFeed{});
    item.MarkAsSample();
    return;
  }
  // Both numbers are known already, so these feeds answer at once, and the item shows them at its
  // next Update(). They capture the two local copies, not the entry, whose place in the list may
  // change.
  item.Init(
      entry.charactor, onSelect, onDetail, [rank](IntReceiver receive) { receive(rank); },
      [rate](IntReceiver receive) { receive(rate); });
}

}  // namespace doodle::roster
