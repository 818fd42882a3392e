#include "forms/cef_form.h"

#include <functional>

#include "base/thread_manager.h"
#include "browser/cef_control_base.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "forms/message_text.h"
#include "forms/routing_policy.h"
#include "forms/window_rules.h"
#include "platform/shell_open.h"
#include "skin/box.h"
#include "skin/toast.h"

namespace forms {

ToastQueue::ShowFunction ToastsOver(ui::WindowImplBase* owner) {
  return [owner, alive = owner->GetWeakFlag()](const std::string& text, std::function<void()> closed) {
    ui::Toast* toast = alive.expired() ? nullptr : ui::Toast::ShowToast(text, kToastDurationMs, owner);
    GtkWindow* window = toast ? toast->GetNativeWindow() : nullptr;
    if (!window) {
      base::ThreadManager::PostTask(base::kUiThreadId, std::move(closed));
      return;
    }
    // The kit destroys the native window when the toast closes; the next toast waits for the UI loop.
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          base::ThreadManager::PostTask(base::kUiThreadId, *static_cast<std::function<void()>*>(data));
        }),
        new std::function<void()>(std::move(closed)),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
  };
}

void RegisterShowMessageBox(comp::CefControlBase* browser, ui::WindowImplBase* owner, ToastQueue* toasts) {
  if (!browser || !owner || !toasts) return;
  // Only the first registration takes effect; a load end repeats it harmlessly.
  browser->RegisterCppFunc(
      kShowMessageBoxFunction,
      [toasts, alive = owner->GetWeakFlag()](const std::string& params, comp::NativeCompletion done) {
        if (!alive.expired()) toasts->Push(CutToastText(DecodeMessageText(params)));
        done(false, kShowMessageBoxReply);
      });
}

CefForm::CefForm(const std::string& uid, const std::string& filename, const std::string& token,
                 const std::string& login_address, HostSettings hosts)
    : identity_{uid, filename, token},
      login_address_(login_address),
      hosts_(std::move(hosts)),
      toasts_(ToastsOver(this)) {}

CefForm::~CefForm() = default;

std::string CefForm::GetWindowClassName() const { return kLoginWindowClass; }
std::string CefForm::GetSkinFolder() { return "cef"; }
std::string CefForm::GetSkinFile() { return "cef.xml"; }

std::unique_ptr<ui::Control> CefForm::CreateControl(const std::string& element) {
  if (element == "CefControl") return std::make_unique<comp::CefNativeControl>();
  return nullptr;
}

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
  // After a crash of its page, the login page is loaded again with the player's identity.
  browser_->SetHomeAddress(page_address_);
  browser_->AttachFullscreenChange(ToWeakCallback([this](bool fullscreen) {
    fullscreen_return_.OnPageFullscreen(fullscreen, {GetPos(), IsMaximized(), browser_->GetPos()});
    return false;
  }));
  fullscreen_return_.Watch(GetNativeWindow(), [this](const FullscreenReturn::Before& before) {
    // Its own size again, and its place on the dock (the start window may have moved meanwhile).
    browser_->SetPos(before.browser, false);
    fullscreen_return_.PlaceWindow(GetNativeWindow(), before.window);
    start_window_.PostMove();
  });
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
  RegisterShowMessageBox(browser_, this, &toasts_);
  ShowWindow(true, true);
}

void CefForm::OnActivate(bool active) {
  // The keyboard goes to the page whenever the window becomes active, however it did.
  if (active && browser_) SetFocusControl(browser_);
  ui::ShadowWndBase::OnActivate(active);
}

bool CefForm::OnBeforeNavigate(const std::string& url) {
  const RoutingResult result = RouteLoginNavigation({url}, hosts_);
  if (result.decision == NavigationDecision::kOpenGame) start_window_.PostOpenGame(url);
  return result.decision != NavigationDecision::kProceed;
}

bool CefForm::OnLinkClick(const std::string& url) {
  const PopupDecision decision = DecideLoginPopup(url);
  // Every pop-up still loads in place (and so passes the routing), but the desktop gets only a few of them.
  if (decision.open_in_system_browser && system_browser_opens_.Allow()) platform::OpenInSystemBrowser(url);
  return decision.load_in_place;
}

bool CefForm::OnClose(int) {
  if (browser_) browser_->SetVisible(false);
  comp::CefManager::Instance().RequestQuit(0);
  return true;
}

}  // namespace forms
