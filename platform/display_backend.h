// Which display the windows go to. They place themselves (the login window docks over the start window), which only
// X11 lets a client do: on a Wayland session the client uses X11 through XWayland whenever an X display is
// reachable, and runs as a native Wayland client only when there is none.
#pragma once

#include <string>

namespace platform {

enum class DisplayChoice {
  kAsGiven,      // GDK_BACKEND names a backend, or there is no display at all: GDK decides
  kX11,          // an X display is named: X11 only
  kWaylandOnly,  // a Wayland display and no X display: native Wayland, windows cannot place themselves
};

// The values of GDK_BACKEND, DISPLAY and WAYLAND_DISPLAY (null when unset); `x_reachable` tells whether the X
// display answers (asked only where it matters: both displays named).
DisplayChoice ChooseDisplay(const char* gdk_backend, const char* x_display, const char* wayland_display,
                            bool x_reachable);

// Applies the choice for this process; call before GTK opens a display. Says on standard error what a native
// Wayland session costs.
void SelectDisplayBackend();

inline constexpr char kWaylandOnlyNotice[] =
    "quellvarn: no X display is reachable, so the windows run as native Wayland windows. "
    "Wayland does not let a program place its windows: the login window is not docked over the start window and "
    "the windows open where the desktop puts them. Install XWayland (Debian package \"xwayland\") to get them back.";

}  // namespace platform
