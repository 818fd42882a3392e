// The windowed browser control every window of the client uses: its browser is a native child widget of the
// window, kept on the control's rectangle, shrunk to nothing while the control is hidden.
#pragma once

#include <memory>
#include <string>

#include "browser/cef_control_base.h"

namespace comp {

// The browser windows' part of the control factory: the skin element "CefControl" becomes a CefNativeControl;
// any other element gives null.
std::unique_ptr<ui::Control> CreateCefControl(const std::string& element);

class CefNativeControl : public CefControlBase {
 public:
  CefNativeControl();
  ~CefNativeControl() override;

  // ui::Control
  void Init() override;
  void SetWindow(ui::WindowHost* window, ui::Box* parent, bool init = true) override;
  void SetPos(ui::Rect rect, bool need_invalidate = true) override;
  void SetVisible(bool visible) override;
  void SetInternVisible(bool visible) override;
  void HandleEvent(ui::EventArgs& event) override;

  // CefControlBase
  bool AttachDevTools(ui::Control* view = nullptr) override;
  void DetachDevTools() override;
  void RecreateBrowser() override;

 protected:
  // BrowserHandler::HandlerDelegate
  void RefreshBrowserPosition() override;

 private:
  GtkWidget* NativeContainer() const;
  void ApplyVisibility();
};

}  // namespace comp
