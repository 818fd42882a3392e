// The engine client of one browser control: it creates the control's views, receives every signal of them, applies
// the browser policies (pop-ups, navigation, dialogs, authentication, downloads, file chooser, context menu,
// console) and relays events to the control through HandlerDelegate.
//
// WebKitGTK emits its signals on the UI thread. Events whose answer the engine waits for are answered inside the
// signal handler; the others are posted to the UI thread bound weakly to the handler, and reach the delegate the
// handler has when they run: a control that detached itself (SetDelegate(nullptr)) by then gets nothing. The handler is held by shared_ptr: each posted after-created and before-close step keeps it
// alive, as a live browser keeps its client alive, so the live-browser count is always lowered again.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "base/thread_manager.h"
#include "browser/browser_types.h"
#include "browser/page_recovery.h"
#include "skin/markup/geometry.h"

namespace comp {

class DevToolsWindow;

class BrowserHandler : public std::enable_shared_from_this<BrowserHandler> {
 public:
  // The control side. Methods marked (sync) run inside the engine's signal and their answer goes to the engine;
  // the others run in posted tasks. A delegate detaches itself with SetDelegate(nullptr) before it goes.
  class HandlerDelegate {
   public:
    virtual ~HandlerDelegate() = default;
    virtual void RefreshBrowserPosition() = 0;
    virtual void OnBeforeContextMenu(Browser* browser, const ContextMenuParams& params,
                                     WebKitContextMenu* model) = 0;  // sync
    virtual bool OnContextMenuCommand(Browser* browser, const ContextMenuParams& params, int command_id,
                                      int event_flags) = 0;  // sync
    virtual void OnAddressChange(Browser* browser, const FrameInfo& frame, const std::string& url) = 0;
    virtual void OnTitleChange(Browser* browser, const std::string& title) = 0;
    virtual void OnLoadingStateChange(Browser* browser, bool is_loading, bool can_go_back, bool can_go_forward) = 0;
    virtual void OnLoadStart(Browser* browser, const FrameInfo& frame) = 0;
    virtual void OnLoadEnd(Browser* browser, const FrameInfo& frame, int http_status_code) = 0;
    virtual void OnLoadError(Browser* browser, const FrameInfo& frame, int error_code, const std::string& error_text,
                             const std::string& failed_url) = 0;
    // A pop-up request with a non-empty target address (popup.url); true loads it in the main browser, as a
    // navigation started by the document that asked for the pop-up.  (sync)
    virtual bool OnBeforePopup(Browser* browser, const NavigationRequest& popup) = 0;
    virtual bool OnAfterCreated(Browser* browser) = 0;
    virtual void OnBeforeClose(Browser* browser) = 0;
    // True cancels the navigation (of any frame; redirects included).  (sync)
    virtual bool OnBeforeBrowse(Browser* browser, const FrameInfo& frame, const NavigationRequest& request) = 0;
    virtual void OnBeforeDownload(Browser* browser, const DownloadItem& item, const std::string& suggested_name,
                                  std::shared_ptr<BeforeDownloadCallback> callback) = 0;  // sync
    virtual void OnDownloadUpdated(Browser* browser, const DownloadItem& item,
                                   std::shared_ptr<DownloadItemCallback> callback) = 0;  // sync
    // True when the event handled the request (the engine then shows no dialog of its own).  (sync)
    virtual bool OnFileDialog(Browser* browser, const FileDialogParams& params,
                              std::shared_ptr<FileDialogCallback> callback) = 0;
    // A message of the page bridge; true when the bridge took it.  (sync)
    virtual bool RelayUserMessage(Browser* browser, WebKitUserMessage* message) = 0;
    // The main frame's new document arrived (the server answered).
    virtual void OnLoadCommitted(Browser*) {}
    // A main-frame load failed in a way the player should see; the engine showed nothing of its own.
    virtual void OnMainFrameLoadFailed(Browser*, PageErrorKind, const std::string& /*failed_url*/) {}
    // The browser's web process ended, and not because the client asked for it.
    virtual void OnWebProcessEnded(Browser*) {}
    // The page asks for the whole screen (true) or gives it back (false); the engine changes the window's state
    // right after. Answering true to a request keeps the window as it is: the page is full screen inside the
    // browser only.  (sync)
    virtual bool OnFullscreenChange(Browser*, bool /*fullscreen*/) { return false; }
    // Whether the page may lock the pointer.  (sync)
    virtual bool AllowsPointerLock(Browser*) { return false; }
    // Ctrl and the wheel over the page (direction > 0: away from the player); true when taken.  (sync)
    virtual bool OnZoomWheel(Browser*, int /*direction*/) { return false; }
  };

  static std::shared_ptr<BrowserHandler> Create();
  ~BrowserHandler();
  BrowserHandler(const BrowserHandler&) = delete;
  BrowserHandler& operator=(const BrowserHandler&) = delete;

