/*
 * Builds the like and report window in code and runs its requests to the store. Show creates the
 * nodes, then Init wires the buttons and fills in the character. A press first sets a mark in the
 * run-wide PendingMarks, then sends the request. The completion may come on another thread, so it
 * changes the marks under their mutex and posts screen changes to the window's own queue, which
 * Update drains.
 */
#include "shell/RateWindow.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::shell {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

namespace {

using PendingMarks = RateWindow::PendingMarks;

// True when the id was not pending yet (and now is).
bool Mark(PendingMarks& marks, std::set<std::string> PendingMarks::*set, const std::string& id) {
  std::lock_guard lock(marks.mutex);
  // insert both tests and adds under the one lock, so two calls with the same id cannot both get
  // true.
  return ((marks.*set).insert(id)).second;
}

void Unmark(PendingMarks& marks, std::set<std::string> PendingMarks::*set, const std::string& id) {
  std::lock_guard lock(marks.mutex);
  (marks.*set).erase(id);
}

bool IsMarked(PendingMarks& marks, std::set<std::string> PendingMarks::*set, const std::string& id) {
  std::lock_guard lock(marks.mutex);
  return (marks.*set).count(id) > 0;
}

bool InProfileList(std::vector<std::string> store::UserInfo::*list, const std::string& id) {
  auto profile = store::UserInfo::TryInstance();
  // Without a profile the id counts as neither liked nor reported.
  if (!profile) return false;
  const auto& ids = (*profile)->*list;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

RateWindowServices RateWindowServices::Default() {
  RateWindowServices services;
  services.likeCount = [](const core::CharactorPtr& c, std::function<void(Result<int64_t>)> done) {
    store::Repository::CallbackUserRatingLikeFromRemote(c, std::move(done));
  };
  services.like = [](const core::Charactor& c, std::function<void(Status)> done) {
    store::Repository::IncrementUserRatingLikeToRemote(c, std::move(done));
  };
  services.report = [](const core::Charactor& c, std::function<void(Status)> done) {
    store::Repository::ReportCharactorToRemote(c, std::move(done));
  };
  services.isLiked = [](const std::string& id) { return InProfileList(&store::UserInfo::userLikedCharactorIds, id); };
  services.isReported = [](const std::string& id) { return InProfileList(&store::UserInfo::reportedCharactorIds, id); };
  return services;
}

RateWindow& RateWindow::Show(engine::Node& parent, core::CharactorPtr charactor, RateWindowServices services) {
  engine::Node& node = AddPanel(parent, "RateWindow", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.6f), kFlat);
  node.GetComponent<ui::Panel>()->raycastTarget = true;  // the window takes every press under it
  node.SetAsLastSibling();
  auto& window = node.AddComponent<RateWindow>();
  engine::Node& card = AddPanel(node, "RateWindow/Card", {320, 64, 640, 592}, palette::Paper);
  window.charaNameText = AddText(card, "RateWindow/Name", {32, 24, 576, 64}, "", 48).node().Ref();
  window.charaImage = AddImage(card, "RateWindow/Image", {120, 96, 400, 300}).node().Ref();
  window.likeCountText = AddText(card, "RateWindow/LikeCount", {32, 404, 576, 48}, "", 32).node().Ref();
  window.likeButton =
      AddButton(card, "RateWindow/Like", {32, 480, 192, 80}, ui::MultilingualText{"いいね", "Like"}).node().Ref();
  Component<ui::Button>(window.likeButton)->fill = palette::Rose;
  window.outButton =
      AddButton(card, "RateWindow/Report", {240, 480, 192, 80}, ui::MultilingualText{"つうほう", "Report"})
          .node()
          .Ref();
  window.closeButton =
      AddButton(card, "RateWindow/Close", {448, 480, 160, 80}, ui::MultilingualText{"とじる", "Close"}).node().Ref();
  Component<ui::Button>(window.closeButton)->shortcut = engine::Key::Escape;
  window.reportAnswerText = AddText(card, "RateWindow/ReportAnswer", {32, 440, 576, 40}, "", 16).node().Ref();
  window.confirmReport = &sceneutil::ConfirmDialog::Build(
      node, "RateWindow/ConfirmReport",
      {ui::MultilingualText{"このキャラを つうほうする？", "Report this character?"},
       ui::MultilingualText{"つうほう", "Report"}, ui::MultilingualText{"やめる", "Cancel"}});
  // Init comes last because it sets clicks, texts and the picture on the nodes whose references
  // were stored above.
  window.Init(std::move(charactor), std::move(services));
  return window;
}

void RateWindow::Init(core::CharactorPtr charactor, RateWindowServices services) {
  charactor_ = std::move(charactor);
  services_ = std::move(services);
  // The clicks are set before the null check so that a window without a character can still be
  // closed; Like and AskReport then return at once.
  SetOnClick(closeButton, [this] { node().Destroy(); });
  SetOnClick(likeButton, [this] { Like(); });
  SetOnClick(outButton, [this] { AskReport(); });
  if (!charactor_) return;
  // A failed Init is only logged, and the name, buttons and count are still set up.
  if (Status s = charactor_->Init(); !s) engine::Log::Warning("rate window: " + s.message());
  if (auto* picture = Component<ui::Image>(charaImage)) picture->picture = charactor_->GetSprite().texture;
  SetText(charaNameText, charactor_->name);
  const std::string& id = charactor_->id;
  // A button starts enabled only when the profile does not list the id and no mark is set. The
  // mark covers the time in which a request is under way and the profile may not list the id yet.
  // A missing isLiked or isReported counts as no.
  SetInteractable(likeButton, !(services_.isLiked && services_.isLiked(id)) && !IsLikePending(engine(), id));
  SetInteractable(outButton, !(services_.isReported && services_.isReported(id)) && !IsReportPending(engine(), id));
  SetText(likeCountText, "");
  QueryLikeCount();
}

void RateWindow::QueryLikeCount() {
  if (!services_.likeCount || !charactor_) return;
  // The window owns the queue, so lock() fails once the window is gone. If the window goes after a
  // successful lock, the posted task does not run, since only Update drains the queue. The tasks
  // rely on this when they capture this, here and in the requests below.
  std::weak_ptr<engine::MainThreadQueue> queue = callback;
  services_.likeCount(charactor_, [queue, this](Result<int64_t> count) {
    auto target = queue.lock();
    if (!target) return;  // the window is gone
    if (!count) {
      engine::Log::Warning("rate window: like count: " + count.message());
      return;
    }
    target->Post([this, value = *count] { SetText(likeCountText, "♥ " + std::to_string(value)); });
  });
}

void RateWindow::Like() {
  if (!charactor_ || !services_.like) return;
  // The button stays off in this window even after a failure; the cleared mark lets a window
  // opened later offer it again.
  SetInteractable(likeButton, false);
  const std::string id = charactor_->id;
  auto marks = engine().RunState<PendingMarks>();
  // After a success the mark stays, so a reopened window keeps the button off and a second call
  // sends nothing.
  if (!Mark(*marks, &PendingMarks::likes, id)) return;
  std::weak_ptr<engine::MainThreadQueue> queue = callback;
  // marks is captured on its own so that the mark can be cleared even after the window has closed.
  services_.like(*charactor_, [queue, this, id, marks](Status done) {
    if (!done) {
      Unmark(*marks, &PendingMarks::likes, id);  // may be tried again next time
      engine::Log::Warning("rate window: like failed: " + done.message());
      return;
    }
    // Asks the store again rather than adding one, so the number shown is the store's count.
    if (auto target = queue.lock()) target->Post([this] { QueryLikeCount(); });
  });
}

void RateWindow::AskReport() {
  if (!charactor_ || !services_.report) return;
  if (!confirmReport) return Report();
  confirmReport->Show([this] { Report(); });
}

void RateWindow::Report() {
  if (!charactor_ || !services_.report) return;
  SetInteractable(outButton, false);
  const std::string id = charactor_->id;
  auto marks = engine().RunState<PendingMarks>();
  if (!Mark(*marks, &PendingMarks::reports, id)) return;
  std::weak_ptr<engine::MainThreadQueue> queue = callback;
  services_.report(*charactor_, [queue, this, id, marks](Status done) {
    if (!done) {
      // Clearing the mark comes before the check for the window, so a failure after closing still
      // frees the id.
      Unmark(*marks, &PendingMarks::reports, id);
      engine::Log::Warning("rate window: report failed: " + done.message());
    }
    auto target = queue.lock();
    if (!target) return;  // the window is gone
    target->Post([this, sent = static_cast<bool>(done)] {
      SetText(reportAnswerText, sent ? ui::MultilingualText{"つうほう ありがとう！ しらべます",
                                                            "Thank you for the report: we will look into it."}
                                     : ui::MultilingualText{"つうほう できませんでした",
                                                            "The report could not be sent; try again later."});
      // The mark is gone by now, so another press passes Mark and sends the report again.
      if (!sent) SetInteractable(outButton, true);
    });
  });
}

void RateWindow::Update(float) { callback->Drain(); }

bool RateWindow::IsLikePending(engine::Engine& engine, const std::string& id) {
  return IsMarked(*engine.RunState<PendingMarks>(), &PendingMarks::likes, id);
}
bool RateWindow::IsReportPending(engine::Engine& engine, const std::string& id) {
  return IsMarked(*engine.RunState<PendingMarks>(), &PendingMarks::reports, id);
}

}  // namespace doodle::shell
