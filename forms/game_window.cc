#include "forms/game_window.h"

#include "browser/browser_view.h"
#include "forms/game_title.h"
#include "forms/routing_policy.h"
#include "forms/window_rules.h"
#include "skin/controls/label.h"

namespace forms {

GameWindow::GameWindow(FormWindow& window, AppServices& services, std::string game_address)
    : BrowserWindow(window, services), game_address_(std::move(game_address)) {}

void GameWindow::OnInit() {
  if (comp::BrowserView* browser = this->browser()) {
    browser->AttachLoadEnd(ToWeakCallback([this](int) { RegisterShowMessageBox(); }));
    // The game routes nothing: every navigation proceeds, every http or https pop-up replaces the game page.
    browser->AttachBeforeNavigate(ToWeakCallback(
        [](comp::Browser*, const comp::FrameInfo&, const comp::NavigationRequest&, bool) { return false; }));
    browser->AttachLinkClick(
        ToWeakCallback([](const comp::NavigationRequest& popup) { return DecideGamePopup(popup.url).load_in_place; }));
    // After a crash of its page, the game is loaded again from its address.
    browser->SetHomeAddress(game_address_);
    // The game window covers the work area already, maximized, and keeps that state: a page cannot make it, or
    // itself, full screen. (WebKitGTK 2.50 takes a maximized window out of its state for a page's full screen,
    // and now and then ends the UI process on one of its timers when a view that was full screen closes later.)
    browser->SetPageFullscreenAllowed(false);
    // The game's host, and the server its address sends the game to, have the bridge in this window's pages.
    browser->AllowBridgeFor(game_address_);
    browser->LoadURL(game_address_);
  }
  window_.CenterWindow();
  max_button_ = window_.FindControl("maxbtn");
  restore_button_ = window_.FindControl("restorebtn");
  // It opens maximized.
  SwapMaxRestore(false);
  size_left_ = window_.FindControl("size_left");
  size_right_ = window_.FindControl("size_right");
  size_bottom_ = window_.FindControl("size_bottom");

  if (auto title = GameTitleFromAddress(game_address_)) {
    if (auto* label = dynamic_cast<ui::Label*>(window_.FindControl("label_title"))) label->SetText(*title);
    window_.SetTitle(*title);
  } else {
    window_.SetTitle(kDefaultGameTitle);
  }
}

void GameWindow::SwapMaxRestore(bool show_max) {
  if (!max_button_ || !restore_button_) return;
  max_button_->SetFadeVisible(show_max);
  restore_button_->SetFadeVisible(!show_max);
}

void GameWindow::SetStripThickness(int pixels) {
  if (!size_left_) return;
  size_left_->SetFixedWidth(pixels);
  if (size_right_) size_right_->SetFixedWidth(pixels);
  if (size_bottom_) size_bottom_->SetFixedHeight(pixels);
}

void GameWindow::OnSizeStateChanged(bool maximized) {
  // Maximizing leaves the buttons to "maxbtn", which swaps them itself.
  if (!maximized) SwapMaxRestore(true);
  SetStripThickness(GameEdgeStripThickness(maximized));
}

void GameWindow::OnActivate(bool active) {
  BrowserWindow::OnActivate(active);
  if (browser()) browser()->SetAudioMuted(!active);
}

void GameWindow::OnClick(const std::string& name) {
  if (name != "btn_close") return;
  window_.Show(false, false);
  window_.Close(1);
  PostBackToLogin();
}

bool GameWindow::OnClose() {
  // Closed some other way (its close box, the window manager): the player gets the login view back rather than a
  // program running with no window to show.
  const bool closes = BrowserWindow::OnClose();
  PostBackToLogin();
  return closes;
}

void GameWindow::PostBackToLogin() {
  if (back_to_login_posted_) return;
  back_to_login_posted_ = true;
  start_window_.PostBackToLogin();
  start_window_.PostMove();
}

}  // namespace forms
