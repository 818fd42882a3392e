// The GTK side the login and game windows share: a window of the kit with a companion shadow whose skin lives in
// the folder "cef", handing its creation, activation and close to the window's rules.
#pragma once

#include <string>

#include "forms/gtk/native_form_window.h"
#include "forms/rules/browser_rules.h"
#include "skin/gtk/shadow_wnd_base.h"

namespace forms {

class BrowserForm : public ui::ShadowWndBase {
 public:
  BrowserForm();
  ~BrowserForm() override;

  virtual BrowserRules& rules() = 0;

 protected:
  std::string GetSkinFolder() override;
  void InitWindow() override;
  bool OnClose(int result) override;
  void OnActivate(bool active) override;

  NativeFormWindow native_{*this};
};

}  // namespace forms
