// The native end's WebKit transport: sends bridge messages to the page end of web views held weakly, by browser id.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "base/gobject_ptr.h"
#include "bridge/cef_js_bridge.h"

namespace comp {

class WebViewTransport : public BridgeTransport {
 public:
  WebViewTransport() = default;
  ~WebViewTransport() override;

  // Remembers the view under its current browser id (and forgets views that are gone).
  void Remember(WebKitWebView* view);
  bool SendToPage(BrowserId browser, const char* name, GVariant* params) override;

 private:
  struct WeakView {
    GWeakRef ref;
    WeakView() { g_weak_ref_init(&ref, nullptr); }
    ~WeakView() { g_weak_ref_clear(&ref); }
  };
  std::map<BrowserId, std::unique_ptr<WeakView>> views_;
};

// Connects one web view's "user-message-received" to a bridge for as long as this object lives.
class BridgeHost {
 public:
  BridgeHost(WebKitWebView* view, std::shared_ptr<CefJSBridge> bridge);
  ~BridgeHost();
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

  CefJSBridge& bridge() const { return *bridge_; }
  BrowserId browser_id() const;

 private:
  static gboolean OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);

  base::GObjectPtr<WebKitWebView> view_;
  std::shared_ptr<CefJSBridge> bridge_;
  base::SignalConnection connection_;
};

}  // namespace comp
