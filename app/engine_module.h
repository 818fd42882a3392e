// The engine's part of the program: the windows that hold a browser and the engine behind them, in a module beside
// the program file. Its libraries (WebKitGTK, JavaScriptCore and what they pull in) take about as long to load as
// the rest of the start together, so it is opened on a thread of its own while the start window is made and shown, and
// its windows are made when the login window is first needed, once the start window is on screen.
#pragma once

#include "forms/rules/engine_windows.h"

namespace app {

// In a folder of its own in the program folder: a library file directly under /usr/lib/<package> would make the
// package's scripts run ldconfig for it.
inline constexpr char kEngineModuleFile[] = "modules/libquellvarn-engine.so";

// Starts opening the module on a thread of its own, so that its libraries load beside the start window's making.
// Call it only once the environment is set for good: the libraries' start-up code reads it on that thread.
void BeginLoadingEngine();
// Loads the module (once; waits for an opening begun above) and returns its windows. Null when it cannot be loaded: the reason goes to the error
// output and the player gets the message of a missing engine.
forms::EngineWindows* LoadEngineWindows();
// Lets the engine go when it was loaded (after the UI loop has ended and every window has gone).
void ShutdownEngine();

}  // namespace app
