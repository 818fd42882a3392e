/*
 * Turns what the browser handler reports about one web view into calls of the attached callables,
 * and the window's navigation calls into WebKitGTK operations on that view. A page load runs from
 * OnLoadStart through OnLoadCommitted and the wait for the parsed document to OnLoadEnd; a
 * failure, a time-out without a document or repeated ends of the web process lead to the error
 * page instead. Delayed work is not withdrawn: it carries the load_generation_ or
 * retry_generation_ it was started under and does nothing once that counter has moved on. The view
 * is looked up anew through GetBrowser, since it may not exist yet or may have been replaced.
 */
#include "browser/cef_control_base.h"

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "base/thread_manager.h"
#include "bridge/protocol.h"
#include "browser/cef_manager.h"
#include "browser/error_page.h"
#include "skin/core/global_manager.h"
#include "skin/core/tree_dump.h"
#include "skin/core/window_host.h"

namespace comp {

namespace {

// Runs a copy: a callable may attach a new one for its own event while it runs.
template <typename F, typename... Args>
auto Fire(const F& callable, Args&&... args) {
  // Callers test the callable first: calling an empty std::function would throw
  // std::bad_function_call.
  F copy = callable;
  return copy(std::forward<Args>(args)...);
}

// The result points into `url`, so it must not outlive that string. Without a '#', find gives npos
// and substr returns the whole address.
std::string_view BeforeFragment(const std::string& url) {
  return std::string_view(url).substr(0, url.find('#'));
}

}  // namespace

// "page#a" and "page" are the same document, while "page?x=1#a" and "page?x=2#a" are two.
bool MainUrlDiffers(const std::string& old_url, const std::string& new_url) {
  return BeforeFragment(old_url) != BeforeFragment(new_url);
}

CefControlBase::CefControlBase() = default;
CefControlBase::~CefControlBase() {
  // The signal handler holds a bare pointer to this control, so it is disconnected before anything
  // else goes; no redirect can then reach the grant closed below.
  bridge_redirects_.Disconnect();
  if (bridge_grant_) CefManager::Instance().CloseBridgeGrant(bridge_grant_);
}

void CefControlBase::AllowBridgeFor(const std::string& address) {
  CefManager& manager = CefManager::Instance();
  // The first address opens the grant and later ones join it, so one number stands for all hosts
  // of this control.
  if (!bridge_grant_) bridge_grant_ = manager.OpenBridgeGrant();
  manager.AddToBridgeGrant(bridge_grant_, address);
  // With a view already there the redirects are followed from now on; otherwise OnAfterCreated
  // starts it. A further address needs no second handler, as the handler works on the grant as a
  // whole.
  if (Browser* browser = GetBrowser(); browser && !bridge_redirects_.connected()) FollowBridgeRedirects(browser);
}

void CefControlBase::FollowBridgeRedirects(Browser* browser) {
  // OnAfterCreated comes here for every new view, with or without a grant. Without one there is no
  // list to extend, and AllowBridgeFor connects later if it is called.
  if (!bridge_grant_) return;
  bridge_redirects_ = base::SignalConnection(
      browser, g_signal_connect(browser, "load-changed", G_CALLBACK(&CefControlBase::OnBridgeLoadChanged), this));
}

void CefControlBase::OnBridgeLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  // Runs in the engine's signal, before the web process hears the answer to the redirected request: the host the
  // server sent the main frame to is on the list before that document's script context exists.
  auto* control = static_cast<CefControlBase*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string now = uri ? uri : "";
  if (event == WEBKIT_LOAD_STARTED) {
    control->bridge_load_from_ = now;
  } else if (event == WEBKIT_LOAD_REDIRECTED) {
    CefManager& manager = CefManager::Instance();
    // Only a host already on the list can pass its place on. With A granted, a load going A to B
    // to C adds B, then C, because the remembered address moves along with each step; a load that
    // starts at an ungranted D and is redirected to E adds nothing. The check must therefore come
    // before the remembered address is overwritten.
    if (manager.BridgeGrantHasHostOf(control->bridge_grant_, control->bridge_load_from_)) {
      manager.AddToBridgeGrant(control->bridge_grant_, now);
    }
    control->bridge_load_from_ = now;
  }
}

// Null in two cases: the control has no handler yet, or the handler has no view at the moment.
Browser* CefControlBase::GetBrowser() const { return browser_handler_ ? browser_handler_->GetBrowser() : nullptr; }

