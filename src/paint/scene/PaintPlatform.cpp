/*
 * Keeps one platform record per engine run and supplies the headless way to load images.
 * LoadPngFile goes through ReadImageFile, which checks kind and size before allocating, and then
 * decodes under the side limit; each failure returns as an Error with a message the scene can
 * show. PictureFoldersIn builds the folder list separately, from paths its caller passes in.
 */
#include "paint/scene/PaintPlatform.h"

#include <fstream>
#include <string>
#include <system_error>

#include "paint/ImportLayout.h"
#include "platform/Png.h"

namespace doodle::paint {
namespace {

struct Installed {
  PaintPlatform platform = PaintPlatform::Headless();
};

// XDG_PICTURES_DIR from user-dirs.dirs: `XDG_PICTURES_DIR="$HOME/Bilder"`.
std::optional<std::filesystem::path> XdgPicturesDir(const std::filesystem::path& home,
                                                    const std::filesystem::path& configHome) {
  // A missing file needs no check of its own: the first getline fails and the result is nullopt.
  std::ifstream in(configHome / "user-dirs.dirs");
  std::string line;
  for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    // The length test rejects a line that is only the 18-character key, whose own quote would
    // otherwise pass for the closing one and make the length below wrap around.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME/Bilder" leaves "/Bilder"; relative_path() drops the slash, because appending an
    // absolute path would replace home altogether.
    if (value.rfind("$HOME", 0) == 0) return home / std::filesystem::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

PaintPlatform& PaintPlatform::Of(engine::Engine& engine) { return engine.RunState<Installed>()->platform; }

void PaintPlatform::Install(engine::Engine& engine, PaintPlatform platform) { Of(engine) = std::move(platform); }

PaintPlatform PaintPlatform::Headless() {
  PaintPlatform platform;
  platform.loadImage = LoadPngFile;
  return platform;
}

Result<std::vector<unsigned char>> PaintPlatform::ReadImageFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return Error{"no such file: " + path.string()};
  if (!std::filesystem::is_regular_file(status)) return Error{"not a file: " + path.string()};
  const auto size = std::filesystem::file_size(path, error);
  if (error) return Error{"cannot read " + path.string() + ": " + error.message()};
  // Tested before the buffer is allocated. The shift turns bytes into whole MiB, rounding down.
  if (size > kMaxImageFileBytes)
    return Error{path.filename().string() + " is too big (" + std::to_string(size >> 20) + " MiB; at most " +
                 std::to_string(kMaxImageFileBytes >> 20) + " MiB)"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open " + path.string()};
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a file that became shorter after its size was taken.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return Error{"cannot read " + path.string()};
  return bytes;
}

Result<engine::Picture> PaintPlatform::LoadPngFile(const std::filesystem::path& path) {
  auto bytes = ReadImageFile(path);
  if (!bytes) return bytes.error();
  const platform::PngLimits limits{ImportLayout::kMaxSourceSide, ImportLayout::kMaxSourceSide};
  auto picture = platform::DecodePng(*bytes, limits);
  if (!picture) return Error{path.filename().string() + ": " + picture.message()};
  return picture;
}

std::vector<std::filesystem::path> PaintPlatform::PictureFoldersIn(const std::filesystem::path& home,
                                                                   std::optional<std::filesystem::path> configHome) {
  std::vector<std::filesystem::path> folders;
  // Without a home the entries below would turn into paths relative to the working directory.
  if (home.empty()) return folders;
  if (auto xdg = XdgPicturesDir(home, configHome && !configHome->empty() ? *configHome : home / ".config"))
    folders.push_back(*xdg);
  // With "$HOME/Bilder" configured the list is home/Bilder, home/Pictures, home; the comparison
  // keeps home/Pictures from being added twice.
  if (folders.empty() || folders.front() != home / "Pictures") folders.push_back(home / "Pictures");
  folders.push_back(home);
  return folders;
}

}  // namespace doodle::paint
