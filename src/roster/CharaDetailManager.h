#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "share/CharacterCard.h"
#include "shell/CharaDetailInterface.h"
#include "shell/CharaStatusView.h"
#include "store/CharaStatusReleased.h"

namespace doodle::roster {

// The character detail screen, opened over another scene: picture, name, birthday, comment and
// rate; rank and statistics revealed one by one for coins; delete after a confirmation.
class CharaDetailManager : public engine::Behaviour {
 public:
  enum class Status {
    rare = 0,
    hitpoint = 1,
    attackpoint = 2,
    hissatsuattackpoint = 3,
    diffencepoint = 4,
    speedpoint = 5,
    hissatsurate = 6,
    hitrate = 7,
    dodgerate = 8
  };
  static constexpr int32_t kReleasePrice = 20;

  // One revealable value: its name (passed by its button), flag, button and text node names.
  struct Row {
    Status status;
    std::string_view name;
    bool store::CharaStatusReleased::*flag;
    std::string_view button;
    std::string_view text;
  };
  static const std::array<Row, 9>& Rows();
  static std::optional<Status> ParseStatus(std::string_view statusstring);
  // "F" … "Perfect!!" for ranks 0–10, empty otherwise.
  static std::string_view RankLabel(int rank);
  // The bar of a statistic row (none for the rank).
  static std::optional<shell::chara_status::Statistic> StatisticOf(const core::Charactor& charactor, Status status);
  // What the row's text shows for this character.
  static std::string ValueText(const core::Charactor& charactor, Status status);

  void Start() override;
  void Refresh();
  // Pays and reveals one value; false when nothing changed (too few coins, unknown name, a store
  // that cannot be written).
  bool ReleaseStatus(std::string_view statusstring);
  // Asks first; RemoveCharactor() runs on "yes".
  void AskRemove();
  void RemoveCharactor();
  // The profile's language, else the device's.
  core::LANGUAGE DisplayLanguage();
  // What a card of this character may show: only what the player has revealed.
  share::CardShown CardValuesShown() const;

  core::CharactorPtr charactor;
  std::optional<int32_t> rate;

  engine::NodeRef image, nameText, rateGO, rateText, birthdayText, commentText, shojiCoinCountText, backButton,
      deleteButton, confirmPanel, confirmYesButton, confirmNoButton, errorText;
  // A statistic's text is its bar's number and releaseTexts holds the bar's row; the rank's is a text.
  std::array<engine::NodeRef, 9> releaseButtons, releaseTexts;
  std::array<shell::chara_status::Bar, 9> bars;
  shell::chara_status::ElementBadge elementBadge;

 private:
  void ShowError(std::string_view japanese, std::string_view english);
  std::shared_ptr<shell::CharaDetailInterface> interface_;
};

}  // namespace doodle::roster
