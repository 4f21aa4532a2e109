#pragma once

#include <array>
#include <string_view>

#include "engine/Picture.h"

// The one palette of the interface. Element badges keep their own pure colours.
namespace doodle::engine::palette {

constexpr Color FromHex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

inline constexpr Color Ink = FromHex(0x1E1A2B);         // outlines, text, shadows
inline constexpr Color Paper = FromHex(0xF6EBD2);       // panel fill
inline constexpr Color PaperShade = FromHex(0xD9C8A3);  // the darker bottom edge of panels
inline constexpr Color White = FromHex(0xFFFFFF);
inline constexpr Color Stone = FromHex(0x8A8799);  // disabled things, secondary text
inline constexpr Color Night = FromHex(0x2D3A6B);  // dark backgrounds, the night sky
inline constexpr Color Sky = FromHex(0x6EC6F0);
inline constexpr Color Sea = FromHex(0x2F7FD3);
inline constexpr Color Grass = FromHex(0x5CC25A);
inline constexpr Color Forest = FromHex(0x2E7D4F);
inline constexpr Color Fire = FromHex(0xE8473A);
inline constexpr Color Rose = FromHex(0xF28AB2);
inline constexpr Color Gold = FromHex(0xF7C531);
inline constexpr Color Orange = FromHex(0xF0883A);
inline constexpr Color Grape = FromHex(0x8E5CC9);
inline constexpr Color Earth = FromHex(0x8B5A3C);

struct NamedColor {
  std::string_view name;
  Color color;
};

inline constexpr std::array<NamedColor, 16> kAll{{
    {"Ink", Ink},
    {"Paper", Paper},
    {"PaperShade", PaperShade},
    {"White", White},
    {"Stone", Stone},
    {"Night", Night},
    {"Sky", Sky},
    {"Sea", Sea},
    {"Grass", Grass},
    {"Forest", Forest},
    {"Fire", Fire},
    {"Rose", Rose},
    {"Gold", Gold},
    {"Orange", Orange},
    {"Grape", Grape},
    {"Earth", Earth},
}};

// The same colour with another opacity.
constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace doodle::engine::palette
