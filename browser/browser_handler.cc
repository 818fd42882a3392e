// The handler's signal handling: one named handler per signal of the view, connected from the table in
// ConnectSignals. It stays one file of about 700 lines because every handler works on the same per-view Record and
// posts through the same delegate step; the event value types are in browser_types.cc, the widget's placement in
// widget_placement.cc.
#include "browser/browser_handler.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "base/leak_check.h"
#include "bridge/protocol.h"
#include "browser/cef_manager.h"
#include "browser/devtools_window.h"
#include "browser/widget_placement.h"

namespace comp {

namespace {

constexpr char kCommandIdKey[] = "qv-context-command-id";

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// An address the engine hands over, or nullopt when it is longer than any address the client takes: measured
// without reading past the limit, and never copied.
std::optional<std::string> BoundedAddress(const char* address) {
  if (!address) return std::string();
  const std::size_t length = strnlen(address, kMaxAddressLength + 1);
  if (length > kMaxAddressLength) return std::nullopt;
  return std::string(address, length);
}

// The referrer of a request: the address of the document that started it, or empty.
std::string InitiatorOf(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return BoundedAddress(referrer).value_or(std::string());
}

// What the engine tells of a navigation or a pop-up; nullopt when its address is too long to take.
std::optional<NavigationRequest> ReadNavigationAction(WebKitNavigationAction* action) {
  WebKitURIRequest* uri_request = action ? webkit_navigation_action_get_request(action) : nullptr;
  auto url = BoundedAddress(uri_request ? webkit_uri_request_get_uri(uri_request) : nullptr);
  if (!url) return std::nullopt;
  NavigationRequest request;
  request.url = std::move(*url);
  request.method = uri_request ? Str(webkit_uri_request_get_http_method(uri_request)) : std::string();
  request.user_gesture = action && webkit_navigation_action_is_user_gesture(action);
  request.initiator = InitiatorOf(uri_request);
  return request;
}

ContextMenuParams MakeContextMenuParams(WebKitHitTestResult* hit) {
  ContextMenuParams params;
  if (!hit) return params;
  params.type_flags = webkit_hit_test_result_get_context(hit);
  params.link_url = Str(webkit_hit_test_result_get_link_uri(hit));
  params.image_url = Str(webkit_hit_test_result_get_image_uri(hit));
  params.media_url = Str(webkit_hit_test_result_get_media_uri(hit));
  return params;
}

// One context-menu command item's activation: its handler may be gone by then.
struct CommandBinding {
  std::weak_ptr<BrowserHandler> handler;
  base::GObjectPtr<WebKitWebView> view;
  ContextMenuParams params;
  int command_id;
};

// One download's signals share this state; the handler may go before the download ends.
struct DownloadState {
  std::weak_ptr<BrowserHandler> handler;
  DownloadItem item;
};

void RemoveStockItem(WebKitContextMenu* menu, WebKitContextMenuAction action) {
  std::vector<WebKitContextMenuItem*> found;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_get_stock_action(item) == action) found.push_back(item);
  }
  for (WebKitContextMenuItem* item : found) webkit_context_menu_remove(menu, item);
}

template <typename T>
void DeleteBoxed(gpointer data, GClosure*) {
  delete static_cast<T*>(data);
}

}  // namespace

struct BrowserHandler::Record {
  base::GObjectPtr<WebKitWebView> view;
  std::vector<base::SignalConnection> signals;
  bool created = false;  // the after-created step ran
  bool closing = false;
  bool was_main = false;
  bool failed_before_commit = false;
  bool tls_retried = false;  // the trust was given again once for the load under way
  bool was_fullscreen = false;  // the page has been full screen at some time
  std::unique_ptr<DevToolsWindow> devtools;
};

std::shared_ptr<BrowserHandler> BrowserHandler::Create() {
  return std::shared_ptr<BrowserHandler>(new BrowserHandler());
}

BrowserHandler::BrowserHandler() = default;

