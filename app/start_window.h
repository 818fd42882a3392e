// Opens the first window of the program.
#pragma once

#include <string>

namespace app {

// Creates the start window, centres it, shows it and gives it the focus. The window owns itself.
void OpenStartWindow();

// A later start of the program asked for the running client: its visible windows come to the front, the docked login
// window above the start window. `startup_id` is the desktop's id of that start ("" when none), which lets the
// window manager give the focus.
void BringWindowsToFront(const std::string& startup_id);

}  // namespace app
