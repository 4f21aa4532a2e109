#pragma once

#include <cstdint>

namespace doodle::strategy {

enum class Side { Invalid = 0, Left = 1, Right = 2 };

// World metres: x along the lane (left castle at −x), y up, z towards the camera. The physics
// knows only x and y; z is a depth the battle keeps for units blown towards the camera.
struct WorldPos {
  float x = 0, y = 0, z = 0;
};

// What a physics body belongs to, kept in its user data: a kind and a serial that is never reused,
// so a contact with something already gone finds nothing.
enum class EntityKind : uint8_t { None = 0, Unit = 1, Shot = 2, Castle = 3, Ground = 4 };
struct Entity {
  EntityKind kind = EntityKind::None;
  uint64_t serial = 0;
  uint64_t Pack() const { return (static_cast<uint64_t>(kind) << 56) | serial; }
  static Entity Unpack(uint64_t value) {
    return {static_cast<EntityKind>(value >> 56), value & ((uint64_t{1} << 56) - 1)};
  }
  friend bool operator==(const Entity&, const Entity&) = default;
};

// Collision categories: one per side for its units and castle (they share the side's layer), one
// per side for its projectiles, which only meet the other side's layer.
namespace layer {
inline constexpr uint16_t Ground = 1 << 0;
inline constexpr uint16_t LeftSide = 1 << 1;
inline constexpr uint16_t RightSide = 1 << 2;
inline constexpr uint16_t LeftShot = 1 << 3;
inline constexpr uint16_t RightShot = 1 << 4;
inline constexpr uint16_t Of(Side side) { return side == Side::Left ? LeftSide : RightSide; }
inline constexpr uint16_t ShotOf(Side side) { return side == Side::Left ? LeftShot : RightShot; }
inline constexpr uint16_t Opponent(Side side) { return side == Side::Left ? RightSide : LeftSide; }
inline constexpr uint16_t OpponentShot(Side side) { return side == Side::Left ? RightShot : LeftShot; }
}  // namespace layer

// The field, in metres.
namespace field {
inline constexpr float kHalfLength = 10.0f;
inline constexpr float kCastleHalfWidth = 1.0f;
inline constexpr float kCastleHalfHeight = 2.0f;
inline constexpr float kCastleX = kHalfLength - kCastleHalfWidth;
// Units that fly off the lane towards the camera stop here (the wall behind the camera).
inline constexpr float kWallDepth = 2.5f;
// Projectiles further out than this have left the field.
inline constexpr float kShotLimitX = kHalfLength + 2.0f;
inline constexpr float kShotLifetimeSeconds = 8.0f;
}  // namespace field

}  // namespace doodle::strategy
