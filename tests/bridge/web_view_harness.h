// A real WebKit view for bridge tests and benchmarks: its own web context with the extension folder and the
// sandbox on, trust for one test certificate on 127.0.0.1, a view in a plain window, and waits that pump the main
// loop with a deadline.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"

namespace qvtest {

class WebViewHarness {
 public:
  // `bridge_hosts` go to the bridge extension: frames of other hosts get no ClientBridge.
  WebViewHarness(const std::string& extension_dir, GTlsCertificate* certificate,
                 std::vector<std::string> bridge_hosts);
  ~WebViewHarness();
  WebViewHarness(const WebViewHarness&) = delete;
  WebViewHarness& operator=(const WebViewHarness&) = delete;

  WebKitWebView* view() const { return view_; }
  // True once the web process of the view ended unexpectedly.
  bool web_process_terminated() const { return terminated_; }

  // Destroys the window and answers whether the view was then freed (nothing else keeps it).
  bool CloseAndCheckViewFreed(int timeout_ms = 5000);

  bool LoadAndWait(const std::string& url, int timeout_ms = 20000);
  bool ReloadAndWait(int timeout_ms = 20000);
  // Runs `body` as an async function in the page's main frame (it may return a promise) and returns the JSON text
  // of its result, or "exception: <message>".
  std::string CallAsync(const std::string& body, int timeout_ms = 20000);

 private:
  bool WaitForLoad(int timeout_ms);

  std::string extension_dir_;
  std::vector<std::string> bridge_hosts_;
  base::GObjectPtr<WebKitWebContext> context_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool load_finished_ = false;
  bool load_failed_ = false;
  bool terminated_ = false;
};

}  // namespace qvtest
