/*
 * Picks the GDK backend from three environment variables. SelectDisplayBackend gathers them,
 * probes the X display if needed and applies the verdict of ChooseDisplay, which touches no
 * display itself.
 */
#include "platform/display_backend.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <glib.h>

#include <cstdio>

namespace platform {

namespace {

bool IsSet(const char* value) { return value && value[0] != '\0'; }

}  // namespace

DisplayChoice ChooseDisplay(const char* gdk_backend, const char* x_display, const char* wayland_display,
                            bool x_reachable) {
  if (IsSet(gdk_backend)) return DisplayChoice::kAsGiven;
  // With only DISPLAY set, X11 is chosen even though x_reachable is false, as there is nothing to
  // fall back to. With both set, an unanswered probe leads to kWaylandOnly.
  if (IsSet(x_display) && (x_reachable || !IsSet(wayland_display))) return DisplayChoice::kX11;
  if (IsSet(wayland_display)) return DisplayChoice::kWaylandOnly;
  return DisplayChoice::kAsGiven;
}

void SelectDisplayBackend() {
  const char* gdk_backend = g_getenv("GDK_BACKEND");
  const char* x_display = g_getenv("DISPLAY");
  const char* wayland_display = g_getenv("WAYLAND_DISPLAY");
  bool x_reachable = false;
  // Connecting is the only real test: DISPLAY can name a server that is gone.
  if (!IsSet(gdk_backend) && IsSet(x_display) && IsSet(wayland_display)) {
    if (Display* display = XOpenDisplay(x_display)) {
      x_reachable = true;
      XCloseDisplay(display);
    }
  }
  switch (ChooseDisplay(gdk_backend, x_display, wayland_display, x_reachable)) {
    case DisplayChoice::kX11:
      gdk_set_allowed_backends("x11");
      break;
    case DisplayChoice::kWaylandOnly:
      gdk_set_allowed_backends("wayland");
      std::fprintf(stderr, "%s\n", kWaylandOnlyNotice);
      break;
    case DisplayChoice::kAsGiven:
      break;
  }
}

}  // namespace platform
