#include "forms/gtk/basic_form.h"

#include <utility>

#include "forms/rules/window_constants.h"
#include "platform/data_folder.h"

namespace forms {

BasicForm::BasicForm(std::function<EngineWindows*()> load_engine)
    : load_engine_(std::move(load_engine)), start_(native_, *this, services_) {}
BasicForm::~BasicForm() = default;

std::string BasicForm::GetWindowClassName() const { return kStartWindowClass; }
std::string BasicForm::GetSkinFolder() { return kSkinFolder; }
std::string BasicForm::GetSkinFile() { return kSkinFile; }

void BasicForm::InitWindow() {
  // config.ini beside the program, else the player's own (an installed program's folder holds none).
  const std::string config = platform::FindConfigFile();
  start_.Init(ReadPlayerIdentity(config), ReadHostSettings(config));
}

void BasicForm::OnFirstPaint() { start_.CreateLoginWindow(); }
bool BasicForm::OnClose(int) { return start_.OnClose(); }
void BasicForm::OnMove() { start_.OnMove(); }

bool BasicForm::LoadEngine() {
  if (!engine_ && load_engine_) {
    engine_ = load_engine_();
    load_engine_ = nullptr;  // asked once: a failure has been told already
  }
  if (!engine_) return false;
  services_.SetEngine(&engine_->services());
  return true;
}

LoginRules* BasicForm::MakeLoginWindow(const PlayerIdentity& identity, const std::string& login_address,
                                       const HostSettings& hosts, StartWindowHandle start) {
  return engine_ ? engine_->MakeLoginWindow(this, identity, login_address, hosts, std::move(start)) : nullptr;
}

GameRules* BasicForm::MakeGameWindow(const std::string& game_address, StartWindowHandle start) {
  return engine_ ? engine_->MakeGameWindow(game_address, std::move(start)) : nullptr;
}

}  // namespace forms
