// The inspect dump: a JSON picture of a window and its control tree, for black-box tests and skin authors.
//
// When QUELLVARN_INSPECT names a folder, every skin window writes `<window class name>-<X11 window id>.json` there
// after each layout and each change of visibility.
#pragma once

#include <string>

#include "skin/markup/geometry.h"

namespace ui {

class Control;

struct InspectWindow {
  std::string class_name;
  std::string title;
  Rect screen_rect;
  bool visible = false;
  unsigned long xid = 0;
  // Screen pixels per skin pixel: `screen_rect` is in screen pixels, control rectangles are scaled to them.
  double scale = 1.0;
};

// The JSON text for a window and its tree (`root` may be null). Control rectangles are given on the screen: the
// window's client area starts at its screen rectangle's top-left corner.
std::string InspectJson(const InspectWindow& window, const Control* root);

// Writes the dump into `folder` (replacing the file at once, never leaving a half-written one). False on failure.
bool WriteInspectFile(const std::string& folder, const InspectWindow& window, const Control* root);

// JSON string literal for UTF-8 text (quotes included); invalid UTF-8 bytes become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace ui
