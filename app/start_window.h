// Opens the first window of the program.
#pragma once

namespace app {

// Creates the start window, centres it, shows it and gives it the focus. The window owns itself.
void OpenStartWindow();

}  // namespace app
