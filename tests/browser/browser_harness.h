// Hosts a browser control in a tiny real window for tests: a GtkWindow with a GtkFixed as the native container,
// the engine started once with a temporary app-data folder, and helpers that run script and find windows. The UI
// loop and its waits are tests/support/ui_loop.h.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "base/thread_manager.h"
#include "skin/core/window_host.h"

namespace qvtest {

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

// Evaluates script in the view's main frame and returns the result as text ("<error: ...>" on failure).
std::string RunJs(WebKitWebView* view, const std::string& script);

// Top-level GTK windows of this process that are visible, and the one with a title, if any.
int VisibleToplevelCount();
GtkWindow* FindToplevel(const std::string& title);

}  // namespace qvtest