  // main_browser: the browser the control shows and navigates (null before the first after-created step).
  Browser* GetBrowser() const { return main_browser_; }
  const std::vector<base::GObjectPtr<Browser>>& browser_list() const { return browser_list_; }

  // The native container of the host window that browsers are placed on (null: none).
  void SetHostWindow(GtkWidget* container);
  GtkWidget* host_window() const { return host_window_; }
  // The zoom every view of this handler gets on top of the engine's own font-DPI zoom (DisplayScale::page_zoom),
  // so that pages keep their designed CSS viewport at every display scale.
  void SetPageZoom(double zoom);
  // The player's own zoom of the page (1 = 100 %), applied on top of the display's: the page lays out in a CSS
  // viewport that much smaller or larger.
  void SetPlayerZoom(double zoom);
  void SetDelegate(HandlerDelegate* delegate) { delegate_ = delegate; }
  HandlerDelegate* delegate() const { return delegate_; }

  // Work queued until the next browser exists; run, in order, by the next after-created step.
  void AddAfterCreatedTask(base::Task task) { after_created_tasks_.push_back(std::move(task)); }
  std::size_t after_created_task_count() const { return after_created_tasks_.size(); }

  // Creates a view on the host window at `rect` and posts its after-created step. False when the engine has not
  // started or a creation is already under way.
  bool CreateBrowser(const ui::Rect& rect);
  bool IsCreatingBrowser() const;
  // Closes one browser at once (forced: no before-unload); its before-close step follows as a posted task.
  void CloseBrowser(Browser* browser);
  // Closes every browser, and drops a view still being created without any event.
  void CloseAllBrowsers();

  // Moves a browser's widget to another container (the host window changed).
  void ReparentBrowser(Browser* browser, GtkWidget* container);

  // Loads of this address (a window's own, which carries the player's token) ask the engine to keep the answer out
  // of its disk cache; empty: none.
  void KeepAddressOffDisk(const std::string& url) { off_disk_address_ = url; }
  // Loads `url` in `browser`; the address kept off the disk goes as a request that says so.
  void Load(Browser* browser, const std::string& url);
  // A main-frame navigation about to start. A GET of the address kept off the disk that Load did not make (the page's
  // own reload, a step in its history, a link to it) would go without saying so: it is answered true, to be
  // cancelled, and the address is loaded anew through Load.
  bool LoadAgainOffDisk(Browser* browser, const NavigationRequest& request);

  // Developer tools of the main browser, in a window of their own.
  bool ShowDevTools();
  void CloseDevTools();
  bool IsDevToolsOpen() const;
  bool IsDevToolsOpenFor(Browser* browser) const;

  // Last "FocusedNodeChanged" value: the page focus is on an editable element.
  bool editable_focus() const { return editable_focus_; }

  // For the before-context-menu event: appends an item whose activation reaches the context-menu-command event
  // with `command_id`.
  static void AppendContextMenuCommand(WebKitContextMenu* model, const std::string& label, int command_id);

 private:
  struct Record;
  BrowserHandler();

  Record* FindRecord(Browser* browser) const;
  void ConnectSignals(Record& record);
  // Gives every view the display's zoom times the player's.
  void ApplyZoom();
  void RunAfterCreated(Browser* browser);
  void RunBeforeClose(Browser* browser);
  void StartClose(Record& record);
  void HandlePopup(Browser* browser, WebKitNavigationAction* action);
  template <typename F>
  void PostToDelegate(F&& f);

  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                               gpointer self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView* view, const char* uri, GTlsCertificate*,
                                            GTlsCertificateFlags, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void OnUriChanged(WebKitWebView* view, GParamSpec*, gpointer self);
  static void OnTitleChanged(WebKitWebView* view, GParamSpec*, gpointer self);
  static void OnIsLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer self);
  static gboolean OnRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self);
  static gboolean OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  static gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer self);
  static gboolean OnTlsErrors(WebKitWebView* view, const char* failing_uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static gboolean OnFullscreen(WebKitWebView* view, gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static gboolean OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer self);
  static void OnMapped(GtkWidget* view, gpointer self);
  static void OnViewDestroyed(GtkWidget* view, gpointer self);
  static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean OnDecideDestination(WebKitDownload* download, const char* suggested_name, gpointer self);
  static void OnDownloadProgress(WebKitDownload* download, gpointer self);

  Browser* main_browser_ = nullptr;
  std::vector<base::GObjectPtr<Browser>> browser_list_;
  std::vector<std::unique_ptr<Record>> records_;  // every view of this handler: being created, live or closing
  GtkWidget* host_window_ = nullptr;
  double page_zoom_ = 1.0;
  double player_zoom_ = 1.0;
  HandlerDelegate* delegate_ = nullptr;
  std::vector<base::Task> after_created_tasks_;
  bool editable_focus_ = false;
  std::string off_disk_address_;
  bool own_off_disk_load_ = false;  // Load made the next navigation to that address
  base::SignalConnection download_started_;
  bool download_started_connected_ = false;
};

}  // namespace comp
