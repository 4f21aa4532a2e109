#pragma once

#include <SDL.h>

#include <filesystem>

#include "engine/Picture.h"
#include "engine/Result.h"
#include "paint/scene/PaintPlatform.h"
#include "paint/scene/PaintSceneManager.h"

namespace doodle::app {

// The paint scene's platform on a desktop: PNG and JPEG through SDL2_image (size-checked from the
// header before decoding), zenity as the file dialog when it is installed, and the V4L2 webcam.
paint::PaintPlatform MakeSdlPaintPlatform();

Result<engine::Picture> LoadImageWithSdl(const std::filesystem::path& path);
// An SDL surface of any format into a picture with (0, 0) at the lower left.
Result<engine::Picture> PictureFromSurface(SDL_Surface* surface);
// The decoded picture of PNG or JPEG bytes in memory.
Result<engine::Picture> DecodeImageBytes(const unsigned char* bytes, size_t size);

}  // namespace doodle::app
