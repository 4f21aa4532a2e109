/*
 * Maps keys and controller buttons to an area and one of its six slots, and keeps which controller
 * plays which area. The key and button tables are fixed; the only state is the controller held by
 * each area, which SyncControllers updates and AreaOf reads. Presses in the header joins these
 * lookups and sorts the result by time, so a newly plugged controller counts only after
 * SyncControllers has seen it.
 */
#include "samepicture/TheSameInput.h"

#include <algorithm>

namespace doodle::samepicture {
namespace {

using engine::Key;

// Row by row, in the pictures' order.
constexpr std::array<std::array<Key, 6>, PLAYER_AREA_COUNT> kKeys{{
    {Key::Q, Key::W, Key::E, Key::A, Key::S, Key::D},
    {Key::R, Key::T, Key::Y, Key::F, Key::G, Key::H},
    {Key::U, Key::I, Key::O, Key::J, Key::K, Key::L},
    {Key::Keypad7, Key::Keypad8, Key::Keypad9, Key::Keypad4, Key::Keypad5, Key::Keypad6},
}};
// Must keep the order of kKeys, flattened: KeyLabel finds a label by area * 6 + slot.
constexpr std::array<const char*, PLAYER_AREA_COUNT * 6> kKeyLabels{"Q", "W", "E", "A", "S", "D", "R", "T",
                                                                    "Y", "F", "G", "H", "U", "I", "O", "J",
                                                                    "K", "L", "7", "8", "9", "4", "5", "6"};
// Shoulders and the top face button above, the other three below.
constexpr std::array<engine::ControllerButton, 6> kButtons{engine::ControllerButton::LeftShoulder,
                                                           engine::ControllerButton::Y,
                                                           engine::ControllerButton::RightShoulder,
                                                           engine::ControllerButton::X,
                                                           engine::ControllerButton::A,
                                                           engine::ControllerButton::B};
// Runs parallel to kButtons; a change of order in one needs the same change in the other.
constexpr std::array<const char*, 6> kButtonLabels{"LB", "Y", "RB", "X", "A", "B"};

}  // namespace

std::optional<TheSameInput::Target> TheSameInput::KeyTarget(Key key) {
  for (int area = 0; area < PLAYER_AREA_COUNT; ++area)
    for (int slot = 0; slot < 6; ++slot)
      if (kKeys[static_cast<size_t>(area)][static_cast<size_t>(slot)] == key) return Target{area, slot};
  return std::nullopt;
}

// Area 2, slot 4 gives index 2 * 6 + 4 = 16, the label "K". A pair out of range gives an empty
// label.
std::string TheSameInput::KeyLabel(int area, int slot) {
  if (area < 0 || area >= PLAYER_AREA_COUNT || slot < 0 || slot >= 6) return "";
  return kKeyLabels[static_cast<size_t>(area * 6 + slot)];
}

std::optional<int> TheSameInput::ButtonSlot(engine::ControllerButton button) {
  for (size_t slot = 0; slot < kButtons.size(); ++slot)
    if (kButtons[slot] == button) return static_cast<int>(slot);
  return std::nullopt;
}

std::string TheSameInput::ButtonLabel(int slot) {
  if (slot < 0 || slot >= 6) return "";
  return kButtonLabels[static_cast<size_t>(slot)];
}

// Controllers still plugged in keep their area. With 5 and 7 in areas 0 and 1 and {7, 9}
// connected, 5 is removed, 9 takes area 0 and 7 stays in area 1.
bool TheSameInput::SyncControllers(const std::vector<int>& connected) {
  bool changed = false;
  // Areas are freed before new ids are placed, so a swap within one call can reuse the area at
  // once.
  for (auto& controller : controllers_)
    if (controller && std::find(connected.begin(), connected.end(), *controller) == connected.end()) {
      controller.reset();
      changed = true;
    }
  for (int id : connected) {
    if (AreaOf(id)) continue;
    auto free = std::find_if(controllers_.begin(), controllers_.end(), [](const auto& c) { return !c; });
    // With all areas taken, further controllers stay without one, and Presses ignores their
    // buttons until a later call finds a free area.
    if (free == controllers_.end()) break;
    *free = id;
    changed = true;
  }
  return changed;
}

// An empty area never equals an id, so it needs no check of its own.
std::optional<int> TheSameInput::AreaOf(int controller) const {
  for (size_t area = 0; area < controllers_.size(); ++area)
    if (controllers_[area] == controller) return static_cast<int>(area);
  return std::nullopt;
}

bool TheSameInput::HasController(int area) const {
  return area >= 0 && area < PLAYER_AREA_COUNT && controllers_[static_cast<size_t>(area)].has_value();
}

void TheSameInput::SortByTime(std::vector<Press>& presses) {
  std::stable_sort(presses.begin(), presses.end(),
                   [](const Press& a, const Press& b) { return a.timestamp < b.timestamp; });
}

}  // namespace doodle::samepicture
