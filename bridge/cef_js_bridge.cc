/*
 * Carries calls between page script and native code in both directions over one transport. A
 * page's call enters through HandleMessage, is looked up by function name and browser, runs as a
 * task on the UI thread and is answered through SendReply. A native call leaves through
 * CallJSFunction, which files the callback under an id; the page's answer returns through
 * HandleMessage and ExecuteCppCallback, which takes the callback out and posts it to the UI
 * thread. Posted tasks hold the bridge weakly, so they do not prolong its life. ForgetBrowser
 * clears what is kept for one browser.
 */
#include "bridge/cef_js_bridge.h"

#include <limits>

#include "base/gobject_ptr.h"
#include "base/thread_manager.h"
#include "bridge/protocol.h"

namespace comp {

namespace proto = bridge_protocol;

namespace {

// Ids grow by one and wrap from the largest value to 0 instead of overflowing.
std::int32_t NextId(std::int32_t id) { return id == std::numeric_limits<std::int32_t>::max() ? 0 : id + 1; }

}  // namespace

// The bridge has to be owned by a shared_ptr: on an object made any other way weak_from_this gives
// an empty pointer, and the posted tasks would return without calling anything.
std::shared_ptr<CefJSBridge> CefJSBridge::Create() { return std::shared_ptr<CefJSBridge>(new CefJSBridge()); }

CefJSBridge::CefJSBridge() = default;
CefJSBridge::~CefJSBridge() = default;

// The key is the pair of name and browser, so two browsers can register different functions under
// one name. An empty name, an empty function or a duplicate without replace is refused, and the
// earlier registration stays.
bool CefJSBridge::RegisterCppFunc(const std::string& name, NativeFunction fn, BrowserId browser, bool replace) {
  if (name.empty() || !fn) return false;
  auto key = std::make_pair(name, browser);
  auto it = native_functions_.find(key);
  if (it != native_functions_.end()) {
    if (!replace) return false;
    it->second = std::move(fn);
    return true;
  }
  native_functions_.emplace(std::move(key), std::move(fn));
  return true;
}

// Removing a pair that is not registered does nothing. A call already posted still runs, because
// its task holds a copy of the function.
void CefJSBridge::UnRegisterCppFunc(const std::string& name, BrowserId browser) {
  native_functions_.erase(std::make_pair(name, browser));
}

bool CefJSBridge::HasCppFunc(const std::string& name, BrowserId browser) const {
  return native_functions_.count(std::make_pair(name, browser)) != 0;
}

// A null transport is accepted: replies are then dropped and CallJSFunction returns false.
void CefJSBridge::SetTransport(std::shared_ptr<BridgeTransport> transport) {
  transport_ = std::move(transport);
  web_views_ = nullptr;
}

// True means the message was recognised and dealt with, even when an answer matches no pending
// call and is ignored. An unknown name or parameters of the wrong type give false.
bool CefJSBridge::HandleMessage(BrowserId browser, const char* name, GVariant* params) {
  if (!name) return false;
  if (std::strcmp(name, proto::kCallCppFunction) == 0) {
    // The type has to be checked first, because reading child 2 and unpacking with g_variant_get
    // both rely on the tuple having this shape.
    if (!proto::HasType(params, proto::kCallCppFunctionType)) return false;
    if (proto::IsOversized(params)) {
      // Only a web process that does not follow the protocol sends this. The call is answered without reading
      // its texts, so the work here stays the same whatever the size.
      base::GVariantPtr id_value(g_variant_get_child_value(params, 2));
      SendReply(browser, g_variant_get_int32(id_value.get()), true, proto::kMessageTooLongReply);
      return true;
    }
    const char* fn_name = nullptr;
    const char* fn_params = nullptr;
    std::int32_t id = 0;
    // The & in the format borrows the strings from params instead of copying them, so they must
    // not be freed here. ExecuteCppFunction receives them as std::string copies, which can outlive
    // the message.
    g_variant_get(params, "(&s&si)", &fn_name, &fn_params, &id);
    ExecuteCppFunction(fn_name, fn_params, id, browser);
    return true;
  }
  if (std::strcmp(name, proto::kExecuteCppCallback) == 0) {
    if (!proto::HasType(params, proto::kExecuteCppCallbackType) || proto::IsOversized(params)) return false;
    const char* result = nullptr;
    std::int32_t id = 0;
    g_variant_get(params, "(&si)", &result, &id);
    // Only the browser the call went to may answer it.
    auto it = pending_native_calls_.find(id);
    if (it != pending_native_calls_.end() && it->second.browser == browser) ExecuteCppCallback(id, result);
    return true;
  }
  if (std::strcmp(name, proto::kFocusedNodeChanged) == 0) {
    if (!proto::HasType(params, proto::kFocusedNodeChangedType)) return false;
    gboolean editable = FALSE;
    g_variant_get(params, "(b)", &editable);
    // A browser seen for the first time gets a false entry, so a first report of false calls
    // nobody and a first report of true does. The new value is stored before the callback, so
    // editable_focus already agrees with it.
    bool& stored = editable_focus_[browser];
    bool changed = stored != static_cast<bool>(editable);
    stored = editable;
    if (changed && focus_cb_) focus_cb_(browser, stored);
    return true;
  }
  return false;
}

// Only a registration for exactly this browser is found. An unknown name is answered with an
// error, so the page is not left waiting, and that counts as success; otherwise the result tells
// whether the task was posted.
bool CefJSBridge::ExecuteCppFunction(const std::string& name, const std::string& params_json,
                                     std::int32_t page_call_id, BrowserId browser) {
  auto it = native_functions_.find(std::make_pair(name, browser));
  if (it == native_functions_.end()) {
    SendReply(browser, page_call_id, true, proto::kFunctionDoesNotExist);
    return true;
  }
  // The function runs later on the UI thread; a copy keeps it usable if it is unregistered meanwhile.
  NativeFunction fn = it->second;
  std::weak_ptr<CefJSBridge> weak = weak_from_this();
  return base::ThreadManager::PostTask(
      base::kUiThreadId, [weak, fn = std::move(fn), params_json, page_call_id, browser]() {
        if (weak.expired()) return;
        // The reply function may be copied, kept and called after fn has returned. All copies
        // share this flag, so the first call answers the page and later ones are ignored.
        auto once = std::make_shared<bool>(false);
        fn(params_json, [weak, once, page_call_id, browser](bool error, const std::string& result_json) {
          if (*once) return;
          *once = true;
          // Locked at the moment of replying, since the bridge may have gone between the start of
          // the function and its answer.
          if (auto self = weak.lock()) self->SendReply(browser, page_call_id, error, result_json);
        });
      });
}

void CefJSBridge::SendReply(BrowserId browser, std::int32_t page_call_id, bool error, const std::string& result_json) {
  if (!transport_) return;
  transport_->SendToPage(browser, proto::kExecuteJsCallback,
                         g_variant_new(proto::kExecuteJsCallbackType, page_call_id, error, result_json.c_str()));
}

bool CefJSBridge::ExecuteCppCallback(std::int32_t native_call_id, const std::string& result_json) {
  auto it = pending_native_calls_.find(native_call_id);
  if (it == pending_native_calls_.end()) return false;
  // The callback is moved out before erase destroys the entry. With the entry gone, a second
  // answer to the same id finds nothing, so a callback is posted at most once.
  NativeResultCallback callback = std::move(it->second.callback);
  pending_native_calls_.erase(it);
  return base::ThreadManager::PostTask(base::kUiThreadId,
                                       [weak = weak_from_this(), callback = std::move(callback), result_json]() {
                                         if (!weak.expired()) callback(result_json);
                                       });
}

bool CefJSBridge::CallJSFunction(const std::string& name, const std::string& params_json, BrowserId browser,
                                 std::int64_t frame_id, NativeResultCallback callback) {
  if (name.empty() || !callback || !transport_) return false;
  // Skip ids still waiting for their reply (after a wrap-around).
  std::int32_t id = next_native_call_id_;
  // With ids 5 and 6 pending and 5 next, the loop settles on 7. Among n pending ids, n + 1
  // successive candidates must include a free one, so the limit only guards against looping
  // forever.
  for (std::size_t tries = 0; pending_native_calls_.count(id); ++tries) {
    if (tries > pending_native_calls_.size()) return false;
    id = NextId(id);
  }
  // Filed before sending, so that an answer arriving while SendToPage is still running finds its
  // entry.
  pending_native_calls_.emplace(id, PendingNativeCall{browser, std::move(callback)});
  bool sent = transport_->SendToPage(
      browser, proto::kCallJsFunction,
      g_variant_new(proto::kCallJsFunctionType, name.c_str(), params_json.c_str(), id, static_cast<gint64>(frame_id)));
  // The callback is discarded without being run, and false is the caller's only notice. The next
  // id is not advanced, so the following call tries this one again.
  if (!sent) {
    pending_native_calls_.erase(id);
    return false;
  }
  next_native_call_id_ = NextId(id);
  return true;
}

bool CefJSBridge::CallJSFunction(const std::string& name, const std::string& params_json, std::int64_t frame_id,
                                 NativeResultCallback callback) {
  if (!last_browser_) return false;
  return CallJSFunction(name, params_json, *last_browser_, frame_id, std::move(callback));
}

// The callbacks are destroyed without being called. An answer that arrives later matches no entry,
// and HandleMessage ignores it.
void CefJSBridge::DropPendingNativeCalls(BrowserId browser) {
  std::erase_if(pending_native_calls_, [browser](const auto& entry) { return entry.second.browser == browser; });
}

void CefJSBridge::ForgetBrowser(BrowserId browser) {
  DropPendingNativeCalls(browser);
  // The browser is the second half of the key, so the same name registered for another browser
  // stays.
  std::erase_if(native_functions_, [browser](const auto& entry) { return entry.first.second == browser; });
  editable_focus_.erase(browser);
  // Without this reset, the CallJSFunction overload that takes no browser would go on addressing
  // the forgotten one.
  if (last_browser_ == browser) last_browser_.reset();
}

// Uses find rather than operator[], so asking about a browser that has reported nothing gives
// false and adds no entry.
bool CefJSBridge::editable_focus(BrowserId browser) const {
  auto it = editable_focus_.find(browser);
  return it != editable_focus_.end() && it->second;
}

}  // namespace comp
