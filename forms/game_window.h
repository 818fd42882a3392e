// A game window's rules: the game address loaded as it is, the title from its suffix, the edge strips and the
// maximize and restore buttons following the size state, the sound muted while inactive, and "btn_close" (or any
// other close) back to the login view.
#pragma once

#include <string>

#include "forms/browser_window.h"

namespace forms {

class GameWindow : public BrowserWindow {
 public:
  GameWindow(FormWindow& window, AppServices& services, std::string game_address);

  void OnActivate(bool active) override;
  bool OnClose() override;
  // The window was maximized, or restored or minimized.
  void OnSizeStateChanged(bool maximized);

  const std::string& game_address() const { return game_address_; }
  // The window is closing (its close button, or any other close): it no longer counts as an open game.
  bool closing() const { return back_to_login_posted_; }

 protected:
  void OnInit() override;
  void OnClick(const std::string& name) override;

 private:
  void SetStripThickness(int pixels);
  void SwapMaxRestore(bool show_max);
  void PostBackToLogin();

  std::string game_address_;
  ui::Control* size_left_ = nullptr;
  ui::Control* size_right_ = nullptr;
  ui::Control* size_bottom_ = nullptr;
  ui::Control* max_button_ = nullptr;
  ui::Control* restore_button_ = nullptr;
  bool back_to_login_posted_ = false;
};

}  // namespace forms
