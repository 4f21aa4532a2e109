#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Result.h"
#include "sceneutil/ConfirmDialog.h"

namespace doodle::shell {

// The online store and profile calls of the window; the defaults use the repository and profile.
struct RateWindowServices {
  std::function<void(const core::CharactorPtr&, std::function<void(Result<int64_t>)>)> likeCount;
  std::function<void(const core::Charactor&, std::function<void(Status)>)> like;
  std::function<void(const core::Charactor&, std::function<void(Status)>)> report;
  std::function<bool(const std::string& id)> isLiked;
  std::function<bool(const std::string& id)> isReported;

  static RateWindowServices Default();
};

// The opponent window: the character with like and report buttons, each once per character.
// A like or report is pending from the press until it has failed, so closing and reopening the
// window cannot send it again. Children: "RateWindow/Close", "/Like", "/Report", "/LikeCount",
// "/Image", "/Name".
class RateWindow : public engine::Behaviour {
 public:
  // Builds the window over everything under parent and shows the character.
  static RateWindow& Show(engine::Node& parent, core::CharactorPtr charactor,
                          RateWindowServices services = RateWindowServices::Default());

  void Update(float dt) override;

  // Pending marks of this run of the game; a request's completion (any thread) clears the id's
  // mark when it failed.
  struct PendingMarks {
    std::mutex mutex;
    std::set<std::string> likes, reports;
  };
  static bool IsLikePending(engine::Engine& engine, const std::string& id);
  static bool IsReportPending(engine::Engine& engine, const std::string& id);

  engine::NodeRef charaImage, charaNameText, closeButton, likeButton, likeCountText, outButton;
  // A report is asked about first ("RateWindow/ConfirmReport") and thanked for once sent.
  engine::NodeRef reportAnswerText;
  sceneutil::ConfirmDialog* confirmReport = nullptr;

 private:
  void Init(core::CharactorPtr charactor, RateWindowServices services);
  void QueryLikeCount();
  void Like();
  void Report();
  void AskReport();

  core::CharactorPtr charactor_;
  RateWindowServices services_;
  std::shared_ptr<engine::MainThreadQueue> callback = std::make_shared<engine::MainThreadQueue>();
};

}  // namespace doodle::shell
