// The windows' seams over the real parts: a FormWindow over the kit's GTK window base, and the program's own
// AppServices.
#pragma once

#include "forms/rules/form_window.h"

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
  void SetFullscreen(bool fullscreen) override;
  void CenterWindow() override;
  void SetTitle(const std::string& title) override;
  ui::Control* GetRoot() const override;
  ui::Control* FindControl(const std::string& name) const override;
  void SetFocusControl(ui::Control* control) override;
  std::function<void()> ShowToast(const std::string& text, int slot, std::function<void()> closed) override;
  ui::WindowImplBase* native_window() const override { return &window_; }

 private:
  ui::WindowImplBase& window_;
};

// The program's own services, which need no engine: the UI loop's end and the desktop's browser. The rest concern
// pages, and without the engine no page exists: they do nothing, and the quit that waits for browsers quits at once.
// The start window uses these until the engine is loaded; the engine's services hand these two on to them.
class ProgramServices : public AppServices {
 public:
  void Quit() override;
  void QuitWhenBrowsersClosed() override;
  void SetBridgeHosts(const std::vector<std::string>& hosts) override;
  void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) override;
  void OpenInSystemBrowser(const std::string& url) override;
  void WriteLogLine(const std::string& line) override;
};

}  // namespace forms
