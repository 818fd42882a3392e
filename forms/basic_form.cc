#include "forms/basic_form.h"

#include "base/thread_manager.h"
#include "browser/cef_control_base.h"
#include "browser/cef_manager.h"
#include "forms/cef_form.h"
#include "forms/cef_game_form.h"
#include "forms/routing_policy.h"
#include "forms/window_rules.h"
#include "platform/data_folder.h"
#include "skin/box.h"

namespace forms {

BasicForm::BasicForm() = default;
BasicForm::~BasicForm() = default;

std::string BasicForm::GetWindowClassName() const { return kStartWindowClass; }
std::string BasicForm::GetSkinFolder() { return "cef"; }
std::string BasicForm::GetSkinFile() { return "basic.xml"; }

CefForm* BasicForm::login_window() const { return login_alive_.expired() ? nullptr : login_window_; }
CefGameForm* BasicForm::game_window() const { return game_alive_.expired() ? nullptr : game_window_; }

void BasicForm::InitWindow() {
  SetWindowText(kStartWindowTitle);
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](ui::EventArgs& args) { return OnClick(args); }));
  }
  // config.ini beside the program, else the player's own (an installed program's folder holds none).
  const std::string config = platform::FindConfigFile();
  identity_ = ReadPlayerIdentity(config);
  hosts_ = ReadHostSettings(config);
  login_address_ = LoginAddress(hosts_.platform);
  // Pages of these hosts, and of each game address opened later, are offered ClientBridge; embedded frames of
  // other sites are not.
  comp::CefManager::Instance().SetBridgeHosts({hosts_.platform, hosts_.payment, hosts_.game});
  if (!hosts_.certificate.empty()) {
    comp::CefManager::Instance().TrustCertificateForHosts(hosts_.certificate,
                                                          {hosts_.platform, hosts_.payment, hosts_.game});
  }
  // Should the start window not be drawn soon (hidden at once, a slow display), the login view does not wait on it.
  base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this] { CreateLoginWindow(); },
                                           std::chrono::milliseconds(1000));
}

void BasicForm::OnFirstPaint() { CreateLoginWindow(); }

void BasicForm::CreateLoginWindow() {
  if (login_created_) return;
  login_created_ = true;

  auto* login = new CefForm(identity_.uid, identity_.filename, identity_.token, login_address_, hosts_);
  login->SetStartWindow(StartWindowHandle(this));
  if (!login->Create(this, kLoginWindowClass)) {
    delete login;
    return;
  }
  login_window_ = login;
  login_alive_ = login->GetWeakFlag();
  if (IsWindowVisible()) DockLoginWindow(false);
  login->ShowWindow(false, false);
}

bool BasicForm::OnClick(ui::EventArgs& args) {
  if (args.sender && args.sender->GetName() == "btn_close") {
    if (CefForm* login = login_window()) {
      login->ShowWindow(false, false);
      login->Close(1);
    }
    Close(1);
  }
  return true;
}

bool BasicForm::OnClose(int) {
  base::ThreadManager::PostQuit(base::kUiThreadId);
  return true;
}

void BasicForm::OnMove() { OnMoveMessage(); }

void BasicForm::OnMoveMessage() {
  // The window system reports the start window's first appearance as a move: that docks the login window, but it
  // shows only once its page has loaded.
  if (CefForm* login = login_window(); login && IsWindowVisible()) DockLoginWindow(login->page_loaded());
}

void BasicForm::DockLoginWindow(bool show) {
  CefForm* login = login_window();
  if (!login) return;
  const ui::Rect start = GetPos();
  const ui::Rect current = login->GetPos();
  const DockedPosition at = forms::DockLoginWindow(start.left, start.top);
  login->SetPos({at.x, at.y, at.x + current.width(), at.y + current.height()}, false);
  if (show) login->ShowWindow(true, false);
}

void BasicForm::OnOpenGame(std::unique_ptr<std::string> address) {
  // The routing lets only web addresses through; a game window never shows anything else.
  if (!address || !IsWebAddress(*address)) return;
  comp::CefManager::Instance().AddBridgeHostOf(*address);
  auto* game = new CefGameForm(*address);
  game->SetStartWindow(StartWindowHandle(this));
  address.reset();
  if (game->Create(nullptr, kGameWindowClass)) {
    game_window_ = game;
    game_alive_ = game->GetWeakFlag();
    game->ShowWindow(true, true);
    game->Maximize();
  } else {
    delete game;
  }
  if (CefForm* login = login_window()) login->ShowWindow(false, false);
  ShowWindow(false, false);
}

void BasicForm::OnBackToLogin() {
  if (CefForm* login = login_window()) {
    if (login->browser()) login->browser()->Refresh();
  }
  ShowWindow(true, true);
}

}  // namespace forms
