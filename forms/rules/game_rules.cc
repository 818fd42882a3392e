#include "forms/rules/game_rules.h"

#include "browser/browser_view.h"
#include "forms/rules/game_title.h"
#include "forms/rules/routing_policy.h"
#include "forms/rules/window_constants.h"
#include "forms/rules/zoom_memory.h"
#include "skin/controls/label.h"
#include "skin/core/box.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

namespace forms {

namespace {

// Modifiers that make a key a different shortcut; lock keys and pointer buttons do not.
constexpr unsigned kShortcutModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

}  // namespace

GameRules::GameRules(FormWindow& window, AppServices& services, StartWindowHandle start, std::string game_address)
    : BrowserRules(window, services, std::move(start)), game_address_(std::move(game_address)) {}

void GameRules::OnInit() {
  if (comp::BrowserView* browser = this->browser()) {
    browser->AttachLoadEnd(ToWeakCallback([this](int) { RegisterShowMessageBox(); }));
    // The game routes nothing: every navigation proceeds, every http or https pop-up replaces the game page.
    browser->AttachBeforeNavigate(ToWeakCallback([](const comp::NavigationRequest&) { return false; }));
    browser->AttachLinkClick(
        ToWeakCallback([](const comp::NavigationRequest& popup) { return DecideGamePopup(popup.url).load_in_place; }));
    // After a crash of its page, the game is loaded again from its address.
    browser->SetHomeAddress(game_address_);
    // The game's host, and the server its address sends the game to, have the bridge in this window's pages.
    browser->AllowBridgeFor(game_address_);
    // The window, not the engine, goes full screen for the page, on the same path as for F11.
    browser->AttachFullscreenChange(ToWeakCallback([this](bool fullscreen) {
      OnPageFullscreen(fullscreen);
      return true;
    }));
    browser->SetPointerLockAllowed(true);
    zoom_host_ = ZoomHostOf(game_address_);
    if (ZoomMemory* memory = services_.GameZoomMemory(); memory && !zoom_host_.empty()) {
      zoom_percent_ = memory->LevelFor(zoom_host_);
    }
    browser->SetZoomPercent(zoom_percent_);
    browser->AttachZoomWheel(ToWeakCallback([this](int direction) { Zoom(direction > 0 ? 1 : -1); }));
    browser->LoadURL(game_address_);
  }
  window_.CenterWindow();
  max_button_ = base::MakeWeakPtr(window_.FindControl("maxbtn"));
  restore_button_ = base::MakeWeakPtr(window_.FindControl("restorebtn"));
  // It opens maximized.
  SwapMaxRestore(false);
  size_left_ = base::MakeWeakPtr(window_.FindControl("size_left"));
  size_right_ = base::MakeWeakPtr(window_.FindControl("size_right"));
  size_bottom_ = base::MakeWeakPtr(window_.FindControl("size_bottom"));
  if (ui::Control* title = window_.FindControl("label_title")) {
    title_bar_ = base::MakeWeakPtr<ui::Control>(title->GetParent());
  }

  if (auto title = GameTitleFromAddress(game_address_)) {
    if (auto* label = dynamic_cast<ui::Label*>(window_.FindControl("label_title"))) label->SetText(*title);
    window_.SetTitle(*title);
  } else {
    window_.SetTitle(kDefaultGameTitle);
  }
}

void GameRules::SwapMaxRestore(bool show_max) {
  if (!max_button_ || !restore_button_) return;
  max_button_->SetFadeVisible(show_max);
  restore_button_->SetFadeVisible(!show_max);
}

void GameRules::SetStripThickness(int pixels) {
  if (!size_left_) return;
  size_left_->SetFixedWidth(pixels);
  if (size_right_) size_right_->SetFixedWidth(pixels);
  if (size_bottom_) size_bottom_->SetFixedHeight(pixels);
}

void GameRules::OnSizeStateChanged(bool maximized) {
  maximized_ = maximized;
  // The window manager takes a full-screen window out of maximized; the frame stays hidden meanwhile.
  if (window_fullscreen_) return;
  // Also after full screen, when the window manager maximizes the window again.
  SwapMaxRestore(!maximized);
  SetStripThickness(GameEdgeStripThickness(maximized));
}

void GameRules::ShowFrame(bool show) {
  if (title_bar_) title_bar_->SetVisible(show);
  SetStripThickness(show ? GameEdgeStripThickness(maximized_) : 0);
  if (show) SwapMaxRestore(!maximized_);
}

void GameRules::OnFullscreenChanged(bool fullscreen) {
  if (fullscreen == window_fullscreen_) return;
  window_fullscreen_ = fullscreen;
  ShowFrame(!fullscreen);
  if (fullscreen) return;
  // However it ended (Escape, F11, the window manager), the page is no longer full screen either, and the game
  // is back maximized.
  player_fullscreen_ = false;
  if (page_fullscreen_ && browser()) browser()->ExitPageFullscreen();
  window_.Maximize();
}

void GameRules::OnPageFullscreen(bool fullscreen) {
  page_fullscreen_ = fullscreen;
  // A page leaving its full screen leaves the window in the one the player asked for with F11.
  if (fullscreen || !player_fullscreen_) window_.SetFullscreen(fullscreen);
}

bool GameRules::OnKeyBeforePage(unsigned keyval, unsigned modifiers) {
  if (keyval != GDK_KEY_Escape || !page_fullscreen_ || (modifiers & kShortcutModifiers)) return false;
  if (browser()) browser()->ReleasePointerLockOrFullscreen();
  return true;
}

bool GameRules::OnShortcutKey(unsigned keyval, unsigned modifiers) {
  const unsigned held = modifiers & kShortcutModifiers;
  if (keyval == GDK_KEY_F11 && held == 0) {
    if (window_fullscreen_ || page_fullscreen_) {
      player_fullscreen_ = false;
      if (page_fullscreen_ && browser()) browser()->ExitPageFullscreen();
      window_.SetFullscreen(false);
    } else {
      player_fullscreen_ = true;
      window_.SetFullscreen(true);
    }
    return true;
  }
  // Shift may be held: "+" is a shifted key on most layouts.
  if ((held & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return false;
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: Zoom(1); return true;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract: Zoom(-1); return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert: Zoom(0); return true;
    default: return false;
  }
}

void GameRules::Zoom(int direction) {
  const int percent = NextZoomStep(zoom_percent_, direction);
  if (percent == zoom_percent_) return;
  zoom_percent_ = percent;
  if (browser()) browser()->SetZoomPercent(percent);
  if (ZoomMemory* memory = services_.GameZoomMemory(); memory && !zoom_host_.empty()) {
    memory->Remember(zoom_host_, percent);
  }
}

void GameRules::OnActivate(bool active) {
  BrowserRules::OnActivate(active);
  if (browser()) browser()->SetAudioMuted(!active);
}

void GameRules::OnClick(const std::string& name) {
  if (name != "btn_close") return;
  window_.Show(false, false);
  window_.Close(1);
  PostBackToLogin();
}

bool GameRules::OnClose() {
  // Closed some other way (its close box, the window manager): the player gets the login view back rather than a
  // program running with no window to show.
  const bool closes = BrowserRules::OnClose();
  PostBackToLogin();
  return closes;
}

void GameRules::PostBackToLogin() {
  if (back_to_login_posted_) return;
  back_to_login_posted_ = true;
  start_window_.PostBackToLogin();
}

}  // namespace forms
