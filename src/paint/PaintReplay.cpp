/*
 * Parses a JSON paint script into events and plays them through the paint canvases. Parse checks
 * the size limits, then EventOf turns each entry into a PaintEvent with the help of KindOf,
 * ColorOf and PointsOf; the first error ends the parse, so Replay paints nothing from a script
 * that is partly wrong. Run feeds the points to the canvas as pointer calls, or to a scissor
 * overlay for a cut, and collects notes about skipped events. Replay joins the two on a new
 * canvas.
 */
#include "paint/PaintReplay.h"

#include <cmath>
#include <string>

#include "paint/MyCanvas.h"
#include "paint/ScissorCanvas.h"
#include "platform/Json.h"

namespace doodle::paint {
namespace {

using platform::JsonValue;

// The mouse; a script is one pointer.
constexpr int kPointer = 0;

// Turns the zero-based index into the one-based number used in messages: index 0 reads "event 1".
std::string At(size_t index) { return "event " + std::to_string(index + 1); }

Result<PaintEvent::Kind> KindOf(std::string_view name, size_t index) {
  using K = PaintEvent::Kind;
  if (name == "pencil") return K::Pencil;
  if (name == "eraser") return K::Eraser;
  if (name == "bucket") return K::Bucket;
  if (name == "cut") return K::Cut;
  if (name == "undo") return K::Undo;
  if (name == "redo") return K::Redo;
  // Quotes at most 40 bytes of the name, so a huge string in the script cannot swell the message.
  return Error{At(index) + ": unknown tool \"" + std::string(name.substr(0, 40)) +
               "\" (pencil, eraser, bucket, cut, undo or redo)"};
}

Result<engine::Rgba8> ColorOf(const JsonValue& value, size_t index) {
  if (!value.IsArray() || value.Size() < 3 || value.Size() > 4)
    return Error{At(index) + ": \"color\" must be [r, g, b] or [r, g, b, a]"};
  // Alpha starts at 255 and is overwritten only by a fourth element: [10, 20, 30] gives 10, 20,
  // 30, 255.
  uint8_t channels[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < value.Size(); ++i) {
    const JsonValue channel = value[i];
    // The range is tested before the narrowing cast, which would turn 256 into 0.
    if (!channel.IsInt32() || channel.GetInt32() < 0 || channel.GetInt32() > 255)
      return Error{At(index) + ": \"color\" channel " + std::to_string(i + 1) + " must be an integer 0..255"};
    channels[i] = static_cast<uint8_t>(channel.GetInt32());
  }
  return engine::Rgba8{channels[0], channels[1], channels[2], channels[3]};
}

Result<std::vector<Point2>> PointsOf(const JsonValue& value, size_t index) {
  if (!value.IsArray() || value.Size() == 0) return Error{At(index) + ": \"points\" must be a non-empty array"};
  // Checked before the reserve below, so the script cannot ask for an unbounded allocation.
  if (value.Size() > PaintReplay::kMaxPointsPerEvent)
    return Error{At(index) + ": more than " + std::to_string(PaintReplay::kMaxPointsPerEvent) + " points"};
  std::vector<Point2> points;
  points.reserve(value.Size());
  for (size_t i = 0; i < value.Size(); ++i) {
    const JsonValue point = value[i];
    const std::string where = At(index) + ": point " + std::to_string(i + 1);
    if (!point.IsArray() || point.Size() != 2 || !point[0].IsNumber() || !point[1].IsNumber())
      return Error{where + " must be [x, y]"};
    const double x = point[0].GetDouble(), y = point[1].GetDouble();
    // Tested as doubles, before the narrowing to float; the limits are inclusive, so 10000 passes
    // and 10000.5 fails.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > PaintReplay::kMaxCoordinate ||
        std::fabs(y) > PaintReplay::kMaxCoordinate)
      return Error{where + " lies beyond ±" + std::to_string(static_cast<int>(PaintReplay::kMaxCoordinate))};
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return points;
}

Result<PaintEvent> EventOf(const JsonValue& value, size_t index) {
  PaintEvent event;
  if (value.IsString()) {
    auto kind = KindOf(value.GetString(), index);
    if (!kind) return kind.error();
    // The drawing tools need points, which a bare string cannot carry.
    if (*kind != PaintEvent::Kind::Undo && *kind != PaintEvent::Kind::Redo)
      return Error{At(index) + ": a bare string may only be \"undo\" or \"redo\""};
    event.kind = *kind;
    return event;
  }
  if (!value.IsObject())
    return Error{At(index) + ": expected an object or \"undo\"/\"redo\", found " + std::string(value.TypeName())};
  auto tool = value.StringAt("tool");
  if (!tool) return Error{At(index) + ": " + tool.message()};
  auto kind = KindOf(*tool, index);
  if (!kind) return kind.error();
  event.kind = *kind;
  // Returns before colour and points are read, so on undo and redo those fields are ignored, even
  // malformed ones.
  if (event.kind == PaintEvent::Kind::Undo || event.kind == PaintEvent::Kind::Redo) return event;
  if (auto color = value.Find("color")) {
    auto parsed = ColorOf(*color, index);
    if (!parsed) return parsed.error();
    event.color = *parsed;
  }
  auto points = value.Find("points");
  if (!points) return Error{At(index) + ": \"points\" is missing"};
  auto parsed = PointsOf(*points, index);
  if (!parsed) return parsed.error();
  event.points = std::move(*parsed);
  return event;
}

// Needs at least one point, as front and back are undefined on an empty vector; PointsOf
// guarantees this for parsed events, and callers of Run must do so for their own. A single point
// becomes a down and an up at the same place; with more, the last point is sent twice, as a drag
// and as the up.
void Stroke(BasePaintableCanvas& canvas, const std::vector<Point2>& points) {
  canvas.OnPointerDown(kPointer, points.front());
  for (size_t i = 1; i < points.size(); ++i) canvas.OnDrag(kPointer, points[i]);
  canvas.OnPointerUp(kPointer, points.back());
}

}  // namespace

Result<std::vector<PaintEvent>> PaintReplay::Parse(std::string_view json) {
  if (json.size() > kMaxScriptBytes)
    return Error{"the script is " + std::to_string(json.size()) + " bytes, more than " +
                 std::to_string(kMaxScriptBytes)};
  auto document = platform::JsonDocument::Parse(json, kMaxScriptBytes);
  if (!document) return Error{"the script is not JSON: " + document.message()};
  const JsonValue root = document->Root();
  if (!root.IsArray()) return Error{"the script must be a JSON array of events, found " + std::string(root.TypeName())};
  if (root.Size() > kMaxEvents) return Error{"the script has more than " + std::to_string(kMaxEvents) + " events"};
  std::vector<PaintEvent> events;
  events.reserve(root.Size());
  for (size_t i = 0; i < root.Size(); ++i) {
    auto event = EventOf(root[i], i);
    if (!event) return event.error();
    events.push_back(std::move(*event));
  }
  return events;
}

std::vector<std::string> PaintReplay::Run(MyCanvas& canvas, const std::vector<PaintEvent>& events) {
  using K = PaintEvent::Kind;
  std::vector<std::string> notes;
  ScissorCanvas scissors;
  for (size_t i = 0; i < events.size(); ++i) {
    const PaintEvent& event = events[i];
    // Applies to a cut as well, which paints with its own colour but leaves the new one picked for
    // later events.
    if (event.color) canvas.tools().SetColor(engine::Color::FromRgba8(*event.color));
    switch (event.kind) {
      case K::Pencil: canvas.tools().SelectPencil(); break;
      case K::Eraser: canvas.tools().SelectEraser(); break;
      case K::Bucket: canvas.tools().SelectBaketsu(); break;
      case K::Cut: break;
      case K::Undo:
        if (!canvas.Undo()) notes.push_back(At(i) + ": nothing to undo; skipped");
        // Goes on to the next event, past the stroke code below, which needs points.
        continue;
      case K::Redo:
        if (!canvas.Redo()) notes.push_back(At(i) + ": nothing to redo; skipped");
        continue;
    }
    if (event.kind == K::Cut) {
      scissors.Show(canvas, nullptr);
      Stroke(scissors, event.points);
      // A cut whose first point missed the canvas never began.
      if (scissors.IsVisible()) {
        // Drops the pending callback, which refers to the canvas.
        scissors.Cancel();
        notes.push_back(At(i) + ": the cut began off the canvas; nothing was cut");
      }
    } else {
      Stroke(canvas, event.points);
    }
  }
  return notes;
}

Result<engine::Picture> PaintReplay::Replay(std::string_view json, std::vector<std::string>* notes) {
  auto events = Parse(json);
  if (!events) return events.error();
  MyCanvas canvas;
  auto runNotes = Run(canvas, *events);
  // Replaced only after a successful parse; on an error the caller's notes keep their old content.
  if (notes) *notes = std::move(runNotes);
  return canvas.GetNowAppliedTexture2D();
}

}  // namespace doodle::paint