BrowserHandler::~BrowserHandler() {
  delegate_ = nullptr;
  // Only reached once no step is pending; whatever is left is closed without events.
  for (auto& record : records_) {
    record->devtools.reset();
    record->signals.clear();
  }
}

void BrowserHandler::SetHostWindow(GtkWidget* container) { host_window_ = container; }

BrowserHandler::Record* BrowserHandler::FindRecord(Browser* browser) const {
  for (const auto& record : records_) {
    if (record->view.get() == browser) return record.get();
  }
  return nullptr;
}

bool BrowserHandler::IsCreatingBrowser() const {
  return std::any_of(records_.begin(), records_.end(), [](const auto& r) { return !r->created && !r->closing; });
}

template <typename F>
void BrowserHandler::PostToDelegate(F&& f) {
  if (!delegate_) return;
  base::ThreadManager::PostTask(base::kUiThreadId, [weak = weak_from_this(), f = std::forward<F>(f)]() {
    auto handler = weak.lock();
    if (handler && handler->delegate_) f(handler->delegate_);
  });
}

void BrowserHandler::SetPageZoom(double zoom) {
  if (zoom == page_zoom_ || !(zoom > 0)) return;
  page_zoom_ = zoom;
  ApplyZoom();
}

void BrowserHandler::SetPlayerZoom(double zoom) {
  if (zoom == player_zoom_ || !(zoom > 0)) return;
  player_zoom_ = zoom;
  ApplyZoom();
}

void BrowserHandler::ApplyZoom() {
  for (const auto& record : records_) {
    if (record->view && !record->closing) webkit_web_view_set_zoom_level(record->view.get(), page_zoom_ * player_zoom_);
  }
}

bool BrowserHandler::CreateBrowser(const ui::Rect& rect) {
  if (IsCreatingBrowser()) return false;
  WebKitWebContext* context = CefManager::Instance().GetWebContext();
  if (!context) return false;
  if (!download_started_connected_) {
    download_started_ = base::SignalConnection(
        context, g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this));
    download_started_connected_ = true;
  }

  auto settings = base::GObjectPtr<WebKitSettings>::Adopt(webkit_settings_new());
  CefManager::Instance().ApplyBrowserSettings(settings.get());
  // Policies of this handler: every pop-up request reaches it, the page console is not printed. Developer extras
  // (the inspector and its "Inspect Element" menu entry) stay off until the developer tools are opened.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);

  auto record = std::make_unique<Record>();
  GObject* created = nullptr;
  {
    // A view keeps a few blocks of its construction after it is freed (a bare view as well).
    base::EngineOwnedAllocations engine_owned;
    created = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings.get(), nullptr));
  }
  record->view = base::GObjectPtr<WebKitWebView>::Retain(WEBKIT_WEB_VIEW(created));
  webkit_web_view_set_zoom_level(record->view.get(), page_zoom_ * player_zoom_);
  ConnectSignals(*record);
  GtkWidget* widget = GTK_WIDGET(record->view.get());
  if (host_window_) PlaceWidget(host_window_, widget, rect);
  gtk_widget_show(widget);
  base::GObjectPtr<WebKitWebView> view = record->view;
  records_.push_back(std::move(record));

  // Creation completes in a step of its own, as the engine's browser creation is asynchronous by design: work
  // asked for before it (LoadURL, the developer tools) waits in after_created_tasks.
  base::ThreadManager::PostTask(base::kUiThreadId,
                                [self = shared_from_this(), view]() { self->RunAfterCreated(view.get()); });
  return true;
}

