/*
 * Renders a character card to PNG bytes and writes them to a new file, returning its path.
 * Rendering comes first, so a card that cannot be drawn leaves neither folder nor file behind.
 */
#include "share/CardExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Ticks.h"

namespace doodle::share {

Result<std::filesystem::path> CardExport::Save(core::Charactor& charactor, core::LANGUAGE language,
                                               const CardShown& shown, const std::filesystem::path& folder,
                                               const engine::Clock& clock) {
  CardFont font;
  auto png = CharacterCard::Png(charactor, language, font, shown);
  if (!png) return png.error();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create " + folder.string() + ": " + ec.message()};

  const std::string stem = "doodle-card-" + platform::FormatFileStamp(clock.NowTicks());
  // The first try has no suffix, later ones run from "-2" to "-999".
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path path = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png");
    // O_EXCL makes the test for a taken name and the creation one step, so another process cannot
    // slip a file in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Error{"cannot write " + path.string() + ": " + std::strerror(errno)};
    size_t written = 0;
    while (written < png->size()) {
      // write may take fewer bytes than offered, so the loop goes on from where it stopped.
      const ssize_t w = ::write(fd, png->data() + written, png->size() - written);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      written += static_cast<size_t>(w);
    }
    const bool ok = written == png->size() && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file is removed, so no broken card stays under a good name.
    if (!ok) {
      ::unlink(path.c_str());
      return Error{"cannot write " + path.string()};
    }
    return path;
  }
  return Error{"too many cards saved in " + folder.string() + " this second"};
}

}  // namespace doodle::share
