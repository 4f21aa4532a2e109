/*
 * Puts the shell's static state back to empty by uninstalling the advertisement service, resetting
 * the shared scene parameters and releasing the three screen interface pointers.
 */
#include "shell/ProcessState.h"

#include "shell/AdBaseController.h"
#include "shell/BattleLocalInterface.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaDetailInterface.h"
#include "shell/ShareAllScenes.h"

namespace doodle::shell {

void ForgetProcessState() {
  AdBaseController::Uninstall();
  ShareAllScenes::ResetAll();
  BattleLocalInterface::instance.reset();
  CharaChooseInterface::instance.reset();
  CharaDetailInterface::instance.reset();
}

}  // namespace doodle::shell
