/*
 * Builds the paint scene's platform from SDL, SDL_image, a zenity process and the V4L2 camera. An
 * image file goes from path to bytes, through a check of its header, to an SDL surface and then to
 * a Picture, and a failure at each stage comes back as an Error. The file dialog runs on a thread
 * of its own and hands its answer back through the platform's completions queue.
 */
#include "app/SdlPaintPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "app/V4l2Camera.h"
#include "engine/Log.h"
#include "paint/ImportLayout.h"
#include "paint/scene/ImageFileHeader.h"

namespace doodle::app {
namespace {

// Looks through PATH one entry at a time. The error_code form of is_regular_file makes an
// unreadable directory count as a miss instead of throwing.
bool ZenityInstalled() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    std::error_code error;
    if (!dir.empty() && std::filesystem::is_regular_file(std::filesystem::path(dir) / "zenity", error)) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Runs zenity on its own thread (it blocks until the player chooses) and reports on the main one.
bool OpenZenity(const std::string& title, std::function<void(std::optional<std::filesystem::path>)> done,
                std::shared_ptr<engine::MainThreadQueue> completions) {
  // A fixed command: the title is ours and contains no quotes; no player text goes into it.
  if (title.find_first_of("'\"\\$`") != std::string::npos) return false;
  // The single quotes keep the shell from splitting the title at spaces and from expanding the *
  // patterns; a quote inside the title would end the string early, hence the check above.
  const std::string command = "zenity --file-selection --title='" + title +
                              "' --file-filter='Images | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG' 2>/dev/null";
  // The thread is detached, so it must own all it uses: the command is copied, done is moved in,
  // and the shared pointer keeps the queue alive.
  std::thread([command, done = std::move(done), completions]() mutable {
    std::optional<std::filesystem::path> chosen;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::string out;
      char buffer[512];
      while (out.size() < 8192 && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      const int status = pclose(pipe);
      while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
      // Zenity exits with a nonzero status when the player cancels, so chosen stays empty.
      if (status == 0 && !out.empty()) chosen = std::filesystem::path(out);
    }
    // Posted on each outcome, a failed popen included, so the caller hears back with nullopt
    // rather than not at all.
    completions->Post([done = std::move(done), chosen] { done(chosen); });
  }).detach();
  return true;
}

}  // namespace

Result<engine::Picture> PictureFromSurface(SDL_Surface* surface) {
  if (!surface) return Error{std::string("no picture: ") + SDL_GetError()};
  // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the p[0] to p[3]
  // reads below need.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return Error{std::string("cannot convert the picture: ") + SDL_GetError()};
  engine::Picture picture(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int row = 0; row < rgba->h; ++row) {
    // Rows are found by pitch, since a surface may pad its rows beyond 4 bytes a pixel.
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
    // SDL stores the top row first: with a height of 3, row 0 goes to y 2.
    const int y = rgba->h - 1 - row;
    for (int x = 0; x < rgba->w; ++x, p += 4) picture.Set(x, y, {p[0], p[1], p[2], p[3]});
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return picture;
}

Result<engine::Picture> DecodeImageBytes(const unsigned char* bytes, size_t size) {
  const auto header = paint::ImageFileHeader::Read(std::span<const uint8_t>(bytes, size));
  if (!header) return Error{"not a PNG or JPEG image"};
  if (header->width > paint::ImportLayout::kMaxSourceSide || header->height > paint::ImportLayout::kMaxSourceSide)
    return Error{"the image is " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                 " pixels; at most " + std::to_string(paint::ImportLayout::kMaxSourceSide) + " a side"};
  static const int initialised = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  (void)initialised;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) return Error{std::string("cannot read the image: ") + SDL_GetError()};
  // The 1 makes SDL_image close rw even when decoding fails, so it is not freed here.
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) return Error{std::string("cannot decode the image: ") + IMG_GetError()};
  auto picture = PictureFromSurface(surface);
  SDL_FreeSurface(surface);
  return picture;
}

Result<engine::Picture> LoadImageWithSdl(const std::filesystem::path& path) {
  auto bytes = paint::PaintPlatform::ReadImageFile(path);
  if (!bytes) return bytes.error();
  auto picture = DecodeImageBytes(bytes->data(), bytes->size());
  if (!picture) return Error{path.filename().string() + ": " + picture.message()};
  return picture;
}

paint::PaintPlatform MakeSdlPaintPlatform() {
  paint::PaintPlatform platform = paint::PaintPlatform::Headless();
  platform.loadImage = LoadImageWithSdl;
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  platform.pictureFolders = paint::PaintPlatform::PictureFoldersIn(
      home ? home : "", config && *config ? std::optional<std::filesystem::path>(config) : std::nullopt);
  // Without zenity, openFileDialog stays as Headless() set it.
  if (ZenityInstalled()) {
    platform.openFileDialog = [completions = platform.completions](const std::string& title, auto done) {
      return OpenZenity(title, std::move(done), completions);
    };
  }
  platform.openCamera = [] { return std::make_unique<V4l2Camera>(); };
  return platform;
}

}  // namespace doodle::app
