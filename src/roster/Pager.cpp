/*
 * Turns pages within a fixed range and does the arithmetic that maps entries to pages. A button
 * press goes through Turn, which moves the page number, tells the owner and then redraws the label
 * and buttons. Init has to supply the range and the callback first; until then there is a single
 * page and nobody is told.
 */
#include "roster/Pager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "sceneutil/Layout.h"

namespace doodle::roster {

using namespace sceneutil::layout;

Pager& Pager::Create(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& pager = node.AddComponent<Pager>();
  const float button = 112;
  pager.prevButton = AddButton(node, name + "/Prev", {0, 0, button, rect.height}, "<", {}, 48).node().Ref();
  // The label takes what the two buttons leave: in a rect 400 wide, 400 - 2 * 112 = 176.
  pager.text = AddText(node, name + "/Text", {button, 0, rect.width - 2 * button, rect.height}, "1/1", 48).node().Ref();
  pager.nextButton =
      AddButton(node, name + "/Next", {rect.width - button, 0, button, rect.height}, ">", {}, 48).node().Ref();
  Component<engine::ui::Button>(pager.prevButton)->shortcut = engine::Key::Left;
  Component<engine::ui::Button>(pager.nextButton)->shortcut = engine::Key::Right;
  SetOnClick(pager.prevButton, [&pager] { pager.Turn(-1); });
  SetOnClick(pager.nextButton, [&pager] { pager.Turn(+1); });
  return pager;
}

Pager::Slice Pager::PageSlice(int page, size_t entries, int perPage) {
  if (perPage <= 0) return {};
  const size_t first = static_cast<size_t>(std::max(page, 1) - 1) * static_cast<size_t>(perPage);
  // Checked before the subtraction below, which is unsigned and would wrap. With 23 entries at 10
  // a page, page 3 gives {20, 3} and page 4 gives {30, 0}.
  if (first >= entries) return {first, 0};
  return {first, std::min(static_cast<size_t>(perPage), entries - first)};
}

int Pager::PageCount(size_t entries, int perPage) {
  if (perPage <= 0) return 1;
  // Adding perPage - 1 rounds the division up: 23 entries give 32 / 10 = 3, 20 give 29 / 10 = 2,
  // and 0 give 9 / 10 = 0, which is raised to 1.
  const size_t pages = (entries + static_cast<size_t>(perPage) - 1) / static_cast<size_t>(perPage);
  return static_cast<int>(std::max<size_t>(1, pages));
}

void Pager::Init(int defaultPageNumber, int maxPage, std::function<void(int)> onChangeArgNowPageNumber) {
  // The maximum is settled first because std::clamp needs a lower bound no greater than the upper.
  // Init does not run the callback, so the caller shows the first page itself.
  maxPageNumber = std::max(minPageNumber, maxPage);
  nowPageNumber = std::clamp(defaultPageNumber, minPageNumber, maxPageNumber);
  onChange_ = std::move(onChangeArgNowPageNumber);
  Refresh();
}

void Pager::Turn(int delta) {
  const int next = nowPageNumber + delta;
  // The buttons are disabled at the ends; a turn past them is refused anyway.
  if (next < minPageNumber || next > maxPageNumber) return;
  nowPageNumber = next;
  // The callback runs before the redraw, so a change it makes to the page numbers is already in
  // the label.
  if (onChange_) onChange_(nowPageNumber);
  Refresh();
}

void Pager::Refresh() {
  SetText(text, std::to_string(nowPageNumber) + "/" + std::to_string(maxPageNumber));
  SetInteractable(prevButton, minPageNumber < nowPageNumber);
  SetInteractable(nextButton, nowPageNumber < maxPageNumber);
}

}  // namespace doodle::roster