void BrowserHandler::ConnectSignals(Record& record) {
  // Not connected on purpose: "close" (a page's window.close() does not close the control's browser), key events
  // (none is handled). Handlers of one signal run in the order listed.
  static const struct {
    const char* signal;
    GCallback handler;
  } kViewSignals[] = {
      {"create", G_CALLBACK(OnCreate)},
      {"decide-policy", G_CALLBACK(OnDecidePolicy)},
      {"load-changed", G_CALLBACK(OnLoadChanged)},
      {"load-failed", G_CALLBACK(OnLoadFailed)},
      {"notify::uri", G_CALLBACK(OnUriChanged)},
      {"notify::title", G_CALLBACK(OnTitleChanged)},
      {"notify::is-loading", G_CALLBACK(OnIsLoadingChanged)},
      {"script-dialog", G_CALLBACK(OnScriptDialog)},
      {"context-menu", G_CALLBACK(OnContextMenu)},
      {"run-file-chooser", G_CALLBACK(OnRunFileChooser)},
      {"user-message-received", G_CALLBACK(OnUserMessage)},
      {"authenticate", G_CALLBACK(OnAuthenticate)},
      // A certificate trusted before gets one more try; any other fails with the client's page.
      {"load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors)},
      {"load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors)},
      {"enter-fullscreen", G_CALLBACK(OnFullscreen)},
      {"leave-fullscreen", G_CALLBACK(OnFullscreen)},
      {"permission-request", G_CALLBACK(OnPermissionRequest)},
      {"scroll-event", G_CALLBACK(OnScroll)},
      {"map", G_CALLBACK(OnMapped)},
      {"destroy", G_CALLBACK(OnViewDestroyed)},
      {"web-process-terminated", G_CALLBACK(OnWebProcessTerminated)},
  };
  WebKitWebView* view = record.view.get();
  for (const auto& [signal, handler] : kViewSignals) {
    record.signals.emplace_back(view, g_signal_connect(view, signal, handler, this));
  }
}

void BrowserHandler::RunAfterCreated(Browser* browser) {
  Record* record = FindRecord(browser);
  if (!record || record->created || record->closing) return;
  record->created = true;
  browser_list_.push_back(record->view);
  if (main_browser_) gtk_widget_hide(GTK_WIDGET(main_browser_));
  main_browser_ = browser;
  CefManager::Instance().IncrementBrowserCount();
  if (delegate_) {
    delegate_->OnAfterCreated(browser);
    if (delegate_) delegate_->RefreshBrowserPosition();
  }
  std::vector<base::Task> tasks = std::exchange(after_created_tasks_, {});
  for (base::Task& task : tasks) {
    if (task) task();
  }
}

void BrowserHandler::StartClose(Record& record) {
  if (record.closing) return;
  record.closing = true;
  record.devtools.reset();
  record.signals.clear();
  WebKitWebView* view = record.view.get();
  auto it = std::find_if(browser_list_.begin(), browser_list_.end(), [&](const auto& b) { return b.get() == view; });
  if (it != browser_list_.end()) browser_list_.erase(it);
  if (main_browser_ == view) {
    main_browser_ = nullptr;
    record.was_main = true;
  }
  GtkWidget* widget = GTK_WIDGET(view);
  // A view whose page has been full screen, even long before, takes the UI process down with it when it is
  // destroyed while its web process still runs (WebKitGTK 2.50: a use after free on one of the engine's own
  // timers). Ending the web process first leaves the engine nothing to do for the page; the page is going anyway.
  if (record.was_fullscreen) webkit_web_view_terminate_web_process(view);
  // Taken off the host window first, so that the host window's own destruction cannot reach it.
  if (GtkWidget* parent = gtk_widget_get_parent(widget); parent && !gtk_widget_in_destruction(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
  // Disposing the view closes its page without before-unload handlers: a forced close.
  if (!gtk_widget_in_destruction(widget)) gtk_widget_destroy(widget);

  if (!record.created) {
    // Still being created: it never became a browser of this handler; it goes without any event.
    auto self = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == &record; });
    base::GObjectPtr<WebKitWebView> keep = record.view;
    records_.erase(self);
    return;
  }
  base::ThreadManager::PostTask(base::kUiThreadId, [self = shared_from_this(), keep = record.view]() {
    self->RunBeforeClose(keep.get());
  });
}

void BrowserHandler::CloseBrowser(Browser* browser) {
  if (Record* record = FindRecord(browser)) StartClose(*record);
}

void BrowserHandler::CloseAllBrowsers() {
  std::vector<Record*> open;
  for (const auto& record : records_) {
    if (!record->closing) open.push_back(record.get());
  }
  for (Record* record : open) StartClose(*record);
}

void BrowserHandler::RunBeforeClose(Browser* browser) {
  CefManager::Instance().DecrementBrowserCount();
  auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r->view.get() == browser; });
  if (it == records_.end()) return;
  std::unique_ptr<Record> record = std::move(*it);
  records_.erase(it);
  if (record->was_main && !main_browser_ && !browser_list_.empty()) {
    main_browser_ = browser_list_.back().get();
    gtk_widget_show(GTK_WIDGET(main_browser_));
    webkit_web_view_reload(main_browser_);
  }
  if (delegate_) delegate_->OnBeforeClose(browser);
}

