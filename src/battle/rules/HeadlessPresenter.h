/*
 * Lets the rules run without a stage by answering animation requests at once and ignoring the
 * display calls. Commentary is the one thing it can record, and that is decided at construction.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/BattlePresenter.h"

namespace doodle::battle {

// Shows nothing: every animation ends the moment it is asked for. Keeps the commentary if asked.
class HeadlessPresenter final : public BattlePresenter {
 public:
  explicit HeadlessPresenter(bool keepLog = false) : keepLog_(keepLog) {}

  // The continuation runs before this call returns, so one that starts another animation nests on
  // the same call stack. It must be callable, as it is not checked.
  void PlayAnimation(CharasAnimation, Continuation onEnd) override { onEnd(); }
  void ShowCommentary(std::string_view text) override {
    // Stores a copy, since the view may not outlive the call.
    if (keepLog_) log_.emplace_back(text);
  }
  void SetFigures(const core::CharactorPtr&, const core::CharactorPtr&) override {}
  void InitMeters(core::Const::BattleType, const std::vector<core::CharactorPtr>&) override {}
  void DeselectAllMeters() override {}
  void SelectMeter(const std::vector<core::CharactorPtr>&, const core::Charactor&) override {}
  void SetDuelMeterRates(float, float) override {}
  void RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>&) override {}
  void OnDuelFinished(const DuelResult&) override {}
  void OnRoyaleFinished(const RoyaleResult&) override {}

  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  bool keepLog_;
  std::vector<std::string> log_;
};

}  // namespace doodle::battle
