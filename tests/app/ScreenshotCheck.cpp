// screenshot-check FILE.png...: fails a screenshot that shows nothing, one colour over more than
// 99 % of the pixels. A sparse screen (a few widgets on the sky) still has far more than 1 % of
// other colours, while a blank or cleared window never does, whatever its colour.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/Png.h"

namespace {

constexpr double kMostOneColourMayCover = 0.99;

bool Check(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto picture = doodle::platform::DecodePng(bytes);
  if (!picture || picture->empty()) {
    std::fprintf(stderr, "%s: not a readable picture (%s)\n", file, picture ? "empty" : picture.message().c_str());
    return false;
  }
  std::unordered_map<uint32_t, size_t> counts;
  size_t commonest = 0;
  for (const doodle::engine::Rgba8& p : picture->pixels()) {
    const uint32_t key = uint32_t{p.r} << 24 | uint32_t{p.g} << 16 | uint32_t{p.b} << 8 | p.a;
    const size_t count = ++counts[key];
    if (count > commonest) commonest = count;
  }
  const double share = static_cast<double>(commonest) / static_cast<double>(picture->pixels().size());
  const bool blank = share > kMostOneColourMayCover;
  std::printf("%s: %zu colours in %dx%d, the commonest covers %.1f %%%s\n", file, counts.size(), picture->width(),
              picture->height(), share * 100, blank ? ": blank" : "");
  return !blank;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screenshot-check FILE.png...\n");
    return 2;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) ok = Check(argv[i]) && ok;
  return ok ? 0 : 1;
}