void BrowserHandler::ReparentBrowser(Browser* browser, GtkWidget* container) {
  Record* record = FindRecord(browser);
  if (!record || record->closing || !container) return;
  GtkWidget* widget = GTK_WIDGET(browser);
  if (gtk_widget_get_parent(widget) == container) return;
  int width = 0;
  int height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  PlaceWidget(container, widget, ui::Rect{0, 0, std::max(0, width), std::max(0, height)});
}

bool BrowserHandler::ShowDevTools() {
  Record* record = main_browser_ ? FindRecord(main_browser_) : nullptr;
  if (!record) return false;
  if (!record->devtools) record->devtools = std::make_unique<DevToolsWindow>(main_browser_);
  record->devtools->Show();
  return true;
}

void BrowserHandler::CloseDevTools() {
  Record* record = main_browser_ ? FindRecord(main_browser_) : nullptr;
  if (record && record->devtools) record->devtools->Close();
}

bool BrowserHandler::IsDevToolsOpen() const { return main_browser_ && IsDevToolsOpenFor(main_browser_); }

bool BrowserHandler::IsDevToolsOpenFor(Browser* browser) const {
  Record* record = FindRecord(browser);
  return record && record->devtools && record->devtools->IsOpen();
}

void BrowserHandler::Load(Browser* browser, const std::string& url) {
  if (off_disk_address_.empty() || url != off_disk_address_) {
    webkit_web_view_load_uri(browser, url.c_str());
    return;
  }
  // The engine stores no answer to a request that asks for no storage (the disk cache's entries would hold the
  // address). The server sees one header more and the same address. A reload would replace the header with its own.
  auto request = base::GObjectPtr<WebKitURIRequest>::Adopt(webkit_uri_request_new(url.c_str()));
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get())) {
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
  }
  own_off_disk_load_ = true;
  webkit_web_view_load_request(browser, request.get());
}

bool BrowserHandler::LoadAgainOffDisk(Browser* browser, const NavigationRequest& request) {
  if (off_disk_address_.empty() || request.url != off_disk_address_ || request.method != "GET") return false;
  if (std::exchange(own_off_disk_load_, false)) return false;
  base::ThreadManager::PostTask(base::kUiThreadId,
                                [weak = weak_from_this(), keep = base::GObjectPtr<WebKitWebView>::Retain(browser)]() {
                                  auto alive = weak.lock();
                                  Record* record = alive ? alive->FindRecord(keep.get()) : nullptr;
                                  if (record && !record->closing) alive->Load(keep.get(), alive->off_disk_address_);
                                });
  return true;
}

