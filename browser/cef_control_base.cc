#include "browser/cef_control_base.h"

#include <string_view>

namespace comp {

namespace {

// Runs a copy: a callable may attach a new one for its own event while it runs.
template <typename F, typename... Args>
auto Fire(const F& callable, Args&&... args) {
  F copy = callable;
  return copy(std::forward<Args>(args)...);
}

std::string_view BeforeFragment(const std::string& url) {
  return std::string_view(url).substr(0, url.find('#'));
}

}  // namespace

bool MainUrlDiffers(const std::string& old_url, const std::string& new_url) {
  return BeforeFragment(old_url) != BeforeFragment(new_url);
}

CefControlBase::CefControlBase() = default;
CefControlBase::~CefControlBase() = default;

Browser* CefControlBase::GetBrowser() const { return browser_handler_ ? browser_handler_->GetBrowser() : nullptr; }

const ui::AttributeTable& CefControlBase::Attributes() {
  // Shown in the inspect dump; no skin sets it.
  static constexpr ui::AttributeEntry kEntries[] = {
      {"audio_muted", nullptr,
       [](const ui::Control& c) {
         Browser* browser = static_cast<const CefControlBase&>(c).GetBrowser();
         if (!browser) return std::string();
         return std::string(webkit_web_view_get_is_muted(browser) ? "true" : "false");
       },
       true, ui::AttributeKind::kRaw},
  };
  static const ui::AttributeTable kTable(kEntries, &ui::Control::Attributes());
  return kTable;
}

GtkWidget* CefControlBase::GetBrowserWindow() const {
  Browser* browser = GetBrowser();
  return browser ? GTK_WIDGET(browser) : nullptr;
}

void CefControlBase::LoadURL(const std::string& url) {
  if (Browser* browser = GetBrowser()) {
    webkit_web_view_load_uri(browser, url.c_str());
    return;
  }
  if (!browser_handler_) return;
  browser_handler_->AddAfterCreatedTask(ToWeakControlCallback([this, url]() { LoadURL(url); }));
}

void CefControlBase::GoBack() {
  if (Browser* browser = GetBrowser()) webkit_web_view_go_back(browser);
}

void CefControlBase::GoForward() {
  if (Browser* browser = GetBrowser()) webkit_web_view_go_forward(browser);
}

void CefControlBase::Refresh() {
  if (Browser* browser = GetBrowser()) webkit_web_view_reload(browser);
}

void CefControlBase::SetAudioMuted(bool muted) {
  if (Browser* browser = GetBrowser()) webkit_web_view_set_is_muted(browser, muted);
}

bool CefControlBase::RegisterCppFunc(const std::string& name, NativeFunction function, bool replace) {
  Browser* browser = GetBrowser();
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
  if (cb_url_change_) Fire(cb_url_change_, url);
  if (!frame.is_main) return;
  std::string old_url = std::exchange(current_url_, url);
  if (cb_main_url_change_ && MainUrlDiffers(old_url, url)) Fire(cb_main_url_change_, old_url, url);
}

void CefControlBase::OnTitleChange(Browser*, const std::string& title) {
  if (cb_title_change_) Fire(cb_title_change_, title);
}

void CefControlBase::OnLoadingStateChange(Browser*, bool is_loading, bool can_go_back, bool can_go_forward) {
  if (cb_loading_state_change_) Fire(cb_loading_state_change_, is_loading, can_go_back, can_go_forward);
}

void CefControlBase::OnLoadStart(Browser*, const FrameInfo&) {
  if (cb_load_start_) Fire(cb_load_start_);
}

void CefControlBase::OnLoadEnd(Browser*, const FrameInfo&, int http_status_code) {
  if (cb_load_end_) Fire(cb_load_end_, http_status_code);
}

void CefControlBase::OnLoadError(Browser*, const FrameInfo&, int error_code, const std::string& error_text,
                                 const std::string& failed_url) {
  if (cb_load_error_) Fire(cb_load_error_, error_code, error_text, failed_url);
}

bool CefControlBase::OnBeforePopup(Browser*, const std::string& target_url) {
  return cb_link_click_ ? Fire(cb_link_click_, target_url) : false;
}

bool CefControlBase::OnAfterCreated(Browser* browser) {
  if (js_bridge_) js_bridge_->AttachView(browser);
  if (cb_after_created_) Fire(cb_after_created_, browser);
  return false;
}

void CefControlBase::OnBeforeClose(Browser* browser) {
  if (cb_before_close_) Fire(cb_before_close_, browser);
}

bool CefControlBase::OnBeforeBrowse(Browser* browser, const FrameInfo& frame, const NavigationRequest& request,
                                    bool is_redirect) {
  return cb_before_navigate_ ? Fire(cb_before_navigate_, browser, frame, request, is_redirect) : false;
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

bool CefControlBase::RelayUserMessage(Browser* browser, WebKitUserMessage* message) {
  return js_bridge_ ? js_bridge_->HandleUserMessage(browser, message) : false;
}

}  // namespace comp
