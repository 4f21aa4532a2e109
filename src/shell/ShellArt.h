#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/Sprite.h"

// The shell's art that other screens stand on: the title's sky and the sample pictures.
namespace doodle::shell::art {

inline constexpr float kMargin = 32;

// A sample character's picture (kinds 0–34); null when it does not decode.
engine::PicturePtr SamplePicture(int kind);

// Sky in palette steps, drifting clouds, hills and grass.
void AddSky(engine::Node& root);

}  // namespace doodle::shell::art
