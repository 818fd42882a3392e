#include "forms/rules/start_rules.h"

#include <string>
#include <utility>

#include "base/thread_manager.h"
#include "browser/browser_view.h"
#include "forms/rules/game_rules.h"
#include "forms/rules/login_rules.h"
#include "forms/rules/routing_policy.h"
#include "forms/rules/window_constants.h"
#include "skin/core/control.h"
#include "skin/core/global_manager.h"

namespace forms {

StartRules::StartRules(FormWindow& window, AppServices& program, EngineLoader load_engine)
    : window_(window), program_(program), load_engine_(std::move(load_engine)) {}

StartRules::~StartRules() = default;

void StartRules::Init(PlayerIdentity identity, HostSettings hosts) {
  window_.SetTitle(kStartWindowTitle);
  AttachRootClicks(window_, ToWeakCallback([this](const std::string& name) { OnClick(name); }));
  identity_ = std::move(identity);
  hosts_ = std::move(hosts);
  login_address_ = LoginAddress(hosts_.platform);
  base::ThreadManager::PostWeakDelayedTask(
      base::kUiThreadId, *this, [this] { CreateLoginWindow(); }, kLoginWindowLatest);
}

void StartRules::CreateLoginWindow() {
  if (login_created_) return;
  login_created_ = true;
  if (load_engine_) engine_ = std::exchange(load_engine_, nullptr)();
  if (!engine_) {
    services().Quit();
    return;
  }
  // Pages of these hosts and their subdomains are offered ClientBridge (a game window adds its own hosts for its own
  // pages); embedded frames of other sites are not.
  services().SetBridgeHosts({hosts_.platform, hosts_.payment, hosts_.game});
  if (!hosts_.certificate.empty()) {
    services().TrustCertificateForHosts(hosts_.certificate, {hosts_.platform, hosts_.payment, hosts_.game});
  }
  login_ = base::MakeWeakPtr(engine_->MakeLoginWindow(window_, identity_, login_address_, hosts_, handle()));
  if (!login_) return;
  if (services().DataKeptInMemory())
    login_.get()->ShowNoticeWhenShown(ui::GlobalManager::GetLanguageString(kDataInMemoryTextId));
  if (window_.IsVisible()) DockLoginWindow(false);
  login_->window().Show(false, false);
}

void StartRules::OnClick(const std::string& name) {
  if (name != "btn_close") return;
  if (LoginRules* login = login_.get()) {
    login->window().Show(false, false);
    login->window().Close(1);
  }
  window_.Close(1);
}

bool StartRules::OnClose() {
  services().Quit();
  return true;
}

void StartRules::OnMove() {
  // The window system reports the start window's first appearance as a move, at the place it was docked at: that
  // docks the login window, which shows only once its page has loaded. A move to another place (the player drags
  // the start window) shows it at once, loaded or not.
  LoginRules* login = login_.get();
  if (!login || !window_.IsVisible()) return;
  const ui::Rect at = window_.GetPos();
  const bool moved = docked_at_ && (docked_at_->left != at.left || docked_at_->top != at.top);
  DockLoginWindow(moved || login->page_loaded());
}

void StartRules::DockLoginWindow(bool show) {
  LoginRules* login = login_.get();
  if (!login) return;
  const ui::Rect start = window_.GetPos();
  docked_at_ = start;
  const ui::Rect current = login->window().GetPos();
  const DockedPosition at = forms::DockedLoginPosition(start.left, start.top);
  login->window().SetPos({at.x, at.y, at.x + current.width(), at.y + current.height()});
  if (show) login->window().Show(true, false);
}

std::size_t StartRules::open_game_windows() const {
  std::size_t open = 0;
  for (const auto& game : games_) {
    if (game && !game->closing()) ++open;
  }
  return open;
}

void StartRules::OnOpenGame(std::string address, bool user_gesture) {
  // The routing lets only web addresses through; a game window never shows anything else.
  if (!engine_ || !IsWebAddress(address)) return;
  std::erase_if(games_, [](const base::WeakPtr<GameRules>& game) { return !game; });
  std::optional<std::chrono::steady_clock::duration> since_closed;
  if (player_closed_a_game_) since_closed = std::chrono::steady_clock::now() - *player_closed_a_game_;
  switch (DecideGameOpening(open_game_windows(), user_gesture, since_closed)) {
    case GameOpening::kOpen: break;
    case GameOpening::kRefuseTooMany:
      services().WriteLogLine("Game address refused: " + std::to_string(kMaxGameWindows) +
                              " game windows are open already.");
      return;
    case GameOpening::kRefuseJustClosed:
      services().WriteLogLine("Game address refused: the player closed a game moments ago and did not ask again.");
      return;
  }
  GameRules* game = engine_->MakeGameWindow(address, handle());
  // Without a game window the player keeps the login view (the engine has logged why): hiding it would leave a
  // running program with no window.
  if (!game) return;
  game_ = base::MakeWeakPtr(game);
  games_.push_back(game_);
  game->window().Show(true, true);
  game->window().Maximize();
  if (LoginRules* login = login_.get()) {
    login->SetGameView(true);
    login->window().Show(false, false);
  }
  window_.Show(false, false);
  base::ThreadManager::PostWeakDelayedTask(
      base::kUiThreadId, *this, [this] { ReleaseLoginPage(); }, kLoginPageGrace);
}

void StartRules::ReleaseLoginPage() {
  // Back in the login view meanwhile: its page is the reloaded one and stays.
  if (window_.IsVisible()) return;
  if (ui::Control* root = window_.GetRoot()) root->ReleaseImages();
  LoginRules* login = login_.get();
  if (login && !login->window().IsVisible()) login->ReleasePage();
}

void StartRules::OnBackToLogin() {
  player_closed_a_game_ = std::chrono::steady_clock::now();
  if (LoginRules* login = login_.get()) {
    login->SetGameView(false);
    if (login->browser()) login->browser()->Refresh();
  }
  window_.Show(true, true);
  // The login window back on its dock (the start window may have moved while hidden).
  OnMove();
}

}  // namespace forms
