/*
 * Turns a JSON list of timed events into checked ScriptEvents in time order. Load reads a file and
 * hands its text to Parse, which gives each list item to ReadEvent; that fills one event member by
 * member and leaves coordinates to ReadPoint. The first fault ends the work with an error, so a
 * caller gets either a complete script or none.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/Viewport.h"
#include "platform/Json.h"

namespace doodle::app {
namespace {

using platform::JsonValue;

// Ties the JSON member that names an action to the kind of event it makes.
struct ActionName {
  std::string_view member;
  ScriptEvent::Kind kind;
};
// A name added here also belongs in ReadEvent's message for a missing action, which spells the
// list out by hand.
constexpr ActionName kActions[] = {
    {"click", ScriptEvent::Kind::Click},
    {"down", ScriptEvent::Kind::Down},
    {"move", ScriptEvent::Kind::Move},
    {"up", ScriptEvent::Kind::Up},
    {"key", ScriptEvent::Kind::Key},
    {"text", ScriptEvent::Kind::Text},
    {"editing", ScriptEvent::Kind::Editing},
    {"clickNode", ScriptEvent::Kind::ClickNode},
    {"screenshot", ScriptEvent::Kind::Screenshot},
};

// The index counts from 0 in the order of the file, because sorting happens only after all events
// are read.
Error EventError(size_t index, const std::string& what) {
  return Error{"script event " + std::to_string(index) + ": " + what};
}

// These kinds carry [x, y] as their value; ReadEvent expects a string for the others.
bool TakesPoint(ScriptEvent::Kind kind) {
  return kind == ScriptEvent::Kind::Click || kind == ScriptEvent::Kind::Down || kind == ScriptEvent::Kind::Move ||
         kind == ScriptEvent::Kind::Up;
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string chains.
std::string Quoted(std::string_view name) {
  std::string text(1, '"');
  text.append(name);
  text += '"';
  return text;
}

// Stream output keeps messages short: 1300.5 prints as 1300.5, where std::to_string would give
// 1300.500000.
std::string FormatNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

Status ReadPoint(const JsonValue& value, size_t index, std::string_view member, ScriptEvent& event) {
  if (!value.IsArray() || value.Size() != 2 || !value[0].IsNumber() || !value[1].IsNumber())
    return EventError(index, Quoted(member) + " needs [x, y], found " + value.Serialize());
  const double x = value[0].GetDouble(), y = value[1].GetDouble();
  // The edges count as inside, so [1280, 720] passes and [1281, 0] fails. Testing for inside and
  // negating it also rejects NaN, which fails every comparison.
  if (!(x >= 0 && x <= Viewport::kLogicalWidth && y >= 0 && y <= Viewport::kLogicalHeight))
    return EventError(index, Quoted(member) + " [" + FormatNumber(x) + ", " + FormatNumber(y) +
                                 "] lies outside the 1280 × 720 canvas");
  event.x = static_cast<float>(x);
  event.y = static_cast<float>(y);
  return {};
}

// Members may come in any order, so the two flags record what was seen and the check for missing
// ones waits until the loop ends.
Result<ScriptEvent> ReadEvent(const JsonValue& item, size_t index) {
  if (!item.IsObject()) return EventError(index, "needs an object, found " + std::string(item.TypeName()));
  ScriptEvent event;
  bool hasAt = false, hasAction = false;
  for (size_t m = 0; m < item.Size(); ++m) {
    const std::string_view name = item.MemberName(m);
    const JsonValue value = item.MemberValue(m);
    if (name == "at") {
      // Times must be finite and comparable, since Parse sorts by them and a NaN would break the
      // ordering that the sort relies on.
      if (!value.IsNumber() || !std::isfinite(value.GetDouble()) || value.GetDouble() < 0)
        return EventError(index, "\"at\" needs seconds ≥ 0, found " + value.Serialize());
      event.at = value.GetDouble();
      hasAt = true;
      continue;
    }
    if (name == "pointer") {
      if (!value.IsInt32() || value.GetInt32() < 0 || value.GetInt32() > 9)
        return EventError(index, "\"pointer\" needs 0 (mouse) to 9, found " + value.Serialize());
      event.pointer = value.GetInt32();
      continue;
    }
    // A member that is neither "at" nor "pointer" has to be an action, so a misspelled name is an
    // error and not silently skipped.
    auto action =
        std::find_if(std::begin(kActions), std::end(kActions), [&](const ActionName& a) { return a.member == name; });
    if (action == std::end(kActions)) return EventError(index, "unknown member " + Quoted(name));
    // An event holds one kind and one value. With {"at":1,"click":[5,5],"key":"Tab"} the click is
    // accepted first and "key" fails here.
    if (hasAction) return EventError(index, "has two actions; give one per event");
    hasAction = true;
    event.kind = action->kind;
    if (TakesPoint(event.kind)) {
      if (Status read = ReadPoint(value, index, name, event); !read) return read.error();
      continue;
    }
    if (!value.IsString())
      return EventError(index, Quoted(name) + " needs a string, found " + std::string(value.TypeName()));
    // The event keeps its own copy of the string, because the parsed document ends with Parse
    // while the script lives on.
    event.value = std::string(value.GetString());
    if (event.kind == ScriptEvent::Kind::Key) {
      const auto& keys = InputScript::KeyNames();
      if (std::find(keys.begin(), keys.end(), event.value) == keys.end())
        return EventError(index, "unknown key " + Quoted(event.value));
    }
    // Empty strings stay allowed for "text" and "editing"; a node or a screenshot file needs a
    // name.
    if ((event.kind == ScriptEvent::Kind::ClickNode || event.kind == ScriptEvent::Kind::Screenshot) &&
        event.value.empty())
      return EventError(index, Quoted(name) + " needs a non-empty string");
  }
  // Without the flag a forgotten time would pass as the default 0 and fire at the start.
  if (!hasAt) return EventError(index, "misses \"at\" (seconds)");
  if (!hasAction)
    return EventError(index, "has no action (click, down, move, up, key, text, editing, clickNode, screenshot)");
  return event;
}

}  // namespace

// The list is built on the first call and kept, so the returned reference stays valid. Names must
// match exactly, including case: "Escape" passes, "escape" does not.
const std::vector<std::string_view>& InputScript::KeyNames() {
  static const std::vector<std::string_view> names = {"Escape",    "Enter", "Backspace", "Delete", "Tab",
                                                      "Shift+Tab", "Left",  "Right",     "Up",     "Down",
                                                      "Home",      "End",   "Space",     "F11"};
  return names;
}

// Limits are checked from the outside in: bytes before parsing, then the number of events before
// any of them is read.
Result<InputScript> InputScript::Parse(std::string_view json) {
  if (json.size() > kMaxBytes)
    return Error{"script is " + std::to_string(json.size()) + " bytes, at most " + std::to_string(kMaxBytes)};
  auto document = platform::JsonDocument::Parse(json, kMaxBytes);
  if (!document) return Error{"script is not valid JSON: " + document.message()};
  const JsonValue root = document->Root();
  if (!root.IsArray()) return Error{"script needs a JSON list of events, found " + std::string(root.TypeName())};
  if (root.Size() > kMaxEvents)
    return Error{"script has " + std::to_string(root.Size()) + " events, at most " + std::to_string(kMaxEvents)};
  InputScript script;
  for (size_t i = 0; i < root.Size(); ++i) {
    auto event = ReadEvent(root[i], i);
    if (!event) return event.error();
    script.events_.push_back(std::move(*event));
  }
  // Stability matters for equal times: a "down" and an "up" both at 1 must not change places.
  // Times 2, 1, 2 become 1, 2, 2 with the two at 2 still in file order.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return script;
}

Result<InputScript> InputScript::Load(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return Error{"cannot read script " + file.string() + ": " + error.message()};
  // Checked before reading, so an oversized file is not loaded into memory. Parse checks the
  // length again on the text that was really read.
  if (size > kMaxBytes)
    return Error{"script " + file.string() + " is " + std::to_string(size) + " bytes, at most " +
                 std::to_string(kMaxBytes)};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot open script " + file.string()};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto script = Parse(text);
  // Parse knows nothing of files, so the path is put in front of its message here.
  if (!script) return Error{file.string() + ": " + script.message()};
  return script;
}

}  // namespace doodle::app
