#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Key.h"
#include "samepicture/TheSameDeal.h"

namespace doodle::samepicture {

// Which area and picture each device presses. Keys: six per player in the shape of the pictures
// (Q W E / A S D, R T Y / F G H, U I O / J K L, numpad 7 8 9 / 4 5 6). Controllers: one per
// area, the first free area when plugged in; the shoulders and face buttons in the same shape.
class TheSameInput {
 public:
  struct Target {
    int area = 0;
    int slot = 0;
  };
  struct Press {
    Target target;
    double timestamp = 0;
  };

  static std::optional<Target> KeyTarget(engine::Key key);
  static std::string KeyLabel(int area, int slot);
  static std::optional<int> ButtonSlot(engine::ControllerButton button);
  static std::string ButtonLabel(int slot);

  // Follows the plugged controllers; true when an area's controller changed.
  bool SyncControllers(const std::vector<int>& connected);
  std::optional<int> AreaOf(int controller) const;
  bool HasController(int area) const;

  // The frame's presses on pictures from keys and controllers, and from pointers through `hit`
  // (the picture a canvas point lands on), ordered by time; equal times keep their order.
  template <class HitPicture>
  std::vector<Press> Presses(const std::vector<engine::InputEvent>& events, HitPicture hit) const {
    std::vector<Press> presses;
    for (const engine::InputEvent& e : events) {
      std::optional<Target> target;
      if (e.type == engine::InputEventType::PointerDown) target = hit(e.position);
      if (e.type == engine::InputEventType::KeyDown) target = KeyTarget(e.key);
      if (e.type == engine::InputEventType::ControllerButtonDown) {
        auto area = AreaOf(e.deviceId);
        auto slot = ButtonSlot(e.button);
        if (area && slot) target = Target{*area, *slot};
      }
      if (target) presses.push_back({*target, e.timestamp});
    }
    SortByTime(presses);
    return presses;
  }

 private:
  static void SortByTime(std::vector<Press>& presses);
  std::array<std::optional<int>, PLAYER_AREA_COUNT> controllers_;
};

}  // namespace doodle::samepicture
