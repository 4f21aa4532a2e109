#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::roster {

// The page control: previous button, "now/max" label, next button.
// Children of the node made by Create are named "<name>/Prev", "<name>/Next" and "<name>/Text".
class Pager : public engine::Behaviour {
 public:
  static constexpr int kPerPage = 10;
  // A page's items appear over two frames, the same on every machine.
  static constexpr size_t kItemsPerFrame = 5;

  // The template: a node with the three parts laid out in `rect` (at least 352 × 64).
  static Pager& Create(engine::Node& parent, std::string name, engine::Rect rect);

  // Pages needed for this many entries: ⌈entries / perPage⌉, and one page when there are none.
  static int PageCount(size_t entries, int perPage = kPerPage);
  // The entries shown on a page (1-based; below 1 counts as 1): the first index and how many,
  // none past the end.
  struct Slice {
    size_t first = 0, count = 0;
  };
  static Slice PageSlice(int page, size_t entries, int perPage = kPerPage);

  void Init(int defaultPageNumber, int maxPageNumber, std::function<void(int)> onChangeArgNowPageNumber);
  void Refresh();

  const int minPageNumber = 1;
  int nowPageNumber = 1;
  int maxPageNumber = 1;

  engine::NodeRef prevButton, nextButton, text;

 private:
  void Turn(int delta);
  std::function<void(int)> onChange_;
};

}  // namespace doodle::roster
