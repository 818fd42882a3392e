// A game window: the game in a browser control, maximised. Its rules live in GameWindow; this is their GTK window.
#pragma once

#include <string>

#include "forms/browser_form.h"
#include "forms/game_window.h"

namespace forms {

class CefGameForm : public BrowserForm {
 public:
  explicit CefGameForm(const std::string& game_address);
  ~CefGameForm() override;

  std::string GetWindowClassName() const override;
  GameWindow& rules() override { return game_; }

 protected:
  std::string GetSkinFile() override;
  void OnSizeStateChanged(ui::SizeState state) override;

 private:
  GameWindow game_;
};

}  // namespace forms
