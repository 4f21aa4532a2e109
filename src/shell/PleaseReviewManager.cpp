#include "shell/PleaseReviewManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "store/Repository.h"

namespace doodle::shell {

PleaseReviewManager::Answer PleaseReviewManager::StoredAnswer() {
  auto services = store::Repository::Installed();
  if (!services) return Answer::None;
  auto stored = (*services)->store->Get(KEY_PLEASE_REVIEW);
  if (!stored || !*stored) return Answer::None;
  if (**stored == "reviewed") return Answer::Reviewed;
  if (**stored == "never") return Answer::Never;
  return Answer::None;
}

void PleaseReviewManager::Activate() {
  // Once a run at most: reloading the title for a language switch must not ask again.
  bool& asked = engine().RunState<ThisRun>()->asked;
  if (asked || StoredAnswer() != Answer::None) return;
  asked = true;
  node().SetActive(true);
  node().SetAsLastSibling();
}

void PleaseReviewManager::Remember(Answer answer) {
  node().SetActive(false);
  auto services = store::Repository::Installed();
  if (!services) return;
  const char* text = answer == Answer::Reviewed ? "reviewed" : "never";
  if (Status saved = (*services)->store->Set(KEY_PLEASE_REVIEW, text); !saved)
    engine::Log::Error("PleaseReviewManager: the answer is not kept: " + saved.message());
}

void PleaseReviewManager::AnswerReview() {
  // The store page is the platform's to open; our build has none, so the thanks is all.
  engine::Log::Message("PleaseReviewManager: the player chose to review");
  Remember(Answer::Reviewed);
}

void PleaseReviewManager::AnswerLater() { node().SetActive(false); }

void PleaseReviewManager::AnswerNever() { Remember(Answer::Never); }

}  // namespace doodle::shell
