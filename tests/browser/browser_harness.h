// Hosts a browser control in a tiny real window for tests: a GtkWindow with a GtkFixed as the native container,
// the UI thread's task loop, the engine started once with a temporary app-data folder, and helpers that run the
// main loop until something happened.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "base/thread_manager.h"
#include "skin/core/window_host.h"

namespace qv_test {

class TestWindowHost : public ui::WindowHost {
 public:
  TestWindowHost(int width = 800, int height = 600);
  ~TestWindowHost() override;

  void Invalidate(const ui::Rect&) override {}
  void NeedLayout() override {}
  void SetCapture(ui::Control*) override {}
  void ReleaseCapture(ui::Control*) override {}
  void SetFocusControl(ui::Control* control) override { focus_ = control; }
  ui::Control* GetFocusControl() const override { return focus_; }
  void ControlRemoved(ui::Control* control) override {
    if (focus_ == control) focus_ = nullptr;
  }
  GtkWidget* GetNativeContainer() const override { return fixed_; }
  std::string GetWindowClassName() const override { return "BrowserTestHost"; }
  ui::Control* FindControl(const std::string&) const override { return nullptr; }

  GtkWidget* window() const { return window_; }
  // Destroys the GTK window (and every widget on it) while this host stays.
  void DestroyNativeWindow();

 private:
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  ui::Control* focus_ = nullptr;
};

// Starts the engine once per process (temporary app-data folder). False when it cannot start.
bool StartEngineOnce();

// Runs `body` on the UI thread (kUiThreadId registered, its task loop accepting posts), then ends the loop.
void RunOnUiThread(const std::function<void()>& body);

// Iterates the main loop until `done` answers true; false after `timeout_ms`.
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 15000);
// Iterates the main loop for `ms` milliseconds (lets late events arrive when checking that none does).
void RunFor(int ms);

// Evaluates script in the view's main frame and returns the result as text ("<error: ...>" on failure).
std::string RunJs(WebKitWebView* view, const std::string& script);

// Top-level GTK windows of this process that are visible, and the one with a title, if any.
int VisibleToplevelCount();
GtkWindow* FindToplevel(const std::string& title);

}  // namespace qv_test
