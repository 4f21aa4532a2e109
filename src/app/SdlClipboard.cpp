/*
 * Copies SDL's clipboard text into a std::string and frees SDL's own buffer; no text reads as
 * nullopt, and a failed write is logged and returned as false.
 */
#include "app/SdlClipboard.h"

#include <SDL.h>

#include "engine/Log.h"

namespace doodle::app {

std::optional<std::string> SdlClipboard::GetText() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (!text) return std::nullopt;
  std::string copy(text);
  SDL_free(text);
  return copy;
}

bool SdlClipboard::SetText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  engine::Log::Warning(std::string("clipboard: ") + SDL_GetError());
  return false;
}

}  // namespace doodle::app