const ui::AttributeTable& CefControlBase::Attributes() {
  // Shown in the inspect dump, and only while there is a browser; no skin sets them.
  using K = CefControlBase;
  static constexpr ui::AttributeEntry kEntries[] = {
      ui::ReportEntry<K>(
          "audio_muted",
          [](const K& k) {
            Browser* browser = k.GetBrowser();
            return browser ? ui::attribute_detail::Text(webkit_web_view_get_is_muted(browser) != FALSE) : std::string();
          },
          ui::AttributeKind::kRaw),
      ui::ReportEntry<K>(
          "page_error",
          [](const K& k) {
            // Once the error page is on screen.
            if (!k.GetBrowser() || !k.page_error_ || k.error_page_loading_) return std::string();
            return ui::JsonString(PageErrorKindName(*k.page_error_));
          },
          ui::AttributeKind::kRaw),
  };
  // An entry added out of name order stops the build here.
  static_assert(ui::IsSortedByName(kEntries));
  static const ui::AttributeTable kTable(kEntries, &ui::Control::Attributes());
  return kTable;
}

GtkWidget* CefControlBase::GetBrowserWindow() const {
  Browser* browser = GetBrowser();
  return browser ? GTK_WIDGET(browser) : nullptr;
}

void CefControlBase::LoadURL(const std::string& url) {
  if (Browser* browser = GetBrowser()) {
    browser_handler_->Load(browser, url);
    return;
  }
  // Without a handler there is no queue to wait in, and the address is dropped.
  if (!browser_handler_) return;
  // The task comes back through LoadURL, which then finds the browser and takes the branch above.
  // The address is captured by value because the caller's string may be gone by then.
  browser_handler_->AddAfterCreatedTask(ToWeakCallback([this, url]() { LoadURL(url); }));
}

void CefControlBase::GoBack() {
  if (Browser* browser = GetBrowser()) webkit_web_view_go_back(browser);
}

void CefControlBase::GoForward() {
  if (Browser* browser = GetBrowser()) webkit_web_view_go_forward(browser);
}

void CefControlBase::Refresh() {
  Browser* browser = GetBrowser();
  if (!browser) return;
  // A reload would go without the request's own headers: the address kept off the disk is loaded anew.
  const char* uri = webkit_web_view_get_uri(browser);
  // The comparison is exact: an address that differs only in its fragment gets the plain reload.
  if (uri && !off_disk_address_.empty() && off_disk_address_ == uri) browser_handler_->Load(browser, uri);
  else webkit_web_view_reload(browser);
}

void CefControlBase::KeepAddressOffDisk(const std::string& url) {
  // Kept here as well as in the handler, because Refresh compares the page's address with it.
  off_disk_address_ = url;
  if (browser_handler_) browser_handler_->KeepAddressOffDisk(url);
}

void CefControlBase::ReleaseWebProcess() {
  if (Browser* browser = GetBrowser()) webkit_web_view_terminate_web_process(browser);
}

void CefControlBase::SetAudioMuted(bool muted) {
  if (Browser* browser = GetBrowser()) webkit_web_view_set_is_muted(browser, muted);
}

bool CefControlBase::RegisterCppFunc(const std::string& name, NativeFunction function, bool replace) {
  Browser* browser = GetBrowser();
  // Functions are registered under the browser's id, so without a view there is nothing to
  // register them for.
  if (!js_bridge_ || !browser) return false;
  js_bridge_->AttachView(browser);
  return js_bridge_->RegisterCppFunc(name, std::move(function), CefJSBridge::BrowserIdOf(browser), replace);
}

void CefControlBase::UnRegisterCppFunc(const std::string& name) {
  Browser* browser = GetBrowser();
  if (js_bridge_ && browser) js_bridge_->UnRegisterCppFunc(name, CefJSBridge::BrowserIdOf(browser));
}

bool CefControlBase::CallJSFunction(const std::string& name, const std::string& params_json,
                                    NativeResultCallback callback, std::int64_t frame_id) {
  Browser* browser = GetBrowser();
  // On this early false the callback has not been handed on and never runs; the caller must deal
  // with the failure itself.
  if (!js_bridge_ || !browser) return false;
  js_bridge_->AttachView(browser);
  return js_bridge_->CallJSFunction(name, params_json, CefJSBridge::BrowserIdOf(browser), frame_id,
                                    std::move(callback));
}

