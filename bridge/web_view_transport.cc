/*
 * Carries bridge messages between a CefJSBridge and its web views, keyed by an id stored on each
 * view. An incoming message first registers its view with the transport, then goes to
 * HandleMessage, so an answer can be sent under the same id. BridgeHost feeds a view's signal into
 * this path.
 */
#include "bridge/web_view_transport.h"

#include "base/gobject_ptr.h"

namespace comp {

WebViewTransport::~WebViewTransport() = default;

void WebViewTransport::Remember(WebKitWebView* view) {
  // g_weak_ref_get gives a strong reference or null; adopting it drops that reference after each
  // pass, so the sweep keeps no view alive.
  for (auto it = views_.begin(); it != views_.end();) {
    auto alive = base::GObjectPtr<GObject>::Adopt(static_cast<GObject*>(g_weak_ref_get(&it->second->ref)));
    it = alive ? std::next(it) : views_.erase(it);
  }
  auto& slot = views_[CefJSBridge::BrowserIdOf(view)];
  if (!slot) slot = std::make_unique<WeakView>();
  g_weak_ref_set(&slot->ref, view);
}

bool WebViewTransport::SendToPage(BrowserId browser, const char* name, GVariant* params) {
  // Sinking a floating params first lets the early returns below release it too.
  base::GVariantPtr owned(params ? g_variant_ref_sink(params) : nullptr);
  auto it = views_.find(browser);
  if (it == views_.end()) return false;
  auto view = base::GObjectPtr<WebKitWebView>::Adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&it->second->ref)));
  if (!view) return false;
  auto message = base::GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(name, owned.get()));
  // No callback is given, so true means handed to WebKit, not received by the page.
  webkit_web_view_send_message_to_page(view.get(), message.get(), nullptr, nullptr, nullptr);
  return true;
}

// The view's page id is no browser id: it changes when a navigation moves the view into a new browsing context
// group (a cross-origin-isolated page, for one). A view gets an id of its own on first use instead.
BrowserId CefJSBridge::BrowserIdOf(WebKitWebView* view) {
  static GQuark quark = g_quark_from_static_string("qv-browser-id");
  static BrowserId last = 0;
  auto* stored = static_cast<BrowserId*>(g_object_get_qdata(G_OBJECT(view), quark));
  // The first view gets 1, the next 2; a number is not reused once its view is gone. The view owns
  // the integer.
  if (!stored) {
    stored = new BrowserId(++last);
    g_object_set_qdata_full(G_OBJECT(view), quark, stored, [](gpointer p) { delete static_cast<BrowserId*>(p); });
  }
  return *stored;
}

WebViewTransport& CefJSBridge::EnsureWebViewTransport() {
  if (!web_views_) {
    auto transport = std::make_shared<WebViewTransport>();
    // A plain pointer to the object transport_ will own, taken before the move empties the local
    // one.
    web_views_ = transport.get();
    transport_ = std::move(transport);
  }
  return *web_views_;
}

void CefJSBridge::AttachView(WebKitWebView* view) {
  if (!view) return;
  EnsureWebViewTransport().Remember(view);
  last_browser_ = BrowserIdOf(view);
}

bool CefJSBridge::HandleUserMessage(WebKitWebView* view, WebKitUserMessage* message) {
  if (!view || !message) return false;
  // Runs for each message, so last_browser_ follows the view that spoke last.
  AttachView(view);
  return HandleMessage(BrowserIdOf(view), webkit_user_message_get_name(message),
                       webkit_user_message_get_parameters(message));
}

BridgeHost::BridgeHost(WebKitWebView* view, std::shared_ptr<CefJSBridge> bridge)
    : view_(base::GObjectPtr<WebKitWebView>::Retain(view)), bridge_(std::move(bridge)) {
  bridge_->AttachView(view);
  connection_ = base::SignalConnection(
      view, g_signal_connect(view, "user-message-received", G_CALLBACK(&BridgeHost::OnUserMessage), this));
}

// The handler holds a raw this, so it is disconnected before the members go.
BridgeHost::~BridgeHost() { connection_.Disconnect(); }

BrowserId BridgeHost::browser_id() const { return CefJSBridge::BrowserIdOf(view_.get()); }

gboolean BridgeHost::OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self) {
  return static_cast<BridgeHost*>(self)->bridge_->HandleUserMessage(view, message);
}

}  // namespace comp
