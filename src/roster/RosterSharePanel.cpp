/*
 * Brings shared characters and replays into the game from the clipboard or from files dropped on
 * the window. Pasted codes and card files are read by ShareInput, stored by CharacterImport and
 * reported by Finish, which also tells the owner. Replay codes take their own path: they are
 * decoded, their fighters are rebuilt and the scene changes to the battle. Failures found here are
 * shown in the panel's message, so each entry point opens the panel first.
 */
#include "roster/RosterSharePanel.h"

#include <fstream>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "sceneutil/Layout.h"
#include "share/ReplayCode.h"
#include "share/ShareCode.h"
#include "share/ShareInput.h"
#include "share/SharePlatform.h"
#include "shell/SceneChanger.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace palette = engine::palette;

namespace {

// Cards are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxCardFileBytes = 16u << 20;

// Whether the pasted text is a code of the other kind, so the player is sent to the right button.
bool StartsWith(const std::string& text, std::string_view prefix) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Leading blanks and line breaks are skipped, as copied text often carries them. Text shorter
  // than the prefix compares unequal, and text of blanks alone is caught by the npos test.
  return first != std::string::npos && text.compare(first, prefix.size(), prefix) == 0;
}

}  // namespace

void RosterSharePanel::Start() {
  SetOnClick(openButton, [this] { Open(); });
  SetOnClick(pasteButton, [this] { PasteCode(); });
  SetOnClick(replayButton, [this] { WatchReplay(); });
  SetOnClick(closeButton, [this] { Close(); });
  SetActive(panel, false);
  SetActive(messageText, false);
}

void RosterSharePanel::Update(float) {
  // Runs whether or not the panel is open; ImportFile opens it. When several files are dropped
  // together each is imported in turn, and the message left standing is the last one's.
  for (const std::string& path : engine().input().DroppedFiles()) ImportFile(path);
}

void RosterSharePanel::Open() {
  // Clears the result of the previous visit. The import and replay methods activate the panel
  // directly, because they put up a message of their own.
  SetActive(messageText, false);
  SetActive(panel, true);
}

void RosterSharePanel::Close() { SetActive(panel, false); }

void RosterSharePanel::ShowMessage(const core::MultilingualString& text, bool good) {
  SetActive(messageText, true);
  // A language without a text becomes an empty string instead of failing on an empty optional.
  SetText(messageText, engine::ui::MultilingualText{text.Get(core::LANGUAGE::JAPANESE).value_or(""),
                                                    text.Get(core::LANGUAGE::ENGLISH).value_or("")});
  if (auto* label = Component<engine::ui::Text>(messageText)) label->color = good ? palette::Forest : palette::Fire;
}

// The common end of both import paths. The technical detail goes to the log, while the player sees
// the general text for the problem. The character is dereferenced on success, so an ok result must
// carry one.
bool RosterSharePanel::Finish(const share::ImportResult& result) {
  if (!result.ok()) {
    engine::Log::Warning("roster: import refused: " + result.detail);
    ShowMessage(share::ProblemText(result.problem), false);
    return false;
  }
  const core::CharactorPtr& c = result.charactor;
  ShowMessage({c->name + " が なかまに なったよ！", c->name + " joined your characters!"}, true);
  if (onImported) onImported(c);
  return true;
}

bool RosterSharePanel::PasteCode() {
  SetActive(panel, true);
  const std::optional<std::string> text = share::SharePlatform::Of(engine()).clipboard->GetText();
  if (!text || text->empty()) {
    ShowMessage({"クリップボードに コードが ないよ", "There is no code on the clipboard."}, false);
    return false;
  }
  // Tested before parsing, so a code of the wrong kind gets directions to the other button and not
  // a general failure.
  if (StartsWith(*text, share::ReplayCode::kPrefix)) {
    ShowMessage(
        {"これは リプレイコードだよ。「リプレイを みる」を おしてね", "That is a replay code: press Watch replay."},
        false);
    return false;
  }
  const share::ShareInput read = share::ShareInput::ReadCode(*text);
  // A failed read is wrapped as a failed import, so that it is logged and shown in the same way as
  // a refusal by the import itself.
  if (!read.shared) return Finish(share::ImportResult::Failed(read.problem, read.detail));
  return Finish(share::CharacterImport::Import(*read.shared, engine().clock()));
}

bool RosterSharePanel::ImportFile(const std::filesystem::path& path) {
  SetActive(panel, true);
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path without throwing. The size is
  // checked before the buffer is allocated, so a huge file costs no memory; a file of exactly 16
  // MiB still passes.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxCardFileBytes) {
    engine::Log::Warning("roster: dropped file unreadable or too large: " + path.string());
    ShowMessage(share::ProblemText(share::ImportProblem::NotACard), false);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened, or that became shorter after its size was taken, leaves the
  // stream failed, so a partly filled buffer never reaches the card reader.
  if (!in) {
    ShowMessage(share::ProblemText(share::ImportProblem::NotACard), false);
    return false;
  }
  const share::ShareInput read = share::ShareInput::ReadCard(bytes);
  if (!read.shared) return Finish(share::ImportResult::Failed(read.problem, read.detail));
  return Finish(share::CharacterImport::Import(*read.shared, engine().clock()));
}

bool RosterSharePanel::WatchReplay() {
  SetActive(panel, true);
  const std::optional<std::string> text = share::SharePlatform::Of(engine()).clipboard->GetText();
  if (!text || text->empty()) {
    ShowMessage({"クリップボードに リプレイコードが ないよ", "There is no replay code on the clipboard."}, false);
    return false;
  }
  if (StartsWith(*text, share::ShareCode::kPrefix)) {
    ShowMessage({"これは キャラクターの コードだよ。「コードを はりつける」を おしてね",
                 "That is a character's code: press Paste code."},
                false);
    return false;
  }
  auto replay = share::ReplayCode::Decode(*text);
  if (!replay) {
    engine::Log::Warning("roster: replay refused: " + replay.message());
    ShowMessage({"リプレイコードが よめないよ。ぜんぶ コピーできたかな？",
                 "That replay code cannot be read. Was it copied whole?"},
                false);
    return false;
  }
  // A second stage that can fail by itself: the code may decode and still not yield its fighters,
  // which gets a different message from an unreadable code.
  auto fighters = share::ReplayCode::Fighters(*replay, engine().clock());
  if (!fighters) {
    engine::Log::Warning("roster: replay refused: " + fighters.message());
    ShowMessage({"このリプレイは みられないよ", "This replay cannot be played."}, false);
    return false;
  }
  // Fighters and rates are matched by position, so both pairs must keep the same order. The scene
  // changer's answer is returned as it is.
  return shell::SceneChanger::Of(engine()).GoToBattleReplay(replay->type, {(*fighters)[0], (*fighters)[1]},
                                                            {replay->rates[0], replay->rates[1]}, replay->seed);
}

}  // namespace doodle::roster
