#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Picture.h"
#include "engine/Result.h"
#include "paint/BasePaintableCanvas.h"

namespace doodle::paint {

class MyCanvas;

// A scripted drawing session, run headless through the same canvases as the paint scene.
// Script: a JSON array of events; a tool event is
//   {"tool": "pencil|eraser|bucket|cut", "color": [r, g, b, a], "points": [[x, y], ...]}
// with colour channels 0..255 (alpha optional, default 255; the colour stays picked for later
// events) and points in canvas pixels (lower-left origin). The points are one pointer's stroke:
// down at the first, dragged through the rest, up at the last. "undo" and "redo" are events too,
// as bare strings or as {"tool": "undo"}.
struct PaintEvent {
  enum class Kind { Pencil, Eraser, Bucket, Cut, Undo, Redo };
  Kind kind = Kind::Pencil;
  std::optional<engine::Rgba8> color;
  std::vector<Point2> points;
};

class PaintReplay {
 public:
  static constexpr size_t kMaxScriptBytes = 16u << 20;
  static constexpr size_t kMaxEvents = 100'000;
  static constexpr size_t kMaxPointsPerEvent = 100'000;
  // Far beyond the canvas, but small enough that interpolation stays cheap.
  static constexpr float kMaxCoordinate = 10'000;

  // Errors name the event (counting from 1) and the field.
  static Result<std::vector<PaintEvent>> Parse(std::string_view json);

  // Runs the events in order on the canvas. Undo or redo with nothing to move is skipped; each
  // skip is described in the returned notes.
  static std::vector<std::string> Run(MyCanvas& canvas, const std::vector<PaintEvent>& events);

  // A fresh canvas, the script, and the final picture.
  static Result<engine::Picture> Replay(std::string_view json, std::vector<std::string>* notes = nullptr);
};

}  // namespace doodle::paint
