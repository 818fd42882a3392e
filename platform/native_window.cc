/*
 * Wraps the GDK and Xlib calls that depend on the monitor or the display type. The X11 macros are
 * valid only for X11 objects, so each use follows a type check, and other displays get a neutral
 * answer.
 */
#include "platform/native_window.h"

#include <gdk/gdkx.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// Tries the window's own monitor, then the primary one, then the first, since a display need not
// name a primary monitor.
GdkMonitor* MonitorFor(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  if (GdkWindow* w = gtk_widget_get_window(window)) {
    if (GdkMonitor* m = gdk_display_get_monitor_at_window(display, w)) return m;
  }
  if (GdkMonitor* m = gdk_display_get_primary_monitor(display)) return m;
  return gdk_display_get_monitor(display, 0);
}

}  // namespace

GdkRectangle WorkAreaOf(GtkWidget* window) {
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* m = MonitorFor(window)) gdk_monitor_get_workarea(m, &area);
  return area;
}

GdkRectangle WorkAreaAt(GdkDisplay* display, int x, int y) {
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y)) gdk_monitor_get_workarea(m, &area);
  return area;
}

bool WindowManagerMaximizes(GtkWidget* window) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  // Without X11 there is no hint to query, so the window manager is assumed to do it.
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

void SetWindowClass(GtkWidget* window, const std::string& instance, const std::string& window_class) {
  GdkWindow* gw = gtk_widget_get_window(window);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return;
  // XClassHint wants writable char pointers, so the const arguments are copied; the copies outlive
  // the call.
  std::string res_name = instance, res_class = window_class;
  XClassHint hint{res_name.data(), res_class.data()};
  XSetClassHint(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), &hint);
}

unsigned long XidOf(GtkWidget* window) {
  GdkWindow* gw = gtk_widget_get_window(window);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return 0;
  return GDK_WINDOW_XID(gw);
}

void PresentWindow(GtkWindow* window) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
  // Fetching the server time is a round trip to the X server and needs a realised window.
  if (gw && GDK_IS_X11_WINDOW(gw)) gtk_window_present_with_time(window, gdk_x11_get_server_time(gw));
  else gtk_window_present(window);
}

}  // namespace platform
