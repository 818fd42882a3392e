// The login window's rules: the platform's login page with the player's identity, shown once a load has ended;
// every navigation and pop-up of the page goes through the routing; closing it ends the program.
#pragma once

#include <string>

#include "browser/navigation_request.h"
#include "forms/rules/browser_rules.h"
#include "forms/rules/config.h"
#include "forms/rules/popup_limiter.h"

namespace forms {

class LoginRules : public BrowserRules {
 public:
  LoginRules(FormWindow& window, AppServices& services, StartWindowHandle start, PlayerIdentity identity,
             std::string login_address, HostSettings hosts);

  bool OnClose() override;

  // The address the window loads: the login address with the player's identity appended.
  const std::string& page_address() const { return page_address_; }
  // True once a page can be shown (its load ended, or its document came and was parsed, or the load time-out came):
  // until then the window stays hidden, docked or not.
  bool page_loaded() const { return page_loaded_; }
  // Lets the page's web process go while the window is hidden. The page is then gone until it is loaded again, and
  // the window waits for that load's end before it shows: an empty view never shows docked.
  void ReleasePage();
  // The start window hides the login view for a game, and brings it back: while hidden for a game, no load end
  // shows the window (it would stand over the game) and its toasts are closed.
  void SetGameView(bool game_view);
  // A toast to show over the window once it first shows (a notice from start-up).
  void ShowNoticeWhenShown(std::string text) { notice_ = std::move(text); }

 protected:
  void OnInit() override;
  void OnClick(const std::string& name) override;

 private:
  // The page can be shown: registers "ShowMessageBox" and shows the window.
  void ShowPage();
  void OnSubFrameLoadEnd();
  void ShowForLoad();
  bool OnBeforeNavigate(const comp::NavigationRequest& request);
  bool OnLinkClick(const comp::NavigationRequest& popup);

  PlayerIdentity identity_;
  std::string login_address_;
  HostSettings hosts_;
  std::string page_address_;
  bool page_loaded_ = false;
  bool game_view_ = false;
  std::string notice_;
  PopupLimiter system_browser_opens_;
};

}  // namespace forms
