// The start window's rules: the start screen, the switchboard between the login view and the game windows.
// It makes the login window once, keeps it docked at a fixed offset, opens a game window for every game address
// the login window reports, and brings the login view back when a game window goes. Closing it ends the program.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/weak_ptr.h"
#include "forms/rules/config.h"
#include "forms/rules/engine_windows.h"
#include "forms/rules/form_window.h"
#include "forms/rules/start_window_handle.h"

namespace forms {

class LoginRules;
class GameRules;

class StartRules : public base::SupportWeakCallback {
 public:
  // Gives the engine's windows when the login window is first needed (asked once); null when they cannot be had,
  // after the player has been told why.
  using EngineLoader = std::function<EngineWindows*()>;

  // While a game runs the hidden login page only waits for the player's return, which reloads it anyway: its web
  // process is let go, and the reload starts a new one. The page first gets this long to finish what it was doing
  // (a request on its way out, a second game address). The hidden start window lets go of its decoded art then too
  // and decodes it again when it is drawn on the way back.
  static constexpr std::chrono::milliseconds kLoginPageGrace{5000};
  // Should the start window not be drawn soon (hidden at once, a slow display), the login view does not wait on it.
  static constexpr std::chrono::milliseconds kLoginWindowLatest{1000};

  // `program`: the program's own services, until the engine's replace them.
  StartRules(FormWindow& window, AppServices& program, EngineLoader load_engine);
  ~StartRules() override;
  StartRules(const StartRules&) = delete;
  StartRules& operator=(const StartRules&) = delete;

  // Runs once the skin is built, with the player's identity and the hosts from config.ini.
  void Init(PlayerIdentity identity, HostSettings hosts);
  // Makes the login window, once: after the start window's first frame, so that the engine (its libraries, its
  // work for the login view) does not hold back the first sight of the start screen, or kLoginWindowLatest after
  // Init. Without an engine there is nothing to show: the program ends.
  void CreateLoginWindow();

  bool OnClose();
  void OnMove();
  // Messages from the other windows (posted through StartWindowHandle).
  // A game address; user_gesture: the player's click or key press led to it. At most kMaxGameWindows game windows
  // are open at once, and a game the player just closed is not opened again by a page on its own (routing_policy.h).
  void OnOpenGame(std::string address, bool user_gesture);
  void OnBackToLogin();
  // Lets the hidden login page's web process and the hidden start window's decoded art go while a game runs
  // (kLoginPageGrace after a game opened).
  void ReleaseLoginPage();

  LoginRules* login_window() const { return login_.get(); }
  GameRules* game_window() const { return game_.get(); }
  // The game windows that are open and not closing.
  std::size_t open_game_windows() const;
  const std::string& login_address() const { return login_address_; }
  StartWindowHandle handle() { return StartWindowHandle(base::MakeWeakPtr(this)); }

 private:
  void OnClick(const std::string& name);
  // The engine's services once it is loaded, the program's before.
  AppServices& services() { return engine_ ? engine_->services() : program_; }
  // Places the login window at the dock offset from this window's top-left corner, keeping its size.
  void DockLoginWindow(bool show);

  FormWindow& window_;
  AppServices& program_;
  EngineLoader load_engine_;
  EngineWindows* engine_ = nullptr;
  base::WeakPtr<LoginRules> login_;
  bool login_created_ = false;
  base::WeakPtr<GameRules> game_;                // the newest
  std::vector<base::WeakPtr<GameRules>> games_;  // every game window made, the gone ones until the next opening
  std::optional<std::chrono::steady_clock::time_point> player_closed_a_game_;
  PlayerIdentity identity_;
  HostSettings hosts_;
  std::string login_address_;
  std::optional<ui::Rect> docked_at_;  // where the start window was when it last docked the login window
};

}  // namespace forms