void CefControlBase::FireDevToolsVisibility(bool visible) {
  if (cb_devtools_visibility_) Fire(cb_devtools_visibility_, visible);
}

// --- delegate -------------------------------------------------------------------------------------------------

void CefControlBase::OnBeforeContextMenu(Browser*, const ContextMenuParams& params, WebKitContextMenu* model) {
  if (cb_before_context_menu_) Fire(cb_before_context_menu_, params, model);
}

bool CefControlBase::OnContextMenuCommand(Browser*, const ContextMenuParams& params, int command_id,
                                          int event_flags) {
  return cb_context_menu_command_ ? Fire(cb_context_menu_command_, params, command_id, event_flags) : false;
}

void CefControlBase::OnAddressChange(Browser*, const FrameInfo& frame, const std::string& url) {
  // Fires for any frame, and before current_url_ changes: a callable that asks GetURL here still
  // gets the previous main-frame address.
  if (cb_url_change_) Fire(cb_url_change_, url);
  if (!frame.is_main) return;
  // Stored before the next event, so GetURL already gives the new address inside that callable. A
  // change of the fragment alone is stored too but fires no main-address event.
  std::string old_url = std::exchange(current_url_, url);
  if (cb_main_url_change_ && MainUrlDiffers(old_url, url)) Fire(cb_main_url_change_, old_url, url);
}

void CefControlBase::OnTitleChange(Browser*, const std::string& title) {
  if (cb_title_change_) Fire(cb_title_change_, title);
}

void CefControlBase::OnLoadingStateChange(Browser*, bool is_loading, bool can_go_back, bool can_go_forward) {
  if (cb_loading_state_change_) Fire(cb_loading_state_change_, is_loading, can_go_back, can_go_forward);
}

void CefControlBase::OnLoadStart(Browser* browser, const FrameInfo&) {
  // Both flags describe the load now starting. The wait for the previous document is cancelled so
  // that its answer cannot count for this one.
  committed_ = false;
  page_ready_ = false;
  if (document_wait_) g_cancellable_cancel(document_wait_.get());
  // The error page's own HTML also arrives here as a load. It must not clear the error it shows,
  // nor start a time-out.
  if (!error_page_loading_) {
    // A load of a page: any error page is left. A server that never answers gets the error page in time; a page
    // whose document came but whose load does not end (an image or script that never answers) is shown as it is.
    SetPageError(std::nullopt);
    // Retires the delayed retry of an error page that has been left; otherwise it could load the
    // failed address over the new page.
    ++retry_generation_;
    loading_url_ = browser && webkit_web_view_get_uri(browser) ? webkit_web_view_get_uri(browser) : "";
    const unsigned load = ++load_generation_;
    auto timed_out = ToWeakCallback([this, load]() {
      // If this load is number 5, its end or failure raises the counter to 6, and the timer, still
      // holding 5, does nothing.
      if (load != load_generation_ || page_error_ || !GetBrowser()) return;
      if (committed_) FirePageReady();
      else ShowErrorPage(PageErrorKind::kTimeout, loading_url_);
    });
    base::ThreadManager::PostDelayedTask(base::kUiThreadId, std::move(timed_out), load_timeout_);
  }
  if (cb_load_start_) Fire(cb_load_start_);
}

void CefControlBase::OnLoadCommitted(Browser* browser) {
  committed_ = true;
  // The error page is not waited for; its page-ready event comes from OnLoadEnd.
  if (error_page_loading_) return;
  // The document that could answer native calls is gone.
  if (js_bridge_) js_bridge_->DropPendingNativeCalls(CefJSBridge::BrowserIdOf(browser));
  WaitForDocument(browser);
}

