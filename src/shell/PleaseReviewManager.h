#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace doodle::shell {

// Asks the player for a review when they come back to the title, until they have answered:
// "review" or "never" is kept in the preference store; "later" asks again next time.
class PleaseReviewManager : public engine::Behaviour {
 public:
  static constexpr const char* KEY_PLEASE_REVIEW = "pleasereview";
  enum class Answer { None, Reviewed, Never };

  // Shows the dialog unless the player has answered before.
  void Activate();
  void AnswerReview();
  void AnswerLater();
  void AnswerNever();

  static Answer StoredAnswer();
  // Once a run: the title asks at most this often.
  struct ThisRun {
    bool asked = false;
  };

 private:
  void Remember(Answer answer);
};

}  // namespace doodle::shell