void BrowserHandler::HandlePopup(Browser* browser, WebKitNavigationAction* action) {
  std::optional<NavigationRequest> popup = ReadNavigationAction(action);
  if (!main_browser_ || !popup || popup->url.empty()) return;
  bool open = delegate_ ? delegate_->OnBeforePopup(browser, *popup) : true;
  // The answer may have closed the browser; load only into one that is still there.
  if (!open || !main_browser_) return;
  // Loaded as the asking document's own navigation: its referrer goes with it, so the page's navigation rules see
  // who started it.
  auto request = base::GObjectPtr<WebKitURIRequest>::Adopt(webkit_uri_request_new(popup->url.c_str()));
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get());
      headers && !popup->initiator.empty()) {
    soup_message_headers_replace(headers, "Referer", popup->initiator.c_str());
  }
  webkit_web_view_load_request(main_browser_, request.get());
}

void BrowserHandler::AppendContextMenuCommand(WebKitContextMenu* model, const std::string& label, int command_id) {
  if (!model) return;
  base::GCharPtr action_name(g_strdup_printf("qv-context-command-%d", command_id));
  auto action = base::GObjectPtr<GSimpleAction>::Adopt(g_simple_action_new(action_name.get(), nullptr));
  g_object_set_data(G_OBJECT(action.get()), kCommandIdKey, GINT_TO_POINTER(command_id));
  webkit_context_menu_append(
      model, webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label.c_str(), nullptr));
}

// ---------------------------------------------------------------------------------------------------------------
// Engine signals

GtkWidget* BrowserHandler::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  auto guard = static_cast<BrowserHandler*>(self)->weak_from_this().lock();
  static_cast<BrowserHandler*>(self)->HandlePopup(view, action);
  return nullptr;  // never a new window
}

gboolean BrowserHandler::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the engine shows or downloads
  // A synchronous answer may destroy the control, and with it the last other reference to this handler.
  auto guard = handler->weak_from_this().lock();
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A target=_blank link: the pop-up rule decides; the engine never opens the window.
    webkit_policy_decision_ignore(decision);
    handler->HandlePopup(view, action);
    return TRUE;
  }

  std::optional<NavigationRequest> request = ReadNavigationAction(action);
  // An address beyond the limit goes nowhere, whoever asks for it.
  bool cancel = !request;
  if (request && handler->delegate_) {
    FrameInfo frame;
    frame.name = action ? Str(webkit_navigation_action_get_frame_name(action)) : std::string();
    frame.is_main = frame.name.empty();
    cancel = handler->delegate_->OnBeforeBrowse(view, frame, *request);
  }
  if (cancel) webkit_policy_decision_ignore(decision);
  else webkit_policy_decision_use(decision);
  return TRUE;
}

void BrowserHandler::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  Record* record = handler->FindRecord(view);
  if (!record) return;
  auto keep = record->view;
  if (event == WEBKIT_LOAD_COMMITTED) record->tls_retried = false;
  if (event == WEBKIT_LOAD_STARTED) {
    record->failed_before_commit = false;
    handler->PostToDelegate([keep](HandlerDelegate* d) { d->OnLoadStart(keep.get(), FrameInfo{}); });
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    handler->PostToDelegate([keep](HandlerDelegate* d) { d->OnLoadCommitted(keep.get()); });
  } else if (event == WEBKIT_LOAD_FINISHED) {
    if (record->failed_before_commit) return;  // no page was committed: the load-error event told it
    int status = 0;
    if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
      if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
        status = static_cast<int>(webkit_uri_response_get_status_code(response));
      }
    }
    handler->PostToDelegate([keep, status](HandlerDelegate* d) { d->OnLoadEnd(keep.get(), FrameInfo{}, status); });
  }
}

gboolean BrowserHandler::OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                      gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  Record* record = handler->FindRecord(view);
  if (!record) return FALSE;
  if (event != WEBKIT_LOAD_COMMITTED) record->failed_before_commit = true;
  int code = error ? error->code : 0;
  std::string text = error && error->message ? error->message : "";
  std::string failed_url = BoundedAddress(uri).value_or(std::string());
  auto keep = record->view;
  handler->PostToDelegate([keep, code, text, failed_url](HandlerDelegate* d) {
    d->OnLoadError(keep.get(), FrameInfo{}, code, text, failed_url);
  });
  // A failure the player should see gets the client's own page (shown by the control), never the engine's bare
  // text. A failure inside a page already shown leaves that page as it is.
  const std::optional<PageErrorKind> kind =
      error ? ClassifyLoadError(g_quark_to_string(error->domain), error->code) : std::nullopt;
  if (!kind || event == WEBKIT_LOAD_COMMITTED || !handler->delegate_) return FALSE;
  handler->PostToDelegate([keep, kind, failed_url](HandlerDelegate* d) {
    d->OnMainFrameLoadFailed(keep.get(), *kind, failed_url);
  });
  return TRUE;
}

