// The common base of the browser control: event callables, navigation operations, the page bridge, and the
// handler's delegate interface turned into event calls.
//
// The control has one event surface, its Attach* operations: the windows use those of BrowserView, the others
// complete the browser control's event set for any other holder. The handler's delegate interface is a protected
// base: only the control's own handler calls it.
//
// Events marked "sync" in the attach operations run inside the engine's signal, while the engine waits for the
// answer; the others run in tasks posted to the UI thread that are dropped once the control is gone.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/cef_js_bridge.h"
#include "browser/browser_handler.h"
#include "browser/browser_view.h"
#include "browser/page_recovery.h"
#include "skin/core/control.h"

namespace comp {

using OnBeforeContextMenuEvent = std::function<void(const ContextMenuParams& params, WebKitContextMenu* model)>;
using OnContextMenuCommandEvent = std::function<bool(const ContextMenuParams& params, int command_id, int event_flags)>;
using OnTitleChangeEvent = std::function<void(const std::string& title)>;
using OnUrlChangeEvent = std::function<void(const std::string& url)>;
using OnMainUrlChangeEvent = std::function<void(const std::string& old_url, const std::string& new_url)>;
using OnLoadingStateChangeEvent = std::function<void(bool is_loading, bool can_go_back, bool can_go_forward)>;
using OnLoadStartEvent = std::function<void()>;
using OnLoadErrorEvent =
    std::function<void(int error_code, const std::string& error_text, const std::string& failed_url)>;
using OnAfterCreatedEvent = std::function<void(Browser* browser)>;
using OnBeforeCloseEvent = std::function<void(Browser* browser)>;
using OnBeforeDownloadEvent = std::function<void(Browser* browser, const DownloadItem& item,
                                                 const std::string& suggested_name,
                                                 std::shared_ptr<BeforeDownloadCallback> callback)>;
using OnDownloadUpdatedEvent =
    std::function<void(Browser* browser, const DownloadItem& item, std::shared_ptr<DownloadItemCallback> callback)>;
using OnFileDialogEvent =
    std::function<bool(const FileDialogParams& params, std::shared_ptr<FileDialogCallback> callback)>;
using OnDevToolsVisibilityChangeEvent = std::function<void(bool visible)>;

// True when two main-frame addresses name different documents: they differ once each is cut before its first "#".
bool MainUrlDiffers(const std::string& old_url, const std::string& new_url);

class CefControlBase : public ui::Control, protected BrowserHandler::HandlerDelegate, public BrowserView {
 public:
  CefControlBase();
  ~CefControlBase() override;

  std::string GetType() const override { return "CefControl"; }
  // The inspect dump shows whether the browser's audio is muted.
  static const ui::AttributeTable& Attributes();
  const ui::AttributeTable& GetAttributeTable() const override { return Attributes(); }

