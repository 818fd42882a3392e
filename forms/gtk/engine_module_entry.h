// The engine's windows as this build makes them: the login and game windows over the browser control, the services
// over the engine. The program reaches them through the engine module's entry point.
#pragma once

#include "forms/rules/engine_windows.h"

namespace forms {

// The engine's services (the quit that waits for browsers, bridge hosts, certificate trust, the desktop's browser).
AppServices& EngineServices();

// The windows, once per process; the first call registers the browser control's skin element.
EngineWindows& BrowserWindows();

}  // namespace forms

extern "C" __attribute__((visibility("default"))) forms::EngineWindows* quellvarn_engine_windows();
