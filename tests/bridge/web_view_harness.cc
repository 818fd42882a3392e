/*
 * Drives one WebKit view from a test by turning asynchronous signals into blocking calls. The
 * constructor's signal handlers only set flags; the waiting methods pump the main loop until a
 * flag changes or the deadline passes, so they must run on the thread of that loop. Each load
 * clears its flags before it starts and then judges them together. The view pointer is a weak one
 * that GObject clears, which lets closing the window double as a check that nothing else holds the
 * view.
 */
#include "tests/bridge/web_view_harness.h"

#include <chrono>
#include <utility>

#include "base/leak_check.h"
#include "tests/support/ui_loop.h"

namespace qvtest {

WebViewHarness::WebViewHarness(const std::string& extension_dir, GTlsCertificate* certificate,
                               std::vector<std::string> bridge_hosts)
    : extension_dir_(extension_dir), bridge_hosts_(std::move(bridge_hosts)) {
  context_ = base::GObjectPtr<WebKitWebContext>::Adopt(webkit_web_context_new());
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  // Inside the sandbox the web process sees only paths it was given; without this one, read-only
  // here, it could not load the extensions.
  webkit_web_context_add_path_to_sandbox(context_.get(), extension_dir_.c_str(), TRUE);
  // Emitted when a web process is about to start, which is the time to name the extension folder
  // and the data handed to the extensions.
  g_signal_connect(context_.get(), "initialize-web-extensions",
                   G_CALLBACK(+[](WebKitWebContext* context, gpointer data) {
                     auto* self = static_cast<WebViewHarness*>(data);
                     webkit_web_context_set_web_extensions_directory(context, self->extension_dir_.c_str());
                     GVariantBuilder hosts;
                     g_variant_builder_init(&hosts, G_VARIANT_TYPE("as"));
                     for (const std::string& host : self->bridge_hosts_) g_variant_builder_add(&hosts, "s", host.c_str());
                     // In the format, "as" takes the builder and ends it, while "@as" takes a
                     // finished value, here an empty list. One host "h:1" gives ('<folder>',
                     // ['h:1'], []).
                     webkit_web_context_set_web_extensions_initialization_user_data(
                         context, g_variant_new("(sas@aas)", self->extension_dir_.c_str(), &hosts,
                                                g_variant_new_array(G_VARIANT_TYPE("as"), nullptr, 0)));
                   }),
                   this);
  if (certificate) webkit_web_context_allow_tls_certificate_for_host(context_.get(), certificate, "127.0.0.1");

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 640, 480);
  {
    // A view keeps a few blocks of its construction after it is freed (CloseAndCheckViewFreed checks the view).
    base::EngineOwnedAllocations engine_owned;
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), nullptr));
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // GObject sets view_ to null when the view goes, which is what CloseAndCheckViewFreed waits for
  // and why the destructor tests view_.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<WebViewHarness*>(self)->load_finished_ = true;
                   }),
                   this);
  // Returning FALSE leaves WebKit's own handling in place. A failed load also reaches
  // WEBKIT_LOAD_FINISHED, so failure needs this flag of its own.
  g_signal_connect(view_, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer self) {
                     static_cast<WebViewHarness*>(self)->load_failed_ = true;
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                     static_cast<WebViewHarness*>(self)->terminated_ = true;
                   }),
                   this);
  gtk_widget_show_all(window_);
}

WebViewHarness::~WebViewHarness() {
  // The view may outlive the harness if something else holds it. Handlers and weak pointer are
  // removed so that neither reaches into the destroyed object later.
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  if (window_) gtk_widget_destroy(window_);
}

bool WebViewHarness::CloseAndCheckViewFreed(int timeout_ms) {
  // After an earlier close there is nothing left to destroy, and the answer is simply whether the
  // view has gone by now.
  if (!window_) return view_ == nullptr;
  g_signal_handlers_disconnect_by_data(view_, this);
  // window_ is emptied before the window is destroyed, so the destructor does not destroy it a
  // second time. The weak pointer stays registered, as it is what ends the wait.
  gtk_widget_destroy(std::exchange(window_, nullptr));
  return static_cast<bool>(PumpUntil([this] { return view_ == nullptr; }, std::chrono::milliseconds(timeout_ms)));
}

bool WebViewHarness::WaitForLoad(int timeout_ms) {
  // A web process that ends also ends the wait, instead of using up the time-out. terminated_ is
  // not reset by a new load, so after such an end every later wait answers false.
  return PumpUntil([this] { return load_finished_ || terminated_; }, std::chrono::milliseconds(timeout_ms)) &&
         !load_failed_ && !terminated_;
}

bool WebViewHarness::LoadAndWait(const std::string& url, int timeout_ms) {
  // Cleared before the load starts; a flag left from the previous load would end the wait at once.
  load_finished_ = load_failed_ = false;
  webkit_web_view_load_uri(view_, url.c_str());
  return WaitForLoad(timeout_ms);
}

bool WebViewHarness::ReloadAndWait(int timeout_ms) {
  load_finished_ = load_failed_ = false;
  webkit_web_view_reload(view_);
  return WaitForLoad(timeout_ms);
}

// The result is JSON text, so "return 1 + 1" gives 2 and "return 'a'" gives "a" with its quotes. A
// result without a JSON form gives undefined, and a missed deadline gives timeout.
std::string WebViewHarness::CallAsync(const std::string& body, int timeout_ms) {
  // Lives on this stack frame while the engine holds a pointer to it, so the function should not
  // return before the callback has run.
  struct State {
    bool done = false;
    std::string result;
  } state;
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<State*>(data);
        GError* error_raw = nullptr;
        auto value = base::GObjectPtr<JSCValue>::Adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error_raw));
        base::GErrorPtr error(error_raw);
        if (error) {
          state->result = std::string("exception: ") + error->message;
        } else if (!value || jsc_value_is_undefined(value.get())) {
          state->result = "undefined";
        } else {
          base::GCharPtr json(jsc_value_to_json(value.get(), 0));
          state->result = json ? json.get() : "undefined";
        }
        state->done = true;
      },
      &state);
  if (!PumpUntil([&] { return state.done; }, std::chrono::milliseconds(timeout_ms))) {
    // The callback still holds &state: keep pumping until it has run.
    (void)PumpUntil([&] { return state.done; }, std::chrono::minutes(1));
    return "timeout";
  }
  return state.result;
}

}  // namespace qvtest