gboolean BrowserHandler::OnLoadFailedWithTlsErrors(WebKitWebView* view, const char* uri, GTlsCertificate*,
                                                   GTlsCertificateFlags, gpointer self) {
  // An untrusted certificate is never accepted here: the load ends, and the page says why.
  auto* handler = static_cast<BrowserHandler*>(self);
  Record* record = handler->FindRecord(view);
  if (!record || !handler->delegate_) return FALSE;
  record->failed_before_commit = true;
  auto keep = record->view;
  std::string failed_url = BoundedAddress(uri).value_or(std::string());
  handler->PostToDelegate([keep, failed_url](HandlerDelegate* d) {
    d->OnMainFrameLoadFailed(keep.get(), PageErrorKind::kCertificate, failed_url);
  });
  return TRUE;
}

void BrowserHandler::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
  // An end the client asked for (to free a hidden view's memory) is no fault: whoever asked reloads the page.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* handler = static_cast<BrowserHandler*>(self);
  Record* record = handler->FindRecord(view);
  if (!record) return;
  auto keep = record->view;
  handler->PostToDelegate([keep](HandlerDelegate* d) { d->OnWebProcessEnded(keep.get()); });
}

void BrowserHandler::OnUriChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto keep = base::GObjectPtr<WebKitWebView>::Retain(view);
  std::string url = BoundedAddress(webkit_web_view_get_uri(view)).value_or(std::string());
  handler->PostToDelegate([keep, url](HandlerDelegate* d) { d->OnAddressChange(keep.get(), FrameInfo{}, url); });
}

void BrowserHandler::OnTitleChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto keep = base::GObjectPtr<WebKitWebView>::Retain(view);
  std::string title = Str(webkit_web_view_get_title(view));
  handler->PostToDelegate([keep, title](HandlerDelegate* d) { d->OnTitleChange(keep.get(), title); });
}

void BrowserHandler::OnIsLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto keep = base::GObjectPtr<WebKitWebView>::Retain(view);
  bool loading = webkit_web_view_is_loading(view);
  bool back = webkit_web_view_can_go_back(view);
  bool forward = webkit_web_view_can_go_forward(view);
  handler->PostToDelegate([keep, loading, back, forward](HandlerDelegate* d) {
    d->OnLoadingStateChange(keep.get(), loading, back, forward);
  });
}

gboolean BrowserHandler::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  // Alert, confirm and prompt are suppressed without any window (confirm answers false, prompt null); the
  // before-unload question keeps the engine's own dialog.
  return webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
}

gboolean BrowserHandler::OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                       WebKitHitTestResult* hit, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto guard = handler->weak_from_this().lock();
  ContextMenuParams params = MakeContextMenuParams(hit);
  // The way into the inspector is the developer tools: their menu entry is there only while they are open.
  if (!handler->IsDevToolsOpenFor(view)) RemoveStockItem(menu, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT);
  if (!handler->delegate_) {
    // A browser with no control behind it shows no menu on pages and frames.
    if (params.IsPageOrFrame()) webkit_context_menu_remove_all(menu);
    return webkit_context_menu_get_n_items(menu) == 0;
  }
  handler->delegate_->OnBeforeContextMenu(view, params, menu);
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    GAction* action = webkit_context_menu_item_get_gaction(WEBKIT_CONTEXT_MENU_ITEM(l->data));
    if (!action || !g_object_get_data(G_OBJECT(action), kCommandIdKey)) continue;
    auto* binding = new CommandBinding{handler->weak_from_this(), base::GObjectPtr<WebKitWebView>::Retain(view), params,
                                       GPOINTER_TO_INT(g_object_get_data(G_OBJECT(action), kCommandIdKey))};
    g_signal_connect_data(
        action, "activate",
        G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
          auto* b = static_cast<CommandBinding*>(data);
          auto h = b->handler.lock();
          if (h && h->delegate_) h->delegate_->OnContextMenuCommand(b->view.get(), b->params, b->command_id, 0);
        }),
        binding, &DeleteBoxed<CommandBinding>, GConnectFlags(0));
  }
  return webkit_context_menu_get_n_items(menu) == 0;
}

