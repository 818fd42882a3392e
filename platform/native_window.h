// The desktop's part of a native window: the monitor's work area, X11 window hints and ids, activation. The window
// kit's GTK layer and the combo's drop-down window use these; nothing here knows the kit.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform {

// The work area (screen minus panels) of the monitor that holds `window` (the primary monitor when it is not shown
// yet); all zero when the display has no monitor.
GdkRectangle WorkAreaOf(GtkWidget* window);
// The work area of the monitor at a point of `display`'s screen.
GdkRectangle WorkAreaAt(GdkDisplay* display, int x, int y);

// Whether the window manager maximizes windows itself (a window manager that supports the maximized state on
// X11; always on other displays).
bool WindowManagerMaximizes(GtkWidget* window);

// Sets the X11 WM_CLASS of a realised window (instance and class); nothing on other displays.
void SetWindowClass(GtkWidget* window, const std::string& instance, const std::string& window_class);

// The X11 window id of a realised window; 0 before it is realised or on other displays.
unsigned long XidOf(GtkWidget* window);

// Shows and activates `window`, with a fresh server timestamp on X11 so that the window manager's focus-stealing
// prevention does not refuse an activation the program asked for.
void PresentWindow(GtkWindow* window);

}  // namespace platform
