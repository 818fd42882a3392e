// What the login and game windows share: the skin's browser control, the click handler on the root, the page's
// "ShowMessageBox" with its toasts, the keyboard for the page on activation, and the quit request on close.
#pragma once

#include <string>

#include "base/weak_callback.h"
#include "base/weak_ptr.h"
#include "forms/rules/form_window.h"
#include "forms/rules/start_window_handle.h"
#include "forms/rules/toast_queue.h"

namespace comp {
class BrowserView;
}

namespace ui {
class Control;
}

namespace forms {

class BrowserRules : public base::SupportWeakCallback {
 public:
  // `start`: the start window, which the window reports to.
  BrowserRules(FormWindow& window, AppServices& services, StartWindowHandle start);
  ~BrowserRules() override;
  BrowserRules(const BrowserRules&) = delete;
  BrowserRules& operator=(const BrowserRules&) = delete;

  const StartWindowHandle& start_window() const { return start_window_; }

  // Runs once the skin is built: binds the root's clicks and the browser control, then the window's own start.
  void Init();
  // The window became active or inactive.
  virtual void OnActivate(bool active);
  // A close arrived; answers whether the window goes.
  virtual bool OnClose();

  FormWindow& window() const { return window_; }
  // The skin's "cef_control"; null when the skin has none (the window then shows no page), and once the window's
  // controls have gone with its native window (the object itself goes a moment later).
  comp::BrowserView* browser() const;
  // The window is being hidden: its toasts go with it, and those still waiting are dropped.
  void CloseToasts() { toasts_.CloseAll(); }

 protected:
  // The window's own part of Init, with browser() bound.
  virtual void OnInit() = 0;
  // A click that bubbled up to the root, by the sender's name; every click is answered as handled.
  virtual void OnClick(const std::string& name) = 0;
  // Offers the page "ShowMessageBox": its text goes to this window's toasts, the page gets its answer at once.
  // Only the first registration takes effect; repeating it at every load end is harmless.
  void RegisterShowMessageBox();
  // Shows a toast of the client's own over the window (a visible one).
  void PushToast(std::string text);

  FormWindow& window_;
  AppServices& services_;
  StartWindowHandle start_window_;

 private:
  base::WeakPtr<ui::Control> view_;
  ToastQueue toasts_;
};

}  // namespace forms
