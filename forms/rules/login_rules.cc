#include "forms/rules/login_rules.h"

#include <utility>

#include "browser/browser_view.h"
#include "forms/rules/routing_policy.h"
#include "skin/core/control.h"

namespace forms {

LoginRules::LoginRules(FormWindow& window, AppServices& services, StartWindowHandle start, PlayerIdentity identity,
                       std::string login_address, HostSettings hosts)
    : BrowserRules(window, services, std::move(start)),
      identity_(std::move(identity)),
      login_address_(std::move(login_address)),
      hosts_(std::move(hosts)) {}

void LoginRules::OnInit() {
  // Created visible; it stays hidden until its page has loaded.
  window_.Show(false, false);
  comp::BrowserView* browser = this->browser();
  if (!browser) return;
  // Shown as soon as its page can be, with the page as it is: an image or script of the page that never answers
  // keeps the load from ending, never the window hidden.
  browser->AttachPageReady(ToWeakCallback([this] { ShowPage(); }));
  browser->AttachLoadEnd(ToWeakCallback([this](int) { ShowPage(); }));
  browser->AttachSubFrameLoadEnd(ToWeakCallback([this]() { OnSubFrameLoadEnd(); }));
  browser->AttachBeforeNavigate(
      ToWeakCallback([this](const comp::NavigationRequest& request) { return OnBeforeNavigate(request); }));
  browser->AttachLinkClick(ToWeakCallback([this](const comp::NavigationRequest& popup) { return OnLinkClick(popup); }));
  page_address_ = LoginPageAddress(login_address_, identity_);
  // After a crash of its page, the login page is loaded again with the player's identity.
  browser->SetHomeAddress(page_address_);
  // The address carries the player's token: the engine keeps no copy of it on disk.
  browser->KeepAddressOffDisk(page_address_);
  browser->LoadURL(page_address_);
}

void LoginRules::OnClick(const std::string& name) {
  comp::BrowserView* browser = this->browser();
  if (!browser) return;
  if (name == "btn_dev_tool") {
    if (browser->IsAttachedDevTools()) {
      browser->DetachDevTools();
    } else {
      browser->AttachDevTools();
    }
  } else if (name == "btn_back") {
    browser->GoBack();
  } else if (name == "btn_forward") {
    browser->GoForward();
  } else if (name == "btn_refresh") {
    browser->Refresh();
  }
  // "btn_navigate" would load an address box's text; this window has no address box.
}

void LoginRules::ShowPage() {
  page_loaded_ = true;
  RegisterShowMessageBox();
  ShowForLoad();
}

void LoginRules::OnSubFrameLoadEnd() {
  RegisterShowMessageBox();
  // A frame of a page that has not finished loading (an image that never comes) shows the window with what there
  // is; once shown, the frames' loads (an advertisement that rotates) leave it as it is.
  if (page_loaded_) return;
  page_loaded_ = true;
  ShowForLoad();
}

void LoginRules::ShowForLoad() {
  if (game_view_) return;
  window_.Show(true, true);
  if (!notice_.empty()) PushToast(std::exchange(notice_, {}));
}

void LoginRules::SetGameView(bool game_view) {
  game_view_ = game_view;
  if (game_view) CloseToasts();
}

void LoginRules::ReleasePage() {
  comp::BrowserView* browser = this->browser();
  if (!browser) return;
  browser->ReleaseWebProcess();
  page_loaded_ = false;
}

bool LoginRules::OnBeforeNavigate(const comp::NavigationRequest& request) {
  const RoutingResult result = RouteLoginNavigation(request, hosts_);
  if (result.decision == NavigationDecision::kOpenGame) start_window_.PostOpenGame(request.url, request.user_gesture);
  return result.decision != NavigationDecision::kProceed;
}

bool LoginRules::OnLinkClick(const comp::NavigationRequest& popup) {
  const PopupDecision decision = DecideLoginPopup(popup, hosts_);
  // The desktop gets a few of the pop-ups the player asked for, however often a page asks.
  if (decision.open_in_system_browser && system_browser_opens_.Allow()) services_.OpenInSystemBrowser(popup.url);
  return decision.load_in_place;
}

bool LoginRules::OnClose() {
  if (browser()) browser()->GetViewControl()->SetVisible(false);
  return BrowserRules::OnClose();
}

}  // namespace forms