gboolean BrowserHandler::OnRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  if (!handler->delegate_) return FALSE;
  auto guard = handler->weak_from_this().lock();
  FileDialogParams params;
  params.mode = webkit_file_chooser_request_get_select_multiple(request) ? FileDialogMode::kOpenMultiple
                                                                         : FileDialogMode::kOpen;
  if (const gchar* const* types = webkit_file_chooser_request_get_mime_types(request)) {
    for (; *types; ++types) params.accept_filters.emplace_back(*types);
  }
  if (const gchar* const* selected = webkit_file_chooser_request_get_selected_files(request); selected && *selected) {
    params.default_path = *selected;
  }
  auto callback = std::make_shared<FileDialogCallback>(request);
  if (handler->delegate_->OnFileDialog(view, params, callback)) return TRUE;
  // Not handled: the engine shows its own chooser, and a kept callback can no longer answer.
  callback->answered_ = true;
  return FALSE;
}

gboolean BrowserHandler::OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto guard = handler->weak_from_this().lock();
  const char* name = webkit_user_message_get_name(message);
  if (name && std::strcmp(name, bridge_protocol::kFocusedNodeChanged) == 0) {
    GVariant* params = webkit_user_message_get_parameters(message);
    if (!bridge_protocol::HasType(params, bridge_protocol::kFocusedNodeChangedType)) return FALSE;
    gboolean editable = FALSE;
    g_variant_get(params, "(b)", &editable);
    handler->editable_focus_ = editable;
  }
  return handler->delegate_ ? handler->delegate_->RelayUserMessage(view, message) : FALSE;
}

gboolean BrowserHandler::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  // No credentials are ever asked for or given, and the engine's own credentials dialog never shows: the request
  // is cancelled, which ends its load with a load error.
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean BrowserHandler::OnTlsErrors(WebKitWebView* view, const char* failing_uri, GTlsCertificate* certificate,
                                     GTlsCertificateFlags, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  Record* record = handler->FindRecord(view);
  if (!record || record->closing || record->tls_retried || !failing_uri) return FALSE;
  // A restarted network process has forgotten the certificate trusted for the configured hosts: give it again
  // and load once more. Anything else fails as it would.
  if (!CefManager::Instance().RenewTrustAfterTlsFailure(failing_uri, certificate)) return FALSE;
  record->tls_retried = true;
  record->failed_before_commit = true;  // no load end for the failed attempt
  std::string uri = failing_uri;
  base::ThreadManager::PostTask(base::kUiThreadId,
                                [weak = handler->weak_from_this(), keep = record->view, uri]() {
                                  auto alive = weak.lock();
                                  Record* r = alive ? alive->FindRecord(keep.get()) : nullptr;
                                  if (r && !r->closing) alive->Load(keep.get(), uri);
                                });
  return TRUE;
}

gboolean BrowserHandler::OnFullscreen(WebKitWebView* view, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  auto guard = handler->weak_from_this().lock();
  GSignalInvocationHint* hint = g_signal_get_invocation_hint(view);
  const bool entering = hint && std::strcmp(g_signal_name(hint->signal_id), "enter-fullscreen") == 0;
  if (Record* record = handler->FindRecord(view); record && entering) record->was_fullscreen = true;
  const bool refused = handler->delegate_ && handler->delegate_->OnFullscreenChange(view, entering);
  // TRUE keeps the engine from making the window full screen; otherwise it changes the window's state as usual.
  return entering && refused;
}

