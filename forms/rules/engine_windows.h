// The one factory of the windows that hold a browser, with the engine behind them. The engine's libraries take long
// to load, so the program loads these as a module of their own once the start window is on screen; tests may link
// them directly, or make fakes of it.
#pragma once

#include <string>

#include "forms/rules/config.h"
#include "forms/rules/form_window.h"
#include "forms/rules/start_window_handle.h"

namespace forms {

class LoginRules;
class GameRules;

class EngineWindows {
 public:
  virtual ~EngineWindows() = default;

  // The engine's quit and bridge hosts, the UI loop's end, the desktop's browser.
  virtual AppServices& services() = 0;
  // The login window docked over `owner` (the start window), and a game window; each knows the start window and has
  // run its rules' Init. Null when the window could not be made (logged). The windows belong to the kit.
  virtual LoginRules* MakeLoginWindow(FormWindow& owner, const PlayerIdentity& identity,
                                      const std::string& login_address, const HostSettings& hosts,
                                      StartWindowHandle start) = 0;
  virtual GameRules* MakeGameWindow(const std::string& game_address, StartWindowHandle start) = 0;
  // Lets the engine go: after every window has gone and the UI loop has ended.
  virtual void Shutdown() = 0;
};

// The module's one entry point: a function of this name and type returns its windows (registering its skin elements
// on the first call).
inline constexpr char kEngineWindowsEntry[] = "quellvarn_engine_windows";
using EngineWindowsEntry = EngineWindows* (*)();

}  // namespace forms
