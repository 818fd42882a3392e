/*
 * Gives browser tests a real GTK window to attach a control to, one engine start shared by the
 * whole process, and helpers that hide GTK's and WebKit's asynchronous or list-based calls behind
 * plain return values. A test starts the engine first, builds its control on a host, then uses
 * RunJs, which runs the UI loop until the script's callback has filled in the answer. The window
 * and its container are created and dropped together, so a test can take the native side away
 * while the host object stays.
 */
#include "tests/browser/browser_harness.h"

#include <cstring>

#include "base/gobject_ptr.h"
#include "browser/cef_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_loop.h"

namespace qvtest {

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
  // Destroying the window also destroys the container inside it, so both pointers are cleared.
  // That makes a later call, such as the destructor's, do nothing.
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  fixed_ = nullptr;
}

bool StartEngineOnce() {
  // The engine's folder lives as long as the process.
  static const qvtest::TempDir dir("qv-browser-test");
  // The result of the first try is kept: after a failed start, later calls return false without
  // trying again.
  static bool started = [] {
    if (dir.path().empty()) return false;
    comp::EngineSettings settings;
    return comp::CefManager::Instance().StartEngine(dir.Path("cef_temp"), settings);
  }();
  return started;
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
        // No value means the evaluation failed, and the text becomes for example "<error:
        // message>", with "?" when no GError came along.
        if (value) {
          base::GCharPtr text(jsc_value_to_string(value.get()));
          r->text = text ? text.get() : "";
        } else {
          r->text = std::string("<error: ") + (error ? error->message : "?") + ">";
        }
        r->done = true;
      },
      &result);
  if (!qvtest::PumpUntil([&] { return result.done; })) return "<timeout>";
  return result.text;
}

int VisibleToplevelCount() {
  int count = 0;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++count;
  }
  // The caller owns the list but not the windows in it, so just the list is freed.
  g_list_free(list);
  return count;
}

GtkWindow* FindToplevel(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    // A window may have no title. The loop does not stop at a match, so of several windows with
    // the same title the last in the list is returned.
    if (t && title == t) found = GTK_WINDOW(l->data);
  }
  g_list_free(list);
  return found;
}

}  // namespace qvtest