gboolean BrowserHandler::OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  // Anything but the pointer lock gets the engine's own answer.
  if (!WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return FALSE;
  auto guard = handler->weak_from_this().lock();
  if (handler->delegate_ && handler->delegate_->AllowsPointerLock(view)) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

gboolean BrowserHandler::OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  if (!(event->state & GDK_CONTROL_MASK) || !handler->delegate_) return FALSE;
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP) direction = 1;
  else if (event->direction == GDK_SCROLL_DOWN) direction = -1;
  else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) direction = event->delta_y < 0 ? 1 : -1;
  if (direction == 0) return FALSE;
  auto guard = handler->weak_from_this().lock();
  return handler->delegate_->OnZoomWheel(WEBKIT_WEB_VIEW(view), direction);
}

void BrowserHandler::OnMapped(GtkWidget* view, gpointer) {
  // Geometry set while the window was hidden is not measured again when it shows: measure on every map.
  gtk_widget_queue_resize(view);
}

void BrowserHandler::OnViewDestroyed(GtkWidget* view, gpointer self) {
  // The host window went first and took the view with it.
  auto* handler = static_cast<BrowserHandler*>(self);
  if (Record* record = handler->FindRecord(WEBKIT_WEB_VIEW(view))) handler->StartClose(*record);
}

void BrowserHandler::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* handler = static_cast<BrowserHandler*>(self);
  WebKitWebView* view = webkit_download_get_web_view(download);
  Record* record = view ? handler->FindRecord(view) : nullptr;
  if (!record || record->closing) return;  // another control's download
  auto state = std::make_shared<DownloadState>(DownloadState{handler->weak_from_this(), DownloadItem(download)});
  auto connect = [&](const char* signal, GCallback callback) {
    g_signal_connect_data(download, signal, callback, new std::shared_ptr<DownloadState>(state),
                          &DeleteBoxed<std::shared_ptr<DownloadState>>, GConnectFlags(0));
  };
  connect("decide-destination", G_CALLBACK(OnDecideDestination));
  connect("received-data", G_CALLBACK(+[](WebKitDownload* d, guint64, gpointer data) { OnDownloadProgress(d, data); }));
  connect("finished", G_CALLBACK(OnDownloadProgress));
  connect("failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer data) {
    (*static_cast<std::shared_ptr<DownloadState>*>(data))->item.failed_ = true;
    OnDownloadProgress(d, data);
  }));
}

gboolean BrowserHandler::OnDecideDestination(WebKitDownload* download, const char* suggested_name, gpointer data) {
  auto& state = *static_cast<std::shared_ptr<DownloadState>*>(data);
  auto callback = std::make_shared<BeforeDownloadCallback>(download, Str(suggested_name));
  auto handler = state->handler.lock();
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (handler && handler->delegate_ && view) {
    handler->delegate_->OnBeforeDownload(view, state->item, Str(suggested_name), callback);
  }
  // A callback nobody kept or continued cancels the download when it goes.
  return TRUE;
}

void BrowserHandler::OnDownloadProgress(WebKitDownload* download, gpointer data) {
  auto& state = *static_cast<std::shared_ptr<DownloadState>*>(data);
  if (!state->item.failed_ && g_signal_get_invocation_hint(download) &&
      std::strcmp(g_signal_name(g_signal_get_invocation_hint(download)->signal_id), "finished") == 0) {
    state->item.complete_ = true;
  }
  auto handler = state->handler.lock();
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (handler && handler->delegate_ && view) {
    handler->delegate_->OnDownloadUpdated(view, state->item, std::make_shared<DownloadItemCallback>(download));
  }
}

}  // namespace comp
