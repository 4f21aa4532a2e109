#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/SequenceRunner.h"
#include "engine/ui/TextValue.h"
#include "roster/ChooseCharactor.h"
#include "shell/CharaChooseInterface.h"

namespace doodle::roster {

class Pager;

// The roster screen's controller: pages of ten entries in the caller's order. The player's choice
// leaves only through the caller's actions.
class ChooseManager : public engine::Behaviour {
 public:
  static constexpr int kSampleCount = 100;

  // The roster of a scene opened without a caller: the stored characters, then 100 samples.
  static std::shared_ptr<shell::CharaChooseInterface> SampleInterface(engine::Engine& engine);

  void Start() override;

  int PageNumber() const;
  int PageCount() const;
  // The items of the current page in order (those created so far).
  std::vector<ChooseCharactor*> Items() const;
  bool IsEmpty() const { return charactors.empty(); }
  // A character that arrived while the screen is open joins the end of the list, shown at once.
  void AddImported(core::CharactorPtr charactor);
  // A character deleted from its detail screen leaves the list, which says so for a while.
  void Forget(const std::string& id, engine::ui::TextValue notice);
  static constexpr float kNoticeSeconds = 4;
  void Update(float dt) override;

  std::vector<shell::CharaChoosesCharactor> charactors;
  SelectAction onSelect;
  DetailAction onDetail;

  engine::NodeRef instantiateParent, backButton, pager, emptyPanel, drawButton, titleText, noticePanel, noticeText;

 private:
  void RefreshPage(int page);
  engine::Sequence instantiateChara(size_t first, size_t count);
  void setChara(ChooseCharactor& item, const shell::CharaChoosesCharactor& entry);

  std::shared_ptr<shell::CharaChooseInterface> interface_;
  std::vector<engine::NodeRef> items_;
  std::optional<engine::SequenceId> creation_;
  float noticeLeft_ = 0;
};

}  // namespace doodle::roster