void CefControlBase::WaitForDocument(Browser* browser) {
  // A script world of the client's own: nothing the page does to its globals reaches this script.
  static constexpr char kScript[] =
      "if (document.readyState === 'loading')\n"
      "  await new Promise(parsed => document.addEventListener('DOMContentLoaded', parsed, {once: true}));\n"
      "return true;";
  static constexpr char kWorld[] = "qv-page-ready";
  // A cancelled GCancellable stays cancelled, so each document gets a new one.
  document_wait_ = base::GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  const unsigned load = load_generation_;
  // The answer may come after the control is gone (the engine answers every call, at the latest when the view goes).
  using Done = std::function<void()>;
  // The C callback takes only a plain pointer, so the callable travels on the heap and belongs to
  // the engine's call until the callback below takes it back. The callback must run exactly once,
  // or the callable leaks or is freed twice.
  auto* done = new Done(ToWeakCallback([this, load]() {
    // The time-out can show the page without raising load_generation_, so the number alone does
    // not rule out a second event; page_ready_ does.
    if (load == load_generation_ && committed_ && !page_ready_) FirePageReady();
  }));
  webkit_web_view_call_async_javascript_function(
      browser, kScript, -1, nullptr, kWorld, nullptr, document_wait_.get(),
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* raw_error = nullptr;
        auto value = base::GObjectPtr<JSCValue>::Adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
        base::GErrorPtr error(raw_error);
        // A cancelled wait ends with an error: the callable is freed without being run.
        if (value && !error) (*done)();
      },
      done);
}

void CefControlBase::FirePageReady() {
  // Set before the callable runs, so that nothing it sets off can fire the event again for this
  // document.
  page_ready_ = true;
  if (document_wait_) g_cancellable_cancel(document_wait_.get());
  if (cb_page_ready_) Fire(cb_page_ready_);
}

void CefControlBase::OnLoadEnd(Browser*, const FrameInfo&, int http_status_code) {
  // Disarms the load's time-out and any answer still on its way from WaitForDocument.
  ++load_generation_;
  // When the load ends before the wait has answered, the ready event is made up for here, which
  // keeps it ahead of the load-end event.
  if (!page_ready_) FirePageReady();
  if (error_page_loading_) {
    error_page_loading_ = false;
    if (window_) window_->NeedLayout();  // the inspect dump shows the error page now
  } else {
    recovery_.OnPageLoaded();
  }
  // The error page counts: a window that waits for its page shows itself with it.
  if (cb_load_end_) Fire(cb_load_end_, http_status_code);
}

void CefControlBase::OnMainFrameLoadFailed(Browser*, PageErrorKind kind, const std::string& failed_url) {
  ++load_generation_;
  // A failure reported without an address falls back to the one noted when the load started, so
  // that the retry has a target.
  ShowErrorPage(kind, failed_url.empty() ? loading_url_ : failed_url);
}

void CefControlBase::OnWebProcessEnded(Browser* browser) {
  ++load_generation_;
  // Done even for a view that has since been replaced: its calls can no longer be answered. The
  // rest concerns only the current view.
  if (js_bridge_) js_bridge_->DropPendingNativeCalls(CefJSBridge::BrowserIdOf(browser));
  if (browser != GetBrowser()) return;
  // The page was full screen: its window leaves full screen too.
  if (std::exchange(page_fullscreen_, false) && cb_fullscreen_change_) Fire(cb_fullscreen_change_, false);
  // The engine keeps a view whose page has been full screen in full screen, and would never answer the next page's
  // request for it: a new view takes its place. Decided on the view's past, not on whether the page is full screen
  // now: the engine may tell of the page's leaving at once, before this posted end of its process comes through.
  if (std::exchange(view_was_fullscreen_, false)) {
    // Asked again because the full-screen callable above ran the window's code, which may have
    // closed or replaced the view.
    if (browser_handler_ && GetBrowser() == browser) {
      // Queued before the old view is closed and the new one is made, so that the task is already
      // waiting when the new view is created.
      browser_handler_->AddAfterCreatedTask(ToWeakCallback([this]() {
        if (Browser* fresh = GetBrowser()) ShowPageAfterCrash(fresh);
      }));
      browser_handler_->CloseBrowser(browser);
      RecreateBrowser();
      return;
    }
  }
  if (GetBrowser() == browser) ShowPageAfterCrash(browser);
}

void CefControlBase::ShowPageAfterCrash(Browser* browser) {
  // The page shown when the process ended: the error page's own target, else the window's address.
  std::string target = page_error_ ? retry_url_ : !home_address_.empty() ? home_address_ : current_url_;
  if (target.empty()) return;
  if (recovery_.OnProcessEnded(PageRecovery::Clock::now()) == PageRecovery::CrashAction::kReload) {
    // The process may have ended while the error page was still loading. With the flag left set,
    // OnLoadStart would take the reload for the error page and give it no time-out.
    error_page_loading_ = false;
    browser_handler_->Load(browser, target);
  } else {
    ShowErrorPage(PageErrorKind::kCrashed, target);
  }
}

