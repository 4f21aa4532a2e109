#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace doodle::engine::ui {

// A text in both languages; which one shows is decided each time it is read.
struct MultilingualText {
  std::string japanese;
  std::string english;
  friend bool operator==(const MultilingualText&, const MultilingualText&) = default;
};

// A plain string, or a bilingual one chosen by the display language.
class TextValue {
 public:
  TextValue() = default;
  TextValue(std::string text) : plain_(std::move(text)) {}
  TextValue(const char* text) : plain_(text) {}
  TextValue(MultilingualText both) : both_(std::move(both)) {}

  std::string_view Resolve(bool japanese) const {
    if (!both_) return plain_;
    return japanese ? both_->japanese : both_->english;
  }
  bool IsMultilingual() const { return both_.has_value(); }
  const std::optional<MultilingualText>& multilingual() const { return both_; }
  friend bool operator==(const TextValue&, const TextValue&) = default;

 private:
  std::string plain_;
  std::optional<MultilingualText> both_;
};

}  // namespace doodle::engine::ui
