// The engine module's entry point: the login and game windows over the browser control, with the services over the
// engine. The program reaches them through kEngineWindowsEntry once it has loaded the module.
#pragma once

#include "forms/rules/engine_windows.h"

extern "C" __attribute__((visibility("default"))) forms::EngineWindows* quellvarn_engine_windows();
