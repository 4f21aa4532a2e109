/*
 * Turns a JSON settings text into a flat map of dotted keys to strings and answers lookups from
 * it. Load guards file access and size, then hands the text to Parse, which flattens the document.
 * Int reads through String, so both apply the same precedence. Loading problems yield empty
 * settings, leaving each caller to supply its own default.
 */
#include "platform/Settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "platform/Json.h"

namespace doodle::platform {

namespace {

// Recurses with the path so far: {"a":{"b":5}} stores "a.b" = "5". Arrays stay one value, as JSON
// text, and a null is left out, so it reads as unset. When two paths spell the same key, the one
// visited later wins.
void Flatten(const JsonValue& value, const std::string& prefix, std::map<std::string, std::string, std::less<>>& out) {
  if (value.IsObject()) {
    for (size_t i = 0; i < value.Size(); ++i) {
      std::string key =
          prefix.empty() ? std::string(value.MemberName(i)) : prefix + "." + std::string(value.MemberName(i));
      Flatten(value.MemberValue(i), key, out);
    }
    return;
  }
  if (prefix.empty()) return;
  if (value.IsString())
    out[prefix] = std::string(value.GetString());
  else if (!value.IsNull())
    out[prefix] = value.Serialize();
}

}  // namespace

Settings Settings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) {
    engine::Log::Warning("settings: " + file.string() + " is unreadable or larger than 1 MiB; using the defaults");
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open lands here: it sets the fail bit without end-of-file.
  if (!in.good() && !in.eof()) {
    engine::Log::Warning("settings: cannot read " + file.string() + "; using the defaults");
    return {};
  }
  return Parse(text.str(), file.string());
}

Settings Settings::Parse(std::string_view text, std::string_view origin) {
  Settings settings;
  auto doc = JsonDocument::Parse(text, kMaxFileBytes);
  if (!doc || !doc->Root().IsObject()) {
    std::string why = doc ? "it is not a JSON object" : doc.message();
    engine::Log::Warning("settings: " + std::string(origin) + " is damaged (" + why + "); using the defaults");
    return settings;
  }
  Flatten(doc->Root(), "", settings.values_);
  return settings;
}

std::optional<std::string> Settings::String(std::string_view key, const char* environmentVariable) const {
  if (environmentVariable) {
    const char* value = std::getenv(environmentVariable);
    // An empty variable counts as unset, so it cannot blank out a value from the file.
    if (value && *value) return std::string(value);
  }
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<int64_t> Settings::Int(std::string_view key, const char* environmentVariable) const {
  auto text = String(key, environmentVariable);
  if (!text) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be consumed: "80x" parses as 80 but stops at the x. Empty and out-of-range
  // texts set ec. A bad environment value also ends here, without falling back to the file's
  // value.
  if (ec != std::errc() || end != text->data() + text->size()) {
    engine::Log::Warning("settings: " + std::string(key) + " = \"" + *text + "\" is not an integer; using the default");
    return std::nullopt;
  }
  return value;
}

}  // namespace doodle::platform
