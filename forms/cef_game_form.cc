#include "forms/cef_game_form.h"

#include "browser/cef_control_base.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "forms/cef_form.h"
#include "forms/game_title.h"
#include "forms/routing_policy.h"
#include "forms/window_rules.h"
#include "skin/box.h"
#include "skin/label.h"

namespace forms {

CefGameForm::CefGameForm(const std::string& game_address)
    : game_address_(game_address), toasts_(ToastsOver(this)) {}
CefGameForm::~CefGameForm() = default;

std::string CefGameForm::GetWindowClassName() const { return kGameWindowClass; }
std::string CefGameForm::GetSkinFolder() { return "cef"; }
std::string CefGameForm::GetSkinFile() { return "game.xml"; }

std::unique_ptr<ui::Control> CefGameForm::CreateControl(const std::string& element) {
  if (element == "CefControl") return std::make_unique<comp::CefNativeControl>();
  return nullptr;
}

void CefGameForm::InitWindow() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](ui::EventArgs& args) { return OnClick(args); }));
  }
  browser_ = dynamic_cast<comp::CefControlBase*>(FindControl("cef_control"));
  title_label_ = dynamic_cast<ui::Label*>(FindControl("label_title"));
  if (browser_) {
    browser_->AttachLoadEnd(ToWeakCallback([this](int) { RegisterShowMessageBox(browser_, this, &toasts_); }));
    // The game routes nothing: every navigation proceeds, every http or https pop-up replaces the game page.
    browser_->AttachBeforeNavigate(
        ToWeakCallback([](comp::Browser*, const comp::FrameInfo&, const comp::NavigationRequest&, bool) {
          return false;
        }));
    // After a crash of its page, the game is loaded again from its address.
    browser_->SetHomeAddress(game_address_);
    browser_->AttachLinkClick(
        ToWeakCallback([](const std::string& url) { return DecideGamePopup(url).load_in_place; }));
    // The game window covers the work area already, maximized, and keeps that state: a page cannot make it, or
    // itself, full screen. (WebKitGTK 2.50 takes a maximized window out of its state for a page's full screen,
    // and now and then ends the UI process on one of its timers when a view that was full screen closes later.)
    browser_->AttachAfterCreated(ToWeakCallback([](comp::Browser* browser) {
      webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(browser), FALSE);
    }));
    browser_->LoadURL(game_address_);
  }
  CenterWindow();
  max_button_ = FindControl("maxbtn");
  restore_button_ = FindControl("restorebtn");
  if (max_button_ && restore_button_) SwapMaxRestore(false);
  size_left_ = FindControl("size_left");
  size_right_ = FindControl("size_right");
  size_bottom_ = FindControl("size_bottom");

  if (auto title = GameTitleFromAddress(game_address_)) {
    if (title_label_) title_label_->SetText(*title);
    SetWindowText(*title);
  } else {
    SetWindowText(kDefaultGameTitle);
  }
}

void CefGameForm::SwapMaxRestore(bool show_max) {
  max_button_->SetFadeVisible(show_max);
  restore_button_->SetFadeVisible(!show_max);
}

void CefGameForm::SetStripThickness(int pixels) {
  if (!size_left_) return;
  size_left_->SetFixedWidth(pixels);
  if (size_right_) size_right_->SetFixedWidth(pixels);
  if (size_bottom_) size_bottom_->SetFixedHeight(pixels);
}

void CefGameForm::OnSizeStateChanged(ui::SizeState state) {
  if (state == ui::SizeState::kMaximized) {
    SetStripThickness(GameEdgeStripThickness(true));
  } else {
    if (max_button_ && restore_button_) SwapMaxRestore(true);
    SetStripThickness(GameEdgeStripThickness(false));
  }
  ui::ShadowWndBase::OnSizeStateChanged(state);
}

void CefGameForm::OnActivate(bool active) {
  if (browser_) {
    if (active) {
      SetFocusControl(browser_);
      browser_->SetAudioMuted(false);
    } else {
      browser_->SetAudioMuted(true);
    }
  }
  ui::ShadowWndBase::OnActivate(active);
}

bool CefGameForm::OnClick(ui::EventArgs& args) {
  if (args.sender && args.sender->GetName() == "btn_close") {
    ShowWindow(false, false);
    Close(1);
    back_to_login_posted_ = true;
    start_window_.PostBackToLogin();
    start_window_.PostMove();
  }
  return true;
}

bool CefGameForm::OnClose(int) {
  comp::CefManager::Instance().RequestQuit(0);
  // Closed some other way (its close box, the window manager): the player gets the login view back rather than a
  // program running with no window to show.
  if (!back_to_login_posted_) {
    back_to_login_posted_ = true;
    start_window_.PostBackToLogin();
    start_window_.PostMove();
  }
  return true;
}

}  // namespace forms