  // Navigation. LoadURL before the browser exists waits for it (in the order of the calls); the others do nothing
  // without a browser.
  ui::Control* GetViewControl() override { return this; }
  void LoadURL(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  void SetAudioMuted(bool muted) override;
  void AllowBridgeFor(const std::string& address) override;
  // Ends the browser's web process on purpose, to give its memory back while the page is not needed. The engine
  // reports the end with WEBKIT_WEB_PROCESS_TERMINATED_BY_API, never as a crash; the next Refresh or LoadURL starts
  // a new web process. Registered native functions stay. Nothing happens without a browser or a web process.
  void ReleaseWebProcess() override;

  // Developer tools in a window of their own. AttachDevTools always answers true (before the browser exists, the
  // tools open once it does); `view` is not used by the windowed control.
  bool AttachDevTools(ui::Control* view = nullptr) override = 0;
  void DetachDevTools() override = 0;
  bool IsAttachedDevTools() const override { return devtools_attached_; }
  virtual void RecreateBrowser() = 0;

  // The browser's widget (null without a browser), the browser itself, the last main-frame address.
  GtkWidget* GetBrowserWindow() const;
  Browser* GetBrowser() const;
  const std::string& GetURL() const { return current_url_; }
  BrowserHandler* browser_handler() const { return browser_handler_.get(); }

  // The page bridge: native functions page script can call by name in this control's browser. False without a
  // browser or when the name is taken (unless `replace`).
  bool RegisterCppFunc(const std::string& name, NativeFunction function, bool replace = false) override;
  void UnRegisterCppFunc(const std::string& name);
  // Calls a function page script registered (kMainFrameId: the main frame's).
  bool CallJSFunction(const std::string& name, const std::string& params_json, NativeResultCallback callback,
                      std::int64_t frame_id = kMainFrameId);
  const std::shared_ptr<CefJSBridge>& js_bridge() const { return js_bridge_; }

  // Faults. The address a page is loaded from again after its web process ended unexpectedly (the window's own
  // address: the login page with the player's identity, the game address); without one, the last main-frame
  // address. A failed load shows the client's error page, which tries again by itself (RetryNow does it at once).
  void SetHomeAddress(const std::string& url) override { home_address_ = url; }
  void KeepAddressOffDisk(const std::string& url) override;
  void SetPointerLockAllowed(bool allowed) override { pointer_lock_allowed_ = allowed; }
  // Applied to the browser when it is created, and at once to a browser that exists.
  void SetZoomPercent(int percent) override;
  // Both run a script in a world of the client's own, where the page's script cannot redefine what it calls.
  void ReleasePointerLockOrFullscreen() override;
  void ExitPageFullscreen() override;
  std::optional<PageErrorKind> page_error() const { return page_error_; }
  void RetryNow();
  // How long a load may take before the page area gives up on it: the error page when no document arrived, the page
  // as it is when one did (PageRecovery::kLoadTimeout; tests shorten it). Applies to loads that start later.
  void SetLoadTimeout(std::chrono::milliseconds timeout) { load_timeout_ = timeout; }

  // Events: one callable each; attaching replaces the previous one.
  void AttachBeforeContextMenu(OnBeforeContextMenuEvent cb) { cb_before_context_menu_ = std::move(cb); }  // sync
  void AttachContextMenuCommand(OnContextMenuCommandEvent cb) { cb_context_menu_command_ = std::move(cb); }  // sync
  void AttachTitleChange(OnTitleChangeEvent cb) { cb_title_change_ = std::move(cb); }
  void AttachUrlChange(OnUrlChangeEvent cb) { cb_url_change_ = std::move(cb); }
  void AttachMainUrlChange(OnMainUrlChangeEvent cb) { cb_main_url_change_ = std::move(cb); }
  void AttachLinkClick(OnLinkClickEvent cb) override { cb_link_click_ = std::move(cb); }  // sync
  void AttachLoadingStateChange(OnLoadingStateChangeEvent cb) { cb_loading_state_change_ = std::move(cb); }
  void AttachLoadStart(OnLoadStartEvent cb) { cb_load_start_ = std::move(cb); }
  void AttachLoadEnd(OnLoadEndEvent cb) override { cb_load_end_ = std::move(cb); }
  void AttachPageReady(OnPageReadyEvent cb) override { cb_page_ready_ = std::move(cb); }
  void AttachSubFrameLoadEnd(OnSubFrameLoadEndEvent cb) override { cb_sub_frame_load_end_ = std::move(cb); }
  void AttachLoadError(OnLoadErrorEvent cb) { cb_load_error_ = std::move(cb); }
  void AttachAfterCreated(OnAfterCreatedEvent cb) { cb_after_created_ = std::move(cb); }
  void AttachBeforeClose(OnBeforeCloseEvent cb) { cb_before_close_ = std::move(cb); }
  void AttachBeforeNavigate(OnBeforeNavigateEvent cb) override { cb_before_navigate_ = std::move(cb); }  // sync
  void AttachBeforeDownload(OnBeforeDownloadEvent cb) { cb_before_download_ = std::move(cb); }  // sync
  void AttachDownloadUpdated(OnDownloadUpdatedEvent cb) { cb_download_updated_ = std::move(cb); }  // sync
  void AttachFileDialog(OnFileDialogEvent cb) { cb_file_dialog_ = std::move(cb); }  // sync
  void AttachDevToolsVisibilityChange(OnDevToolsVisibilityChangeEvent cb) { cb_devtools_visibility_ = std::move(cb); }
  // The page asks for full screen or leaves it; the window's state changes right after. Answering true to a
  // request keeps the window as it is (the page's full screen then fills the browser only).
  void AttachFullscreenChange(OnFullscreenChangeEvent cb) override { cb_fullscreen_change_ = std::move(cb); }  // sync
  void AttachZoomWheel(OnZoomWheelEvent cb) override { cb_zoom_wheel_ = std::move(cb); }                       // sync

 protected:
  // BrowserHandler::HandlerDelegate
  void OnBeforeContextMenu(Browser* browser, const ContextMenuParams& params, WebKitContextMenu* model) override;
  bool OnContextMenuCommand(Browser* browser, const ContextMenuParams& params, int command_id,
                            int event_flags) override;
  void OnAddressChange(Browser* browser, const FrameInfo& frame, const std::string& url) override;
  void OnTitleChange(Browser* browser, const std::string& title) override;
  void OnLoadingStateChange(Browser* browser, bool is_loading, bool can_go_back, bool can_go_forward) override;
  void OnLoadStart(Browser* browser, const FrameInfo& frame) override;
  void OnLoadEnd(Browser* browser, const FrameInfo& frame, int http_status_code) override;
  void OnLoadError(Browser* browser, const FrameInfo& frame, int error_code, const std::string& error_text,
                   const std::string& failed_url) override;
  bool OnBeforePopup(Browser* browser, const NavigationRequest& popup) override;
  bool OnAfterCreated(Browser* browser) override;
  void OnBeforeClose(Browser* browser) override;
  bool OnBeforeBrowse(Browser* browser, const FrameInfo& frame, const NavigationRequest& request) override;
  void OnBeforeDownload(Browser* browser, const DownloadItem& item, const std::string& suggested_name,
                        std::shared_ptr<BeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(Browser* browser, const DownloadItem& item,
                         std::shared_ptr<DownloadItemCallback> callback) override;
  bool OnFileDialog(Browser* browser, const FileDialogParams& params,
                    std::shared_ptr<FileDialogCallback> callback) override;
  bool RelayUserMessage(Browser* browser, WebKitUserMessage* message) override;
  void OnLoadCommitted(Browser* browser) override;
  void OnMainFrameLoadFailed(Browser* browser, PageErrorKind kind, const std::string& failed_url) override;
  void OnWebProcessEnded(Browser* browser) override;
  bool OnFullscreenChange(Browser* browser, bool fullscreen) override;
  bool AllowsPointerLock(Browser*) override { return pointer_lock_allowed_; }
  bool OnZoomWheel(Browser* browser, int direction) override;

  void FireDevToolsVisibility(bool visible);

  std::shared_ptr<BrowserHandler> browser_handler_;
  std::shared_ptr<CefJSBridge> js_bridge_;
  std::string current_url_;
  std::string off_disk_address_;
  bool devtools_attached_ = false;

 private:
  void ShowErrorPage(PageErrorKind kind, const std::string& retry_url);
  // Keeps page_error_, and lets the inspect dump show a change.
  void SetPageError(std::optional<PageErrorKind> kind);
  void WatchNetwork();
  // Waits (in a script world of the client's) until the committed document has been parsed.
  void WaitForDocument(Browser* browser);
  void FirePageReady();
  void FollowBridgeRedirects(Browser* browser);
  static void OnBridgeLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void RunClientScript(const char* script);
  // After the page's web process ended: the page again, or the crash page when it keeps ending.
  void ShowPageAfterCrash(Browser* browser);

  PageRecovery recovery_;
  std::string home_address_;
  std::optional<PageErrorKind> page_error_;  // the page area shows (or is loading) the error page of this kind
  bool error_page_loading_ = false;
  std::string retry_url_;
  std::string loading_url_;
  unsigned load_generation_ = 0;   // names the load a time-out belongs to
  std::chrono::milliseconds load_timeout_ = PageRecovery::kLoadTimeout;
  bool committed_ = false;   // the load under way has its document
  bool page_ready_ = false;  // the page-ready event came for the load under way
  base::GObjectPtr<GCancellable> document_wait_;
  unsigned retry_generation_ = 0;  // names the error page a delayed retry belongs to
  base::SignalConnection network_changed_;
  bool watching_network_ = false;
  int bridge_grant_ = 0;          // the engine's grant of this browser's own bridge hosts; 0 for none
  std::string bridge_load_from_;  // the address the main frame's load is at, through its redirects
  base::SignalConnection bridge_redirects_;
  bool pointer_lock_allowed_ = false;
  bool page_fullscreen_ = false;  // between the page's full-screen request and its end
  bool view_was_fullscreen_ = false;  // the view's page has been full screen (the view is replaced after a crash)
  int zoom_percent_ = 100;

  OnBeforeContextMenuEvent cb_before_context_menu_;
  OnContextMenuCommandEvent cb_context_menu_command_;
  OnTitleChangeEvent cb_title_change_;
  OnUrlChangeEvent cb_url_change_;
  OnMainUrlChangeEvent cb_main_url_change_;
  OnLinkClickEvent cb_link_click_;
  OnLoadingStateChangeEvent cb_loading_state_change_;
  OnLoadStartEvent cb_load_start_;
  OnLoadEndEvent cb_load_end_;
  OnPageReadyEvent cb_page_ready_;
  OnSubFrameLoadEndEvent cb_sub_frame_load_end_;
  OnLoadErrorEvent cb_load_error_;
  OnAfterCreatedEvent cb_after_created_;
  OnBeforeCloseEvent cb_before_close_;
  OnBeforeNavigateEvent cb_before_navigate_;
  OnBeforeDownloadEvent cb_before_download_;
  OnDownloadUpdatedEvent cb_download_updated_;
  OnFileDialogEvent cb_file_dialog_;
  OnDevToolsVisibilityChangeEvent cb_devtools_visibility_;
  OnFullscreenChangeEvent cb_fullscreen_change_;
  OnZoomWheelEvent cb_zoom_wheel_;
};

}  // namespace comp
