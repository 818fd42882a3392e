// The start window: the start screen, the switchboard between the login view and the game windows. Closing it ends
// the program.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "forms/config.h"
#include "skin/gtk/window_impl_base.h"

namespace forms {

class CefForm;
class CefGameForm;

class BasicForm : public ui::WindowImplBase {
 public:
  BasicForm();
  ~BasicForm() override;

  std::string GetWindowClassName() const override;

  // Messages from the other windows (posted through StartWindowHandle).
  void OnOpenGame(std::unique_ptr<std::string> address);
  void OnBackToLogin();
  void OnMoveMessage();

  CefForm* login_window() const;
  CefGameForm* game_window() const;

 protected:
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  void InitWindow() override;
  bool OnClose(int result) override;
  void OnMove() override;
  void OnFirstPaint() override;

 private:
  bool OnClick(ui::EventArgs& args);
  // Places the login window at the dock offset from this window's top-left corner, keeping its size.
  void DockLoginWindow(bool show);
  // Creates the login window, once. It waits for the start window's first frame, so that the engine's work for
  // the login view does not hold back the first sight of the start screen.
  void CreateLoginWindow();
  // While a game runs the hidden login page only waits for the player's return, which reloads it anyway: its web
  // process is let go, and the reload starts a new one. The page first gets kLoginPageGrace to finish what it was
  // doing (a request on its way out, a second game address).
  void ReleaseLoginPage();
  static constexpr std::chrono::milliseconds kLoginPageGrace{5000};

  CefForm* login_window_ = nullptr;
  std::weak_ptr<base::WeakFlag> login_alive_;
  bool login_created_ = false;
  CefGameForm* game_window_ = nullptr;
  std::weak_ptr<base::WeakFlag> game_alive_;
  PlayerIdentity identity_;
  HostSettings hosts_;
  std::string login_address_;
};

}  // namespace forms
