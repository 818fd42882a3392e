// The login window: the platform's login page in a browser control, docked over the start window. Its rules live
// in LoginWindow; this is their GTK window, which also brings it back to its dock after a page's full screen.
#pragma once

#include <string>

#include "forms/browser_form.h"
#include "forms/fullscreen_return.h"
#include "forms/login_window.h"

namespace forms {

class CefForm : public BrowserForm {
 public:
  CefForm(const PlayerIdentity& identity, const std::string& login_address, const HostSettings& hosts);
  ~CefForm() override;

  std::string GetWindowClassName() const override;
  LoginWindow& rules() override { return login_; }

 protected:
  std::string GetSkinFile() override;
  void InitWindow() override;

 private:
  LoginWindow login_;
  FullscreenReturn fullscreen_return_;
};

}  // namespace forms
