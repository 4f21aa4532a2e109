#pragma once

#include <optional>
#include <string>

#include "core/Language.h"

namespace doodle::core {

// A Japanese text and its English counterpart; the one-argument form has no English (null).
class MultilingualString {
 public:
  MultilingualString(std::string japanese, std::string english)
      : _japanese(std::move(japanese)), _english(std::move(english)) {}
  explicit MultilingualString(std::string japanese) : _japanese(std::move(japanese)) {}

  // In the display language.
  const std::optional<std::string>& Get() const;
  // Japanese for JAPANESE, English for anything else.
  const std::optional<std::string>& Get(LANGUAGE language) const {
    return language == LANGUAGE::JAPANESE ? _japanese : _english;
  }

 private:
  std::optional<std::string> _japanese;
  std::optional<std::string> _english;
};

}  // namespace doodle::core