void CefControlBase::ShowErrorPage(PageErrorKind kind, const std::string& retry_url) {
  Browser* browser = GetBrowser();
  if (!browser) return;
  // Empty means that this error page does not try again by itself: no timer is started and the
  // network is not watched for it.
  const std::optional<std::chrono::milliseconds> retry_in = recovery_.OnErrorShown(kind);
  const ErrorPageTextIds ids = ErrorPageTextIdsFor(kind);
  ErrorPageTexts texts;
  texts.title = ui::GlobalManager::GetLanguageString(ids.title);
  texts.message = ui::GlobalManager::GetLanguageString(ids.message);
  texts.retry = ui::GlobalManager::GetLanguageString(kErrorPageRetryId);
  texts.auto_retry = ui::GlobalManager::GetLanguageString(kErrorPageAutoRetryId);
  texts.waiting = ui::GlobalManager::GetLanguageString(kErrorPageWaitingId);
  SetPageError(kind);
  // Set before the HTML is loaded, since OnLoadStart tells the error page from a real page by this
  // flag.
  error_page_loading_ = true;
  retry_url_ = retry_url;
  const std::string html = BuildErrorPageHtml(kind, texts, retry_url, retry_in);
  // Shown in place of the failed address: a reload of it loads that address again.
  webkit_web_view_load_alternate_html(browser, html.c_str(), retry_url.empty() ? "about:blank" : retry_url.c_str(),
                                      nullptr);
  // Each error page takes a new number: when a second one replaces the first, the first one's
  // timer finds a different number and does not retry.
  const unsigned retry = ++retry_generation_;
  if (retry_in) {
    base::ThreadManager::PostDelayedTask(base::kUiThreadId, ToWeakCallback([this, retry]() {
                                           if (retry == retry_generation_) RetryNow();
                                         }),
                                         *retry_in);
    WatchNetwork();
  }
}

void CefControlBase::SetPageError(std::optional<PageErrorKind> kind) {
  // An unchanged kind asks for no new layout.
  if (page_error_ == kind) return;
  page_error_ = kind;
  if (window_) window_->NeedLayout();
}

void CefControlBase::RetryNow() {
  Browser* browser = GetBrowser();
  // Does nothing unless an error page is up, so a late call cannot reload a working page.
  if (!browser || !page_error_) return;
  ++retry_generation_;
  // The coming load must count as a page again: OnLoadStart then clears the error and starts the
  // time-out.
  error_page_loading_ = false;
  if (retry_url_.empty()) webkit_web_view_reload(browser);
  else browser_handler_->Load(browser, retry_url_);
}

void CefControlBase::WatchNetwork() {
  // One connection serves the control for its whole life; later error pages reuse it.
  if (watching_network_) return;
  watching_network_ = true;
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  auto changed = +[](GNetworkMonitor*, gboolean available, gpointer self) {
    // The desktop says the network is back: an error page waiting for its next try tries now.
    auto* control = static_cast<CefControlBase*>(self);
    // A page whose process keeps ending is left alone, as the network has no part in that. While
    // the error page itself is still loading, the signal is passed over.
    if (available && control->page_error_ && *control->page_error_ != PageErrorKind::kCrashed &&
        !control->error_page_loading_) {
      control->RetryNow();
    }
  };
  network_changed_ = base::SignalConnection(monitor, g_signal_connect(monitor, "network-changed",
                                                                      G_CALLBACK(changed), this));
}

void CefControlBase::OnLoadError(Browser*, const FrameInfo&, int error_code, const std::string& error_text,
                                 const std::string& failed_url) {
  if (cb_load_error_) Fire(cb_load_error_, error_code, error_text, failed_url);
}

bool CefControlBase::OnBeforePopup(Browser*, const NavigationRequest& popup) {
  return cb_link_click_ ? Fire(cb_link_click_, popup) : false;
}

void CefControlBase::SetZoomPercent(int percent) {
  zoom_percent_ = percent;
  // The division is in floating point: 125 percent becomes 1.25, where integer division would give
  // 1.
  if (browser_handler_) browser_handler_->SetPlayerZoom(zoom_percent_ / 100.0);
}

