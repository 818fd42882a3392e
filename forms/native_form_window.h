// The windows' seams over the real parts: a FormWindow over the kit's GTK window base, and the AppServices of the
// engine, the UI loop and the desktop.
#pragma once

#include "forms/form_window.h"

namespace ui {
class WindowImplBase;
}

namespace forms {

class NativeFormWindow : public FormWindow {
 public:
  // `window` owns this object (a member of it).
  explicit NativeFormWindow(ui::WindowImplBase& window) : window_(window) {}

  void Show(bool show, bool activate) override;
  bool IsVisible() const override;
  ui::Rect GetPos() const override;
  void SetPos(const ui::Rect& screen_rect) override;
  void Close(int result) override;
  void Maximize() override;
  bool IsMaximized() const override;
  void CenterWindow() override;
  void SetTitle(const std::string& title) override;
  ui::Control* GetRoot() const override;
  ui::Control* FindControl(const std::string& name) const override;
  void SetFocusControl(ui::Control* control) override;
  void ShowToast(const std::string& text, std::function<void()> closed) override;

 private:
  ui::WindowImplBase& window_;
};

// The engine's quit and bridge hosts, the UI loop's end, the desktop's browser.
AppServices& EngineServices();

}  // namespace forms
