// The windowed browser control every window of the client uses: its browser is a native child widget of the
// window, kept on the control's rectangle, shrunk to nothing while the control is hidden.
#pragma once

#include <memory>
#include <string>

#include "browser/cef_control_base.h"

namespace comp {

// Registers the skin element "CefControl" (a CefNativeControl) with the kit's element registry; called once at
// start-up, before any window is built.
void RegisterCefControl();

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
  void OnDisplayScaleChanged() override;

  // CefControlBase
  bool AttachDevTools(ui::Control* view = nullptr) override;
  void DetachDevTools() override;
  void RecreateBrowser() override;

 protected:
  // BrowserHandler::HandlerDelegate
  void RefreshBrowserPosition() override;

 private:
  GtkWidget* NativeContainer() const;
  // The control's rectangle on the native container, and the page zoom that keeps the designed viewport.
  ui::Rect NativeRect() const;
  void ApplyPageZoom();
  void ApplyVisibility();
};

}  // namespace comp
