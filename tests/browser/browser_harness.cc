#include "tests/browser/browser_harness.h"

#include <cstring>

#include "base/gobject_ptr.h"
#include "browser/cef_manager.h"

namespace qv_test {

TestWindowHost::TestWindowHost(int width, int height) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "browser test host");
  gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_widget_show_all(window_);
}

TestWindowHost::~TestWindowHost() { DestroyNativeWindow(); }

void TestWindowHost::DestroyNativeWindow() {
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  fixed_ = nullptr;
}

bool StartEngineOnce() {
  static bool started = [] {
    base::GCharPtr dir(g_dir_make_tmp("qv-browser-test-XXXXXX", nullptr));
    if (!dir) return false;
    comp::EngineSettings settings;
    return comp::CefManager::Instance().StartEngine(std::string(dir.get()) + "/cef_temp", settings);
  }();
  return started;
}

namespace {

class UiThread : public base::FrameworkThread {
 public:
  explicit UiThread(const std::function<void()>& body) : FrameworkThread("ui"), body_(body) {}

 protected:
  void Init() override {
    body_();
    base::ThreadManager::PostQuit(base::kUiThreadId);
  }

 private:
  const std::function<void()>& body_;
};

}  // namespace

void RunOnUiThread(const std::function<void()>& body) {
  UiThread thread(body);
  base::ThreadManager::RegisterThread(base::kUiThreadId, &thread);
  thread.RunOnCurrentThreadWithLoop();
  base::ThreadManager::UnregisterThread(base::kUiThreadId);
}

bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    // Wakes at least every 10 ms, so the deadline is seen even when nothing happens.
    guint tick = g_timeout_add(10, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (GSource* source = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(source);
  }
  return true;
}

void RunFor(int ms) {
  gint64 end = g_get_monotonic_time() + gint64{ms} * 1000;
  RunUntil([end] { return g_get_monotonic_time() >= end; }, ms + 1000);
}

std::string RunJs(WebKitWebView* view, const std::string& script) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<Result*>(data);
        GError* error_raw = nullptr;
        auto value = base::GObjectPtr<JSCValue>::Adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error_raw));
        base::GErrorPtr error(error_raw);
        if (value) {
          base::GCharPtr text(jsc_value_to_string(value.get()));
          r->text = text ? text.get() : "";
        } else {
          r->text = std::string("<error: ") + (error ? error->message : "?") + ">";
        }
        r->done = true;
      },
      &result);
  if (!RunUntil([&] { return result.done; })) return "<timeout>";
  return result.text;
}

int VisibleToplevelCount() {
  int count = 0;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++count;
  }
  g_list_free(list);
  return count;
}

GtkWindow* FindToplevel(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    if (t && title == t) found = GTK_WINDOW(l->data);
  }
  g_list_free(list);
  return found;
}

}  // namespace qv_test
