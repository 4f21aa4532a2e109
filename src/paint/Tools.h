#pragma once

#include <functional>

#include "engine/Picture.h"

namespace doodle::paint {

// The tool bar's state: which tool is selected and the colour picker's current colour.
class Tools {
 public:
  enum class Kind { Invalid = 0, Pencil = 1, Eraser = 2, Baketsu = 3 };

  void SelectPencil();
  void SelectEraser();
  void SelectBaketsu();
  // The selected tool's button is the one not pressable; Invalid leaves all three pressable.
  void SetSelectedTool(Kind kind) { selectedTool_ = kind; }
  Kind SelectedTool() const { return selectedTool_; }
  bool IsToolButtonPressable(Kind kind) const { return kind != selectedTool_; }

  void SetColor(engine::Color color) { color_ = color; }
  engine::Color Color() const { return color_; }
  // The pencil and bucket icons follow the picker's colour.
  engine::Color IconTint() const { return color_; }

  std::function<void()> CallbackWhenSelectPencil;
  std::function<void()> CallbackWhenSelectEraser;
  std::function<void()> CallbackWhenSelectBaketsu;

 private:
  Kind selectedTool_ = Kind::Invalid;
  engine::Color color_{0, 0, 0, 1};
};

}  // namespace doodle::paint
