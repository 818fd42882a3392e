// The developer tools of one browser, in a top-level window of their own titled "cef_devtools", 900 x 700.
//
// The engine's inspector would dock into the inspected view; each time it asks to dock, it is detached again and
// its view is placed in this window. While the window exists it counts as a live browser for the quit. The window's
// own close box closes the tools; the control that opened them is not told (its flag stays set).
//
// Developer extras of the inspected view (which the engine needs to open its inspector) are off until the first
// Show. The page's "Inspect Element" menu entry is offered only while the tools are open (see the browser handler's
// context menu).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/gobject_ptr.h"
#include "base/weak_callback.h"

namespace comp {

class DevToolsWindow : public base::SupportWeakCallback {
 public:
  static constexpr const char* kTitle = "cef_devtools";
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 700;

  explicit DevToolsWindow(WebKitWebView* inspected);
  ~DevToolsWindow() override;
  DevToolsWindow(const DevToolsWindow&) = delete;
  DevToolsWindow& operator=(const DevToolsWindow&) = delete;

  void Show();
  void Close();
  // The tools' window is on screen (between the inspector's open-window and closed).
  bool IsOpen() const { return window_ != nullptr; }
  GtkWidget* window() const { return window_; }

 private:
  static gboolean OnAttach(WebKitWebInspector* inspector, gpointer self);
  static gboolean OnOpenWindow(WebKitWebInspector* inspector, gpointer self);
  static void OnClosed(WebKitWebInspector* inspector, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget* window, GdkEvent* event, gpointer self);
  void DestroyWindow();

  base::GObjectPtr<WebKitWebView> inspected_;
  base::GObjectPtr<WebKitWebInspector> inspector_;
  base::SignalConnection attach_;
  base::SignalConnection open_window_;
  base::SignalConnection closed_;
  GtkWidget* window_ = nullptr;  // owned by GTK's toplevel list; destroyed by DestroyWindow
};

}  // namespace comp
