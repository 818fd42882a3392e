// The program's start: the resource folder, the start window's art decoded ahead, the start window opened, and the
// windows brought to the front for a later start of the program.
#pragma once

#include <string>

namespace app {

// The theme and the language file the windows are built from, in the program folder's resources.
inline constexpr char kThemeFolder[] = "themes/default";
inline constexpr char kLanguageFolder[] = "lang/zh_CN";

// The program folder's resources.
std::string ResourceFolder();

// Begins decoding the start window's art on a thread of its own, so that it is ready by the window's first paint.
// Call once the process's environment is settled (another thread then reads it).
void PrefetchStartArt();

// Creates the start window, centres it, shows it and gives it the focus. The window owns itself.
void OpenStartWindow();

// A later start of the program asked for the running client: its visible windows come to the front, the docked login
// window above the start window. `startup_id` is the desktop's id of that start ("" when none), which lets the
// window manager give the focus.
void BringWindowsToFront(const std::string& startup_id);

}  // namespace app
