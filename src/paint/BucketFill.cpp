#include "paint/BucketFill.h"

#include <cstdint>
#include <vector>

namespace doodle::paint {
namespace {

struct Cell {
  int x, y;
};

// Scans left, right, down, up from each expanded pixel, queueing the run of target-coloured
// pixels. A pixel is queued once, and a run stops at a queued pixel, so the fill costs O(pixels)
// and no pass cap is needed: the whole region is always reached, corridors included.
class RegionQueue {
 public:
  RegionQueue(const engine::Picture& picture, engine::Rgba8 target)
      : picture_(picture), target_(target), queued_(picture.pixels().size(), 0) {
    queue_.reserve(picture.pixels().size());
  }

  void Expand(Cell from) {
    Scan(from, -1, 0);
    Scan(from, 1, 0);
    Scan(from, 0, -1);
    Scan(from, 0, 1);
  }

  void Seed(Cell start) { Push(start); }
  std::vector<Cell>& cells() { return queue_; }

 private:
  void Scan(Cell from, int dx, int dy) {
    Cell c{from.x + dx, from.y + dy};
    while (picture_.Contains(c.x, c.y) && picture_.At(c.x, c.y) == target_ && !queued_[Index(c)]) {
      Push(c);
      c.x += dx;
      c.y += dy;
    }
  }
  void Push(Cell c) {
    queued_[Index(c)] = 1;
    queue_.push_back(c);
  }
  size_t Index(Cell c) const { return static_cast<size_t>(c.y) * picture_.width() + c.x; }

  const engine::Picture& picture_;
  engine::Rgba8 target_;
  std::vector<uint8_t> queued_;
  std::vector<Cell> queue_;
};

}  // namespace

int BucketFill::Fill(engine::Picture& picture, int startX, int startY, engine::Rgba8 fillColor) {
  if (!picture.Contains(startX, startY)) return 0;
  const engine::Rgba8 target = picture.At(startX, startY);
  if (target == fillColor) return 0;
  RegionQueue region(picture, target);
  region.Seed({startX, startY});
  // The queue grows while it is walked; indices stay valid where references would not.
  for (size_t i = 0; i < region.cells().size(); ++i) region.Expand(region.cells()[i]);
  for (const Cell& c : region.cells()) picture.Set(c.x, c.y, fillColor);
  return static_cast<int>(region.cells().size());
}

}  // namespace doodle::paint
