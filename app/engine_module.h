// The engine's part of the program: the windows that hold a browser and the engine behind them, in a module beside
// the program file. Its libraries (WebKitGTK, JavaScriptCore and what they pull in) take about as long to load as
// the rest of the start together, so it is loaded when the login window is first needed, once the start window is
// on screen.
#pragma once

#include "forms/rules/engine_windows.h"

namespace app {

// In a folder of its own in the program folder: a library file directly under /usr/lib/<package> would make the
// package's scripts run ldconfig for it.
inline constexpr char kEngineModuleFile[] = "modules/libquellvarn-engine.so";

// Loads the module (once) and returns its windows. Null when it cannot be loaded: the reason goes to the error
// output and the player gets the message of a missing engine.
forms::EngineWindows* LoadEngineWindows();
// Lets the engine go when it was loaded (after the UI loop has ended and every window has gone).
void ShutdownEngine();

}  // namespace app
