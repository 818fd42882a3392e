// The login window: the platform's login page in a browser control, docked over the start window. Its rules live
// in LoginRules; this is their GTK window, which also brings it back to its dock after a page's full screen.
#pragma once

#include <string>

#include "forms/gtk/browser_form.h"
#include "forms/gtk/fullscreen_return.h"
#include "forms/rules/login_rules.h"

namespace forms {

class CefForm : public BrowserForm {
 public:
  CefForm(AppServices& services, StartWindowHandle start, const PlayerIdentity& identity,
          const std::string& login_address, const HostSettings& hosts);
  ~CefForm() override;

  std::string GetWindowClassName() const override;
  LoginRules& rules() override { return login_; }

 protected:
  std::string GetSkinFile() override;
  void InitWindow() override;

 private:
  LoginRules login_;
  FullscreenReturn fullscreen_return_;
};

}  // namespace forms
