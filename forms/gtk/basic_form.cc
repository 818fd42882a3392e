/*
 * Feeds the start window's events to its rules: creation hands over the settings read from the
 * config file, and the first paint makes the login window.
 */
#include "forms/gtk/basic_form.h"

#include <utility>

#include "forms/rules/window_constants.h"
#include "platform/data_folder.h"

namespace forms {

// Members are built in declaration order, so services_ and native_ must stay declared ahead of
// start_, which is given both.
BasicForm::BasicForm(StartRules::EngineLoader load_engine) : start_(native_, services_, std::move(load_engine)) {}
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

}  // namespace forms
