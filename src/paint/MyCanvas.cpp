/*
 * Connects the tools to the canvas and keeps undo and redo as two stacks of whole pictures.
 * Selecting a tool sets the paint method and the colour source; a stroke start arms one history
 * step, which the first change of the picture then records. Undo and Redo swap the current picture
 * with the top of one stack and push the replaced one on the other.
 */
#include "paint/MyCanvas.h"

#include <utility>

#include "paint/PaintColor.h"

namespace doodle::paint {

MyCanvas::MyCanvas() {
  // Picker colours are floats; the canvases store 8-bit pixels, rounded once here.
  auto pickerColor = [this] { return tools_.Color().ToRgba8(); };
  tools_.CallbackWhenSelectPencil = [this, pickerColor] {
    SetPaintMethod(PaintMethod::Pen);
    SetBrushSize(1);
    // Holds the function, not a colour, so a colour picked later applies without selecting the
    // pencil again.
    _getPaintColor = pickerColor;
  };
  tools_.CallbackWhenSelectEraser = [this] {
    SetPaintMethod(PaintMethod::Pen);
    SetBrushSize(2);
    _getPaintColor = [] { return kTransparent; };
  };
  tools_.CallbackWhenSelectBaketsu = [this, pickerColor] {
    SetPaintMethod(PaintMethod::Baketsu);
    _getPaintColor = pickerColor;
  };
  // After the notifications are installed, so that a paint step always has a tool.
  tools_.SelectPencil();
}

void MyCanvas::onStrokeStart(Point2) { stepPending_ = true; }

void MyCanvas::onBeforeChange() {
  if (!stepPending_) return;
  stepPending_ = false;
  addTexture2DHistoryList(GetNowAppliedTexture2D());
  _texture2DRedolist.clear();
  RaiseChange();
}

void MyCanvas::addTexture2DHistoryList(const engine::Picture& picture) {
  _texture2DHistorylist.push_back(picture);
  if (_texture2DHistorylist.size() > kMaxHistory) _texture2DHistorylist.erase(_texture2DHistorylist.begin());
}

bool MyCanvas::Undo() {
  if (_texture2DHistorylist.empty()) return false;
  engine::Picture picture = std::move(_texture2DHistorylist.back());
  _texture2DHistorylist.pop_back();
  swapPicture(picture);
  _texture2DRedolist.push_back(std::move(picture));
  RaiseChange();
  return true;
}

bool MyCanvas::Redo() {
  if (_texture2DRedolist.empty()) return false;
  engine::Picture picture = std::move(_texture2DRedolist.back());
  _texture2DRedolist.pop_back();
  swapPicture(picture);
  // No cap check is needed: recording clears the redo list and each undo moves one picture across,
  // so both lists together never exceed kMaxHistory.
  _texture2DHistorylist.push_back(std::move(picture));
  RaiseChange();
  return true;
}

void MyCanvas::RaiseChange() {
  if (OnChangeTexture2dHistoryAndRedoList) OnChangeTexture2dHistoryAndRedoList();
}

}  // namespace doodle::paint
