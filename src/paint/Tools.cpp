/*
 * Switches the selected tool first and then runs that tool's optional callback, so a callback that
 * asks already sees the new selection.
 */
#include "paint/Tools.h"

namespace doodle::paint {

void Tools::SelectPencil() {
  SetSelectedTool(Kind::Pencil);
  if (CallbackWhenSelectPencil) CallbackWhenSelectPencil();
}

void Tools::SelectEraser() {
  SetSelectedTool(Kind::Eraser);
  if (CallbackWhenSelectEraser) CallbackWhenSelectEraser();
}

void Tools::SelectBaketsu() {
  SetSelectedTool(Kind::Baketsu);
  if (CallbackWhenSelectBaketsu) CallbackWhenSelectBaketsu();
}

}  // namespace doodle::paint