void CefControlBase::RunClientScript(const char* script) {
  Browser* browser = GetBrowser();
  if (!browser) return;
  // No callback is passed, so the script's result and any error it throws are dropped.
  webkit_web_view_evaluate_javascript(browser, script, -1, "quellvarn-client", nullptr, nullptr, nullptr, nullptr);
}

void CefControlBase::ReleasePointerLockOrFullscreen() {
  RunClientScript(
      "if (document.pointerLockElement) document.exitPointerLock();"
      "else if (document.fullscreenElement) document.exitFullscreen();");
}

void CefControlBase::ExitPageFullscreen() {
  RunClientScript("if (document.fullscreenElement) document.exitFullscreen();");
}

bool CefControlBase::OnAfterCreated(Browser* browser) {
  // Runs for a replacement view as well, which starts without the redirect handler, the bridge and
  // the zoom. All three are in place before the attached callable sees the browser.
  FollowBridgeRedirects(browser);
  if (js_bridge_) js_bridge_->AttachView(browser);
  if (browser_handler_) browser_handler_->SetPlayerZoom(zoom_percent_ / 100.0);
  if (cb_after_created_) Fire(cb_after_created_, browser);
  return false;
}

void CefControlBase::OnBeforeClose(Browser* browser) {
  if (js_bridge_) js_bridge_->ForgetBrowser(CefJSBridge::BrowserIdOf(browser));
  if (cb_before_close_) Fire(cb_before_close_, browser);
}

bool CefControlBase::OnBeforeBrowse(Browser* browser, const FrameInfo& frame, const NavigationRequest& request) {
  // The window's rule decides first, and a navigation it cancels is not loaded again. For the main
  // frame the handler may then start its own load of the address; its true is returned as the
  // cancel of this navigation. Sub-frames skip that step.
  const bool cancel = cb_before_navigate_ ? Fire(cb_before_navigate_, request) : false;
  if (cancel || !frame.is_main || !browser_handler_) return cancel;
  return browser_handler_->LoadAgainOffDisk(browser, request);
}

void CefControlBase::OnBeforeDownload(Browser* browser, const DownloadItem& item, const std::string& suggested_name,
                                      std::shared_ptr<BeforeDownloadCallback> callback) {
  if (cb_before_download_) Fire(cb_before_download_, browser, item, suggested_name, std::move(callback));
}

void CefControlBase::OnDownloadUpdated(Browser* browser, const DownloadItem& item,
                                       std::shared_ptr<DownloadItemCallback> callback) {
  if (cb_download_updated_) Fire(cb_download_updated_, browser, item, std::move(callback));
}

bool CefControlBase::OnFileDialog(Browser*, const FileDialogParams& params,
                                  std::shared_ptr<FileDialogCallback> callback) {
  return cb_file_dialog_ ? Fire(cb_file_dialog_, params, std::move(callback)) : false;
}

bool CefControlBase::OnFullscreenChange(Browser*, bool fullscreen) {
  // Recorded before the callable is asked and whatever it answers, because OnWebProcessEnded
  // relies on it to take the window out of full screen.
  page_fullscreen_ = fullscreen;
  // Leaving full screen does not clear this: it tells of the view's past, and only the end of the
  // web process resets it.
  if (fullscreen) view_was_fullscreen_ = true;
  return cb_fullscreen_change_ ? Fire(cb_fullscreen_change_, fullscreen) : false;
}

bool CefControlBase::OnZoomWheel(Browser*, int direction) {
  if (!cb_zoom_wheel_) return false;
  Fire(cb_zoom_wheel_, direction);
  return true;
}

bool CefControlBase::RelayUserMessage(Browser* browser, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), bridge_protocol::kSubFrameLoaded) == 0) {
    // A message with the right name but parameters of another type is reported as not handled and
    // goes no further, not even to the bridge.
    if (!bridge_protocol::HasType(webkit_user_message_get_parameters(message), bridge_protocol::kSubFrameLoadedType)) {
      return false;
    }
    base::ThreadManager::PostTask(base::kUiThreadId, ToWeakCallback([this]() {
                                    // The callable is looked up when the task runs, not when it is
                                    // posted, so one attached or replaced in between is the one
                                    // that gets called.
                                    if (cb_sub_frame_load_end_) Fire(cb_sub_frame_load_end_);
                                  }));
    return true;
  }
  return js_bridge_ ? js_bridge_->HandleUserMessage(browser, message) : false;
}

}  // namespace comp
