// What a window uses of a browser: the navigation operations, mute, the page bridge's registration and the events
// the windows attach. The browser control implements it; the windows' rules see only this, so that tests drive
// them with a view of their own. Plain standard types only: code that holds a BrowserView needs no engine or
// toolkit header and links no engine library (the qv_browser_view target).
//
// Events marked "sync" run while the engine waits for the answer; the others run in tasks on the UI thread.
#pragma once

#include <functional>
#include <string>

#include "bridge/native_function.h"
#include "browser/navigation_request.h"

namespace ui {
class Control;
}

namespace comp {

// A pop-up request: popup.url is its target address. True loads it in the browser's own main frame.
using OnLinkClickEvent = std::function<bool(const NavigationRequest& popup)>;
using OnLoadEndEvent = std::function<void(int http_status_code)>;
using OnPageReadyEvent = std::function<void()>;
using OnSubFrameLoadEndEvent = std::function<void()>;
// Any frame's navigation, redirects included; true cancels it.
using OnBeforeNavigateEvent = std::function<bool(const NavigationRequest& request)>;
using OnFullscreenChangeEvent = std::function<bool(bool fullscreen)>;
// Ctrl and the wheel over the page: direction > 0 away from the player (zoom in), < 0 towards.
using OnZoomWheelEvent = std::function<void(int direction)>;

class BrowserView {
 public:
  virtual ~BrowserView() = default;

  // The control that shows the page (keyboard focus, visibility, its place in the window).
  virtual ui::Control* GetViewControl() = 0;

  // Before the browser exists, LoadURL waits for it; the others then do nothing.
  virtual void LoadURL(const std::string& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;
  virtual void SetAudioMuted(bool muted) = 0;
  // Lets the page's web process go while the page is not needed; the next Refresh or LoadURL starts a new one.
  virtual void ReleaseWebProcess() = 0;
  // The address the page is loaded from again after its web process ended unexpectedly.
  virtual void SetHomeAddress(const std::string& url) = 0;
  // Loads of this address (a window's own, which carries the player's token) keep the answer out of the engine's
  // disk cache.
  virtual void KeepAddressOffDisk(const std::string& url) = 0;
  // Offers ClientBridge, in this browser's pages only, to the host of `address` and to every host a load from one
  // of those hosts is redirected to (its server chose it). They stay offered until the browser goes.
  virtual void AllowBridgeFor(const std::string& address) = 0;
  // Whether the page may lock the pointer (games steer with the mouse); refused unless allowed.
  virtual void SetPointerLockAllowed(bool allowed) = 0;
  // The page's zoom, in percent: the page then lays out in a CSS viewport that much smaller or larger. Kept for a
  // browser not yet created and for every later page of this browser.
  virtual void SetZoomPercent(int percent) = 0;
  // What Escape does for a page that is full screen: a locked pointer is freed first; otherwise the page leaves
  // full screen.
  virtual void ReleasePointerLockOrFullscreen() = 0;
  // The page leaves its full screen (the window left it by other means).
  virtual void ExitPageFullscreen() = 0;

  virtual bool AttachDevTools(ui::Control* view = nullptr) = 0;
  virtual void DetachDevTools() = 0;
  virtual bool IsAttachedDevTools() const = 0;

  // A native function page script can call by name in this browser; false when the name is taken (unless
  // `replace`) or there is no browser yet.
  virtual bool RegisterCppFunc(const std::string& name, NativeFunction function, bool replace = false) = 0;

  // One callable per event; attaching replaces the previous one.
  // The main frame's document can be shown, once per document and before its load end (when there is one): it has
  // arrived and been parsed, or its load ended, or the load time-out came first (the page as it is, with parts of
  // it still loading).
  virtual void AttachPageReady(OnPageReadyEvent cb) = 0;
  virtual void AttachLoadEnd(OnLoadEndEvent cb) = 0;  // the main frame's load
  virtual void AttachSubFrameLoadEnd(OnSubFrameLoadEndEvent cb) = 0;
  virtual void AttachBeforeNavigate(OnBeforeNavigateEvent cb) = 0;      // sync
  virtual void AttachLinkClick(OnLinkClickEvent cb) = 0;                // sync
  // The page enters or leaves full screen. True keeps the window as it is: the window's owner then makes it full
  // screen or not itself. After the page's web process ended while it was full screen, the event says false.
  virtual void AttachFullscreenChange(OnFullscreenChangeEvent cb) = 0;  // sync
  virtual void AttachZoomWheel(OnZoomWheelEvent cb) = 0;                // sync
};

}  // namespace comp
