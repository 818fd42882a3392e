#include "forms/cef_form.h"

#include "browser/cef_control_base.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "forms/message_text.h"
#include "forms/routing_policy.h"
#include "forms/window_rules.h"
#include "platform/shell_open.h"
#include "skin/core/box.h"
#include "skin/gtk/toast.h"

namespace forms {

void RegisterShowMessageBox(comp::CefControlBase* browser, ui::WindowImplBase* owner) {
  if (!browser || !owner) return;
  // Only the first registration takes effect; a load end repeats it harmlessly.
  browser->RegisterCppFunc(
      kShowMessageBoxFunction,
      [owner, alive = owner->GetWeakFlag()](const std::string& params, comp::NativeCompletion done) {
        if (!alive.expired()) ui::Toast::ShowToast(DecodeMessageText(params), kToastDurationMs, owner);
        done(false, kShowMessageBoxReply);
      });
}

CefForm::CefForm(const std::string& uid, const std::string& filename, const std::string& token,
                 const std::string& login_address, HostSettings hosts)
    : identity_{uid, filename, token}, login_address_(login_address), hosts_(std::move(hosts)) {}

CefForm::~CefForm() = default;

std::string CefForm::GetWindowClassName() const { return kLoginWindowClass; }
std::string CefForm::GetSkinFolder() { return "cef"; }
std::string CefForm::GetSkinFile() { return "cef.xml"; }

void CefForm::InitWindow() {
  ShowWindow(false, false);
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](ui::EventArgs& args) { return OnClick(args); }));
  }
  browser_ = dynamic_cast<comp::CefControlBase*>(FindControl("cef_control"));
  if (!browser_) return;
  browser_->AttachLoadEnd(ToWeakCallback([this](int status) { OnLoadEnd(status); }));
  browser_->AttachBeforeNavigate(ToWeakCallback(
      [this](comp::Browser*, const comp::FrameInfo&, const comp::NavigationRequest& request, bool) {
        return OnBeforeNavigate(request.url);
      }));
  browser_->AttachLinkClick(ToWeakCallback([this](const std::string& url) { return OnLinkClick(url); }));
  page_address_ = LoginPageAddress(login_address_, identity_);
  browser_->LoadURL(page_address_);
}

bool CefForm::OnClick(ui::EventArgs& args) {
  if (!browser_ || !args.sender) return true;
  const std::string& name = args.sender->GetName();
  if (name == "btn_dev_tool") {
    if (browser_->IsAttachedDevTools()) {
      browser_->DetachDevTools();
    } else {
      browser_->AttachDevTools();
    }
  } else if (name == "btn_back") {
    browser_->GoBack();
  } else if (name == "btn_forward") {
    browser_->GoForward();
  } else if (name == "btn_refresh") {
    browser_->Refresh();
  }
  // "btn_navigate" would load an address box's text; this window has no address box.
  return true;
}

void CefForm::OnLoadEnd(int) {
  page_loaded_ = true;
  RegisterShowMessageBox(browser_, this);
  ShowWindow(true, true);
}

bool CefForm::OnBeforeNavigate(const std::string& url) {
  const RoutingResult result = RouteLoginNavigation({url}, hosts_);
  if (result.decision == NavigationDecision::kOpenGame) start_window_.PostOpenGame(url);
  return result.decision != NavigationDecision::kProceed;
}

bool CefForm::OnLinkClick(const std::string& url) {
  const PopupDecision decision = DecideLoginPopup(url);
  if (decision.open_in_system_browser) platform::OpenInSystemBrowser(url);
  return decision.load_in_place;
}

bool CefForm::OnClose(int) {
  if (browser_) browser_->SetVisible(false);
  comp::CefManager::Instance().RequestQuit(0);
  return true;
}

}  // namespace forms
