/*
 * Ties a native window to start_: the window's init, first paint, close and move events are passed
 * on to it, and the two Make methods build the login and game windows. Both hand back the new
 * form's rules instead of the form itself, or null when the window could not be created.
 */
#include "forms/basic_form.h"

#include "forms/cef_form.h"
#include "forms/cef_game_form.h"
#include "forms/window_rules.h"
#include "platform/data_folder.h"

namespace forms {

BasicForm::BasicForm() : start_(native_, *this, EngineServices()) {}
BasicForm::~BasicForm() = default;

std::string BasicForm::GetWindowClassName() const { return kStartWindowClass; }
std::string BasicForm::GetSkinFolder() { return "cef"; }
std::string BasicForm::GetSkinFile() { return "basic.xml"; }

void BasicForm::InitWindow() {
  // config.ini beside the program, else the player's own (an installed program's folder holds none).
  const std::string config = platform::FindConfigFile();
  start_.Init(ReadPlayerIdentity(config), ReadHostSettings(config));
}

void BasicForm::OnFirstPaint() { start_.CreateLoginWindow(); }
bool BasicForm::OnClose(int) { return start_.OnClose(); }
void BasicForm::OnMove() { start_.OnMove(); }

LoginWindow* BasicForm::MakeLoginWindow(const PlayerIdentity& identity, const std::string& login_address,
                                        const HostSettings& hosts, StartWindowHandle start) {
  // The returned rules are a member of this form, so the pointer is good only while the form
  // lives.
  auto* login = new CefForm(identity, login_address, hosts);
  login->rules().SetStartWindow(std::move(start));
  if (!login->Create(this, kLoginWindowClass)) {
    delete login;
    return nullptr;
  }
  return &login->rules();
}

GameWindow* BasicForm::MakeGameWindow(const std::string& game_address, StartWindowHandle start) {
  auto* game = new CefGameForm(game_address);
  game->rules().SetStartWindow(std::move(start));
  // Created without a parent, unlike the login window, which gets this window as its parent.
  if (!game->Create(nullptr, kGameWindowClass)) {
    delete game;
    return nullptr;
  }
  return &game->rules();
}

}  // namespace forms
