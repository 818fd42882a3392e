// What the windows' rules use of their own window and of the program around them. The GTK windows implement them
// over the kit's window base and the engine; tests implement them over a headless skin.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "skin/markup/geometry.h"

namespace ui {
class Control;
class WindowImplBase;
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

  // Shows `text` in a toast over the window for kToastDurationMs, at place `slot` among its toasts (ToastQueue);
  // `closed` runs (later) once that toast has gone. Answers a function that closes it early; null, and `closed`
  // runs later, when no toast was shown: a hidden window shows none (it would stand over another window).
  virtual std::function<void()> ShowToast(const std::string& text, int slot, std::function<void()> closed) = 0;

  // The kit's window behind this one, which windows docked over it are made transient for; null without one.
  virtual ui::WindowImplBase* native_window() const { return nullptr; }
};

// Hands every click that bubbles up to `window`'s root to `on_click`, with the sender's name ("" for none); the
// click counts as handled when `on_click` answers true. A window whose root is no box gets no clicks.
void AttachRootClicks(FormWindow& window, std::function<bool(const std::string& sender)> on_click);

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Ends the UI loop now.
  virtual void Quit() = 0;
  // Ends the UI loop once no browser is alive: at once, or when the last one closes.
  virtual void QuitWhenBrowsersClosed() = 0;
  // The configured hosts, whose frames and their subdomains' frames are offered ClientBridge in every page. A game
  // window offers it to its own hosts through its browser.
  virtual void SetBridgeHosts(const std::vector<std::string>& hosts) = 0;
  // The certificate of a PEM file is trusted for these hosts only.
  virtual void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) = 0;
  // True when the player's data folder could not be made and the engine keeps cookies and storage in memory for
  // this run.
  virtual bool DataKeptInMemory() const { return false; }
  // Hands an http or https address to the desktop's browser.
  virtual void OpenInSystemBrowser(const std::string& url) = 0;
  // Appends a line to the engine's log (cef.log): never an address, a token or a page's text.
  virtual void WriteLogLine(const std::string& line) = 0;
  // The zoom level each game host was left at (null: nothing is remembered).
  virtual ZoomMemory* GameZoomMemory() { return nullptr; }
};

}  // namespace forms
