// The windows' seams over the real parts: a FormWindow over the kit's GTK window base, and the start window's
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

 private:
  ui::WindowImplBase& window_;
};

// The start window's services, from before the engine is loaded on: the UI loop's end and the desktop's browser
// at once; the bridge hosts, the certificate trust and the quit that waits for browsers go to the engine's services
// once SetEngine has given them. Until then no page exists that they could concern.
class ProgramServices : public AppServices {
 public:
  void SetEngine(AppServices* engine) { engine_ = engine; }

  void Quit() override;
  void QuitWhenBrowsersClosed() override;
  void SetBridgeHosts(const std::vector<std::string>& hosts) override;
  void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) override;
  void OpenInSystemBrowser(const std::string& url) override;
  void WriteLogLine(const std::string& line) override;
  bool DataKeptInMemory() const override;
  ZoomMemory* GameZoomMemory() override { return engine_ ? engine_->GameZoomMemory() : nullptr; }

 private:
  AppServices* engine_ = nullptr;
};

}  // namespace forms
