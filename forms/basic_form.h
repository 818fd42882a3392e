// The start window: the start screen, the switchboard between the login view and the game windows. Closing it ends
// the program.
#pragma once

#include <memory>
#include <string>

#include "forms/config.h"
#include "skin/window_impl_base.h"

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

 private:
  bool OnClick(ui::EventArgs& args);
  // Places the login window at the dock offset from this window's top-left corner, keeping its size.
  void DockLoginWindow(bool show);

  CefForm* login_window_ = nullptr;
  std::weak_ptr<base::WeakFlag> login_alive_;
  CefGameForm* game_window_ = nullptr;
  std::weak_ptr<base::WeakFlag> game_alive_;
  PlayerIdentity identity_;
  HostSettings hosts_;
  std::string login_address_;
};

}  // namespace forms
