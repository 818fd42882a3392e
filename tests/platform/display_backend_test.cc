// Which display the windows go to: X11 wherever an X display is reachable, native Wayland only without one.
#include "platform/display_backend.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayChoice;

TEST(DisplayBackendTest, X11WhereverItIsReachable) {
  struct Case {
    const char* gdk_backend;
    const char* display;
    const char* wayland;
    bool x_reachable;
    DisplayChoice want;
  };
  const Case cases[] = {
      {nullptr, ":0", nullptr, false, DisplayChoice::kX11},               // X11 session (GTK reports a dead one)
      {nullptr, ":0", "wayland-0", true, DisplayChoice::kX11},            // Wayland session with XWayland
      {nullptr, ":0", "wayland-0", false, DisplayChoice::kWaylandOnly},   // XWayland named but not answering
      {nullptr, nullptr, "wayland-0", false, DisplayChoice::kWaylandOnly},
      {nullptr, "", "wayland-0", false, DisplayChoice::kWaylandOnly},
      {"wayland", ":0", "wayland-0", true, DisplayChoice::kAsGiven},      // the player's own choice stands
      {nullptr, nullptr, nullptr, false, DisplayChoice::kAsGiven},        // no display: GTK says so
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.gdk_backend ? c.gdk_backend : "-") << " " << (c.display ? c.display : "-")
                                      << " " << (c.wayland ? c.wayland : "-") << " " << c.x_reachable);
    EXPECT_EQ(platform::ChooseDisplay(c.gdk_backend, c.display, c.wayland, c.x_reachable), c.want);
  }
}

}  // namespace
