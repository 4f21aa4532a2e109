#pragma once

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/ui/TextValue.h"

namespace doodle::sceneutil {

// A question over the whole screen with a safe answer and a risky one. The safe answer is
// focused and pressed by Escape, so neither Return nor Escape can do the risky thing by accident.
class ConfirmDialog : public engine::Behaviour {
 public:
  struct Texts {
    engine::ui::TextValue question;
    engine::ui::TextValue yes;  // the risky answer: discard, report, spend
    engine::ui::TextValue no;   // the safe answer: stay, cancel
  };

  static ConfirmDialog& Build(engine::Node& parent, const std::string& name, Texts texts);

  // onYes runs after the dialog is hidden; onNo (if any) likewise.
  void Show(std::function<void()> onYes, std::function<void()> onNo = {});
  void Hide();
  bool IsVisible() const;
  void Answer(bool yes);

 private:
  engine::NodeRef window_;
  engine::NodeRef noButton_;
  std::function<void()> onYes_, onNo_;
};

}  // namespace doodle::sceneutil
