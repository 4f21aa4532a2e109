#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "paint/BasePaintableCanvas.h"
#include "paint/Tools.h"

namespace doodle::paint {

// The drawing canvas: pencil, eraser and bucket from its tool bar, and ten steps of undo.
// An edit (stroke, Compose, Cut) records its undo step when it first changes the picture; an edit
// that changes nothing records nothing and keeps the redo list.
class MyCanvas : public BasePaintableCanvas {
 public:
  static constexpr size_t kMaxHistory = 10;

  // Starts with a transparent picture and the pencil selected.
  MyCanvas();

  Tools& tools() { return tools_; }
  const Tools& tools() const { return tools_; }

  // Both return false, changing nothing, when their list is empty.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !_texture2DHistorylist.empty(); }
  bool CanRedo() const { return !_texture2DRedolist.empty(); }
  size_t HistoryCount() const { return _texture2DHistorylist.size(); }
  size_t RedoCount() const { return _texture2DRedolist.size(); }

  // Raised whenever either list changes (bind the undo and redo buttons' pressable state here).
  std::function<void()> OnChangeTexture2dHistoryAndRedoList;

 protected:
  void onStrokeStart(Point2 startPos) override;
  void onBeforeChange() override;
  void onEditEnd() override { stepPending_ = false; }
  engine::Rgba8 getPaintColor() override { return _getPaintColor(); }

 private:
  void addTexture2DHistoryList(const engine::Picture& picture);
  void RaiseChange();

  Tools tools_;
  std::vector<engine::Picture> _texture2DHistorylist;
  std::vector<engine::Picture> _texture2DRedolist;
  std::function<engine::Rgba8()> _getPaintColor;
  bool stepPending_ = false;
};

}  // namespace doodle::paint
