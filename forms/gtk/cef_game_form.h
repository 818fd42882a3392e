// A game window: the game in a browser control, maximised. Its rules live in GameRules; this is their GTK window,
// which also hands the rules the keys of the player's controls and the window's full-screen state.
#pragma once

#include <string>

#include "base/gobject_ptr.h"
#include "forms/gtk/browser_form.h"
#include "forms/rules/game_rules.h"

namespace forms {

class CefGameForm : public BrowserForm {
 public:
  CefGameForm(AppServices& services, StartWindowHandle start, const std::string& game_address);
  ~CefGameForm() override;

  std::string GetWindowClassName() const override;
  GameRules& rules() override { return game_; }

 protected:
  std::string GetSkinFile() override;
  void InitWindow() override;
  void OnSizeStateChanged(ui::SizeState state) override;
  bool OnKeyDown(unsigned keyval, unsigned modifiers) override;

 private:
  GameRules game_;
  // Keys reach the window before the page (its input method included) sees them, and come back to the window's
  // container when the page and its input method left them alone.
  base::SignalConnection key_before_page_;
  base::SignalConnection key_after_page_;
  base::SignalConnection window_state_;
};

}  // namespace forms
