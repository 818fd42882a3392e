// A game window's rules: the game address loaded as it is, the title from its suffix, the edge strips and the
// maximize and restore buttons following the size state, the sound muted while inactive, and "btn_close" (or any
// other close) back to the login view. The player's controls of a game in a browser: full screen (the page's
// request, F11), the page's zoom (Ctrl with plus, minus, 0 or the wheel; remembered per game host), and the
// pointer lock games steer with.
#pragma once

#include <string>

#include "base/weak_ptr.h"
#include "forms/rules/browser_rules.h"

namespace forms {

class GameRules : public BrowserRules {
 public:
  GameRules(FormWindow& window, AppServices& services, StartWindowHandle start, std::string game_address);

  void OnActivate(bool active) override;
  bool OnClose() override;
  // The window was maximized, or restored or minimized.
  void OnSizeStateChanged(bool maximized);
  // The window entered or left full screen, whoever asked for it (the page, F11, the window manager).
  void OnFullscreenChanged(bool fullscreen);

  // A key before the page and its input method get it; true when taken. Only Escape while the page is full
  // screen: it frees a locked pointer first, and leaves full screen when the pointer is free.
  bool OnKeyBeforePage(unsigned keyval, unsigned modifiers);
  // A key the page and its input method left alone, or one pressed while no page has the keyboard; true when
  // taken. F11 toggles full screen; Ctrl with plus (or "="), minus or 0 zooms in, out or back to 100 %.
  bool OnShortcutKey(unsigned keyval, unsigned modifiers);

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
  void OnPageFullscreen(bool fullscreen);
  void Zoom(int direction);
  // Full screen shows the game alone: no title bar, no edge strips.
  void ShowFrame(bool show);

  std::string game_address_;
  // The skin's controls: the window's teardown frees them before these rules.
  base::WeakPtr<ui::Control> size_left_;
  base::WeakPtr<ui::Control> size_right_;
  base::WeakPtr<ui::Control> size_bottom_;
  base::WeakPtr<ui::Control> max_button_;
  base::WeakPtr<ui::Control> restore_button_;
  base::WeakPtr<ui::Control> title_bar_;
  bool back_to_login_posted_ = false;
  bool maximized_ = true;
  bool window_fullscreen_ = false;
  bool page_fullscreen_ = false;    // between the page's request and its end
  bool player_fullscreen_ = false;  // F11 put the window there
  std::string zoom_host_;
  int zoom_percent_ = 100;
};

}  // namespace forms
