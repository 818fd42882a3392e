// The native end of the page bridge: one object per browser control.
//
// Page script calls native functions registered here by name ("CallCppFunction" -> native function -> completion
// -> "ExecuteJsCallback"), and native code can call functions that page script registered ("CallJsFunction" ->
// page function -> "ExecuteCppCallback" -> result callback). Everything runs on the UI thread: WebKit delivers user
// messages there, and native functions and result callbacks run in tasks posted to base::kUiThreadId, bound weakly
// to this object.
//
// Nothing from a web process is trusted: a message with an unknown name or with arguments of another type is
// dropped without a reply, and replies for ids that are not pending are ignored.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bridge/native_function.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace comp {

// Identifies one browser (one WebKitWebView) for the life of the view.
using BrowserId = std::uint64_t;
// Frame id for CallJSFunction meaning the browser's main frame.
inline constexpr std::int64_t kMainFrameId = -1;

// Receives the result JSON text of a native -> page call.
using NativeResultCallback = std::function<void(const std::string& result_json)>;

// Where the native end's messages go. The WebKit transport sends them with webkit_web_view_send_message_to_page;
// tests use a recording fake.
class BridgeTransport {
 public:
  virtual ~BridgeTransport() = default;
  // Sends message `name` with `params` (a GVariant tuple; floating references are sunk) to the page end of the
  // browser. False when the browser is unknown or gone.
  virtual bool SendToPage(BrowserId browser, const char* name, GVariant* params) = 0;
};

class WebViewTransport;

class CefJSBridge : public std::enable_shared_from_this<CefJSBridge> {
 public:
  static std::shared_ptr<CefJSBridge> Create();
  ~CefJSBridge();
  CefJSBridge(const CefJSBridge&) = delete;
  CefJSBridge& operator=(const CefJSBridge&) = delete;

  // Registers `fn` under (name, browser). An existing entry stays and the call answers false, unless `replace`.
  // An empty name or an empty function registers nothing and answers false.
  bool RegisterCppFunc(const std::string& name, NativeFunction fn, BrowserId browser, bool replace = false);
  void UnRegisterCppFunc(const std::string& name, BrowserId browser);
  bool HasCppFunc(const std::string& name, BrowserId browser) const;

  // Calls the page function `name` registered by frame `frame_id` (kMainFrameId: the main frame) of `browser` with
  // the parameter JSON text. `callback` runs on the UI thread with the result text if the page function returns an
  // object; otherwise it never runs. False (and nothing is kept) when the message could not be sent.
  bool CallJSFunction(const std::string& name, const std::string& params_json, BrowserId browser,
                      std::int64_t frame_id, NativeResultCallback callback);
  // The same, to the browser of the web view attached last (AttachView or HandleUserMessage).
  bool CallJSFunction(const std::string& name, const std::string& params_json, std::int64_t frame_id,
                      NativeResultCallback callback);

  // Checks and dispatches one message from the page end of `browser`. Returns true when the message was a
  // well-formed bridge message; false, with nothing done and nothing sent, otherwise. A reply to a native -> page
  // call is taken only from the browser the call went to.
  bool HandleMessage(BrowserId browser, const char* name, GVariant* params);

  // The two relays of the browser control.
  // A page call: runs the native function in a posted task, or replies "Function does not exist." at once.
  bool ExecuteCppFunction(const std::string& name, const std::string& params_json, std::int32_t page_call_id,
                          BrowserId browser);
  // The reply of a native -> page call: the pending result callback runs in a posted task. Unknown ids: false.
  bool ExecuteCppCallback(std::int32_t native_call_id, const std::string& result_json);

  // Last "FocusedNodeChanged" value of a browser (false before any), and an optional observer of changes.
  bool editable_focus(BrowserId browser) const;
  void SetFocusedNodeChangedCallback(std::function<void(BrowserId, bool editable)> cb) { focus_cb_ = std::move(cb); }

  std::size_t pending_native_call_count() const { return pending_native_calls_.size(); }
  // The page that could answer the native -> page calls of `browser` is gone (a new document, an ended web
  // process): their result callbacks never run and are dropped.
  void DropPendingNativeCalls(BrowserId browser);
  // The browser closed: its pending calls, native functions and focus state go with it.
  void ForgetBrowser(BrowserId browser);

  // Replaces the transport (tests). The WebKit transport below is installed on first use instead.
  void SetTransport(std::shared_ptr<BridgeTransport> transport);

  // --- WebKit side (web_view_transport.cc) ---
  // The browser id of a web view: stable for the view's life, unlike its page id. UI thread only.
  static BrowserId BrowserIdOf(WebKitWebView* view);
  // Makes replies and CallJSFunction reach `view` (held weakly) through webkit_web_view_send_message_to_page.
  void AttachView(WebKitWebView* view);
  // For a WebKitWebView "user-message-received" handler: attaches the view and handles the message. Returns true
  // when it was a bridge message; a malformed or unknown one is dropped and false is returned.
  bool HandleUserMessage(WebKitWebView* view, WebKitUserMessage* message);

 private:
  CefJSBridge();
  // Sends "ExecuteJsCallback" for a page call; dropped when the browser is gone.
  void SendReply(BrowserId browser, std::int32_t page_call_id, bool error, const std::string& result_json);
  WebViewTransport& EnsureWebViewTransport();

  struct PendingNativeCall {
    BrowserId browser;
    NativeResultCallback callback;
  };

  std::int32_t next_native_call_id_ = 0;
  std::map<std::int32_t, PendingNativeCall> pending_native_calls_;
  std::map<std::pair<std::string, BrowserId>, NativeFunction> native_functions_;
  std::map<BrowserId, bool> editable_focus_;
  std::function<void(BrowserId, bool)> focus_cb_;
  std::shared_ptr<BridgeTransport> transport_;
  WebViewTransport* web_views_ = nullptr;  // transport_ when it is the WebKit transport
  std::optional<BrowserId> last_browser_;
};

}  // namespace comp
