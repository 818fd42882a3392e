// The start window: the start screen, the switchboard between the login view and the game windows. Closing it ends
// the program. Its rules live in StartRules, which make the other windows through the engine's windows; this is
// their GTK window.
#pragma once

#include <string>

#include "forms/gtk/native_form_window.h"
#include "forms/rules/start_rules.h"
#include "skin/gtk/window_impl_base.h"

namespace forms {

class BasicForm : public ui::WindowImplBase {
 public:
  // `load_engine` gives the windows that hold a browser when the login window is first needed; it returns null
  // (after telling the player) when they cannot be had.
  explicit BasicForm(StartRules::EngineLoader load_engine);
  ~BasicForm() override;

  // Its skin: kSkinFile in the theme's folder kSkinFolder.
  static constexpr char kSkinFolder[] = "cef";
  static constexpr char kSkinFile[] = "basic.xml";

  std::string GetWindowClassName() const override;
  StartRules& rules() { return start_; }

 protected:
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  void InitWindow() override;
  bool OnClose(int result) override;
  void OnMove() override;
  void OnFirstPaint() override;

 private:
  ProgramServices services_;
  NativeFormWindow native_{*this};
  StartRules start_;
};

}  // namespace forms
