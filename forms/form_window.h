// What the windows' rules use of their own window and of the program around them. The GTK windows implement them
// over the kit's window base and the engine; tests implement them over a headless skin.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "skin/markup/geometry.h"

namespace ui {
class Control;
}

namespace forms {

class ZoomMemory;

class FormWindow {
 public:
  virtual ~FormWindow() = default;

  virtual void Show(bool show, bool activate) = 0;
  virtual bool IsVisible() const = 0;
  // The whole window's rectangle on the screen.
  virtual ui::Rect GetPos() const = 0;
  virtual void SetPos(const ui::Rect& screen_rect) = 0;
  // Hides the skin with its fade and closes the window a moment later with `result`.
  virtual void Close(int result) = 0;
  virtual void Maximize() = 0;
  virtual bool IsMaximized() const = 0;
  // Full screen over every panel, or back (the window manager brings back the state from before).
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual void CenterWindow() = 0;
  virtual void SetTitle(const std::string& title) = 0;

  // The skin's controls.
  virtual ui::Control* GetRoot() const = 0;
  virtual ui::Control* FindControl(const std::string& name) const = 0;
  virtual void SetFocusControl(ui::Control* control) = 0;

  // Shows `text` in a toast over the window for kToastDurationMs; `closed` runs (later) once that toast has gone.
  virtual void ShowToast(const std::string& text, std::function<void()> closed) = 0;
};

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Ends the UI loop now.
  virtual void Quit() = 0;
  // Ends the UI loop once no browser is alive: at once, or when the last one closes.
  virtual void QuitWhenBrowsersClosed() = 0;
  // The hosts whose pages are offered ClientBridge; AddBridgeHostOf adds the host of an address.
  virtual void SetBridgeHosts(const std::vector<std::string>& hosts) = 0;
  virtual void AddBridgeHostOf(const std::string& address) = 0;
  // The certificate of a PEM file is trusted for these hosts only.
  virtual void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) = 0;
  // Hands an http or https address to the desktop's browser.
  virtual void OpenInSystemBrowser(const std::string& url) = 0;
  // The zoom level each game host was left at (null: nothing is remembered).
  virtual ZoomMemory* GameZoomMemory() { return nullptr; }
};

}  // namespace forms
