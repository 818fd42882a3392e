// The login window: the platform's login page in a browser control, docked over the start window. It routes every
// navigation and pop-up of the page and offers the page "ShowMessageBox". Closing it ends the program.
#pragma once

#include <memory>
#include <string>

#include "forms/config.h"
#include "forms/popup_limiter.h"
#include "forms/fullscreen_return.h"
#include "forms/start_window_handle.h"
#include "forms/toast_queue.h"
#include "skin/shadow_wnd_base.h"

namespace comp {
class CefControlBase;
}

namespace forms {

class CefForm : public ui::ShadowWndBase {
 public:
  CefForm(const std::string& uid, const std::string& filename, const std::string& token,
          const std::string& login_address, HostSettings hosts);
  ~CefForm() override;

  std::string GetWindowClassName() const override;
  void SetStartWindow(StartWindowHandle start) { start_window_ = std::move(start); }
  comp::CefControlBase* browser() const { return browser_; }
  // The address the window loads: the login address with the player's identity appended.
  const std::string& page_address() const { return page_address_; }
  // True once a page load has ended: until then the window stays hidden, docked or not.
  bool page_loaded() const { return page_loaded_; }

 protected:
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  void InitWindow() override;
  std::unique_ptr<ui::Control> CreateControl(const std::string& element) override;
  bool OnClose(int result) override;
  void OnActivate(bool active) override;

 private:
  bool OnClick(ui::EventArgs& args);
  void OnLoadEnd(int http_status);
  bool OnBeforeNavigate(const std::string& url);
  bool OnLinkClick(const std::string& url);

  comp::CefControlBase* browser_ = nullptr;
  StartWindowHandle start_window_;
  PlayerIdentity identity_;
  std::string login_address_;
  HostSettings hosts_;
  std::string page_address_;
  bool page_loaded_ = false;
  ToastQueue toasts_;
  FullscreenReturn fullscreen_return_;
  PopupLimiter system_browser_opens_;
};

// Shows each text in the kit's toast over `owner` for 3000 ms; the queue learns when that toast has gone.
ToastQueue::ShowFunction ToastsOver(ui::WindowImplBase* owner);

// Registers "ShowMessageBox" with a window's browser control: the text, cut to the toast's limit, goes to the
// window's toast queue, and the page gets `{ "message": "Success." }` at once.
void RegisterShowMessageBox(comp::CefControlBase* browser, ui::WindowImplBase* owner, ToastQueue* toasts);

}  // namespace forms
