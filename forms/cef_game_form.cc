/*
 * Joins a native window to game_, which holds the game window's rules, and supplies its class name
 * and skin file.
 */
#include "forms/cef_game_form.h"

#include "forms/browser_windows.h"
#include "forms/window_rules.h"

namespace forms {

CefGameForm::CefGameForm(const std::string& game_address) : game_(native_, EngineServices(), game_address) {}
CefGameForm::~CefGameForm() = default;

std::string CefGameForm::GetWindowClassName() const { return kGameWindowClass; }
std::string CefGameForm::GetSkinFile() { return "game.xml"; }

void CefGameForm::OnSizeStateChanged(ui::SizeState state) {
  // The rules learn only maximized or not; the base gets the full state afterwards.
  game_.OnSizeStateChanged(state == ui::SizeState::kMaximized);
  ui::ShadowWndBase::OnSizeStateChanged(state);
}

}  // namespace forms
