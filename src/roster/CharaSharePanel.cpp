/*
 * Runs the share dialog of the detail screen. Start() ties the buttons to their actions and hides
 * the panel; saving and copying then fetch the character through a callback at each press and
 * report the outcome in the dialog's message line. The callbacks are set by the scene's builder
 * and may be empty.
 */
#include "roster/CharaSharePanel.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "sceneutil/Layout.h"
#include "share/CardExport.h"
#include "share/ShareCode.h"
#include "share/SharePlatform.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace palette = engine::palette;

void CharaSharePanel::Start() {
  SetOnClick(openButton, [this] { Open(); });
  SetOnClick(saveCardButton, [this] { SaveCard(); });
  SetOnClick(copyCodeButton, [this] { CopyCode(); });
  SetOnClick(closeButton, [this] { Close(); });
  SetActive(panel, false);
}

void CharaSharePanel::Open() {
  // Hides the outcome of an earlier save or copy, which would otherwise greet the player on
  // reopening.
  SetActive(messageText, false);
  SetActive(panel, true);
}

void CharaSharePanel::Close() { SetActive(panel, false); }

void CharaSharePanel::ShowMessage(std::string japanese, std::string english, bool good) {
  SetActive(messageText, true);
  SetText(messageText, engine::ui::MultilingualText{std::move(japanese), std::move(english)});
  if (auto* label = Component<engine::ui::Text>(messageText)) label->color = good ? palette::Forest : palette::Fire;
}

std::optional<std::filesystem::path> CharaSharePanel::SaveCard() {
  core::CharactorPtr c = charactor ? charactor() : nullptr;
  // Without a character nothing is written and the message line stays as it is.
  if (!c) return std::nullopt;
  const core::LANGUAGE lang = language ? language() : core::LANGUAGE::ENGLISH;
  // A missing callback falls back to a default: English for the language, a default CardShown for
  // the values.
  auto saved = share::CardExport::Save(*c, lang, shown ? shown() : share::CardShown{},
                                       share::SharePlatform::Of(engine()).PicturesFolder(), engine().clock());
  if (!saved) {
    engine::Log::Error("detail: card not saved: " + saved.message());
    ShowMessage("カードを ほぞん できませんでした\n" + saved.message(),
                "The card could not be saved:\n" + saved.message(), false);
    return std::nullopt;
  }
  ShowMessage("カードを ほぞんしたよ\n" + saved->string(), "Card saved:\n" + saved->string(), true);
  return *saved;
}

bool CharaSharePanel::CopyCode() {
  core::CharactorPtr c = charactor ? charactor() : nullptr;
  if (!c) return false;
  auto code = share::ShareCode::Encode(*c);
  // The order matters: *code may be read only once encoding has succeeded, and the clipboard is
  // not touched otherwise. The log line below uses the same test to tell the two failures apart.
  if (!code || !share::SharePlatform::Of(engine()).clipboard->SetText(*code)) {
    engine::Log::Error("detail: code not copied: " + (code ? std::string("the clipboard refused it") : code.message()));
    ShowMessage("コードを コピー できませんでした", "The code could not be copied.", false);
    return false;
  }
  ShowMessage("コードを コピーしたよ！ ともだちに おくってね", "Code copied! Send it to a friend.", true);
  return true;
}

}  // namespace doodle::roster
