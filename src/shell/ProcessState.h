#pragma once

namespace doodle::shell {

// What outlives one engine: the parameter blocks scenes leave for each other, the latest screen
// interfaces and the installed advertisement service. The game sets them once
// per process; a test that starts a new game in the same process forgets them first, so it never
// inherits another test's flow. The stores and the cached profile go with Repository::Uninstall.
void ForgetProcessState();

}  // namespace doodle::shell
