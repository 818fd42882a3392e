#include "browser/devtools_window.h"

#include "base/leak_check.h"
#include "base/thread_manager.h"
#include "browser/cef_manager.h"

namespace comp {

DevToolsWindow::DevToolsWindow(WebKitWebView* inspected)
    : inspected_(base::GObjectPtr<WebKitWebView>::Retain(inspected)),
      inspector_(base::GObjectPtr<WebKitWebInspector>::Retain(webkit_web_view_get_inspector(inspected))) {
  WebKitWebInspector* inspector = inspector_.get();
  attach_ = base::SignalConnection(inspector, g_signal_connect(inspector, "attach", G_CALLBACK(OnAttach), this));
  open_window_ =
      base::SignalConnection(inspector, g_signal_connect(inspector, "open-window", G_CALLBACK(OnOpenWindow), this));
  closed_ = base::SignalConnection(inspector, g_signal_connect(inspector, "closed", G_CALLBACK(OnClosed), this));
}

DevToolsWindow::~DevToolsWindow() {
  attach_.Disconnect();
  open_window_.Disconnect();
  closed_.Disconnect();
  if (window_) webkit_web_inspector_close(inspector_.get());
  DestroyWindow();
}

void DevToolsWindow::Show() {
  if (window_) {
    gtk_window_present(GTK_WINDOW(window_));
    return;
  }
  // The engine opens no inspector for a view without developer extras. They stay on once the tools have been
  // opened: turned off and on again soon after a close, the engine no longer opens the tools.
  if (WebKitSettings* settings = webkit_web_view_get_settings(inspected_.get())) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
  }
  {
    // Showing the tools of a view whose extras were just turned on keeps a few engine blocks until exit.
    base::EngineOwnedAllocations engine_owned;
    webkit_web_inspector_show(inspector_.get());
  }
}

void DevToolsWindow::Close() {
  if (window_) webkit_web_inspector_close(inspector_.get());
}

gboolean DevToolsWindow::OnAttach(WebKitWebInspector*, gpointer self) {
  // Refusing the dock outright makes the engine close the tools; let it dock and detach right after.
  auto* tools = static_cast<DevToolsWindow*>(self);
  base::ThreadManager::PostWeakTask(base::kUiThreadId, *tools, [tools]() {
    webkit_web_inspector_detach(tools->inspector_.get());
  });
  return FALSE;
}

gboolean DevToolsWindow::OnOpenWindow(WebKitWebInspector* inspector, gpointer self) {
  auto* tools = static_cast<DevToolsWindow*>(self);
  GtkWidget* view = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector));
  if (!view) return FALSE;
  if (!tools->window_) {
    tools->window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(tools->window_), kTitle);
    gtk_window_set_default_size(GTK_WINDOW(tools->window_), kWidth, kHeight);
    g_signal_connect(tools->window_, "delete-event", G_CALLBACK(OnDeleteEvent), tools);
    CefManager::Instance().IncrementBrowserCount();
  }
  if (GtkWidget* old_parent = gtk_widget_get_parent(view); old_parent != tools->window_) {
    g_object_ref(view);
    if (old_parent) gtk_container_remove(GTK_CONTAINER(old_parent), view);
    gtk_container_add(GTK_CONTAINER(tools->window_), view);
    g_object_unref(view);
  }
  gtk_widget_show_all(tools->window_);
  gtk_window_present(GTK_WINDOW(tools->window_));
  return TRUE;
}

void DevToolsWindow::OnClosed(WebKitWebInspector*, gpointer self) {
  static_cast<DevToolsWindow*>(self)->DestroyWindow();
}

gboolean DevToolsWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // The close box ends the tools' page; "closed" then takes the window down.
  static_cast<DevToolsWindow*>(self)->Close();
  return TRUE;
}

void DevToolsWindow::DestroyWindow() {
  GtkWidget* window = std::exchange(window_, nullptr);
  if (!window) return;
  g_signal_handlers_disconnect_by_data(window, this);
  gtk_widget_destroy(window);
  CefManager::Instance().DecrementBrowserCount();
}

}  // namespace comp
