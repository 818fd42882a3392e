// The one scale of the whole client on a scaled desktop.
//
// Skins are designed in skin pixels. GTK draws its own widgets at a whole-number window scale s (GDK_SCALE or the
// desktop's XSETTINGS) times what the font DPI adds beyond it (Xft.dpi against 96): that product is the client's
// scale f, unless config.ini names one. GTK already turns its logical coordinates into s device pixels; the kit
// applies the rest, r = f / s, itself: native window geometry, drawing, pointer coordinates and native children
// are skin pixels times r in GTK's logical coordinates.
#pragma once

#include <string_view>

#include "skin/markup/geometry.h"

namespace ui {

// The range a scale may take, automatic or configured.
inline constexpr double kMinDisplayScale = 0.5;
inline constexpr double kMaxDisplayScale = 4.0;

struct DisplayScale {
  // GTK's whole-number window scale (device pixels per logical pixel).
  int window_scale = 1;
  // Device pixels per skin pixel.
  double factor = 1.0;
  // What GTK's font DPI alone adds (gtk-xft-dpi against 96), unrounded: the engine zooms pages by it on its own.
  double font_dpi_zoom = 1.0;

  // Logical (GTK) pixels per skin pixel.
  double kit() const { return factor / window_scale; }
  // The zoom a web view needs on top of the engine's own font-DPI zoom, so that its page is laid out in the
  // designed CSS viewport (the view's skin size) at every scale.
  double page_zoom() const { return kit() / font_dpi_zoom; }
  bool operator==(const DisplayScale&) const = default;
};

// The scale from GTK's window scale and its font DPI (`xft_dpi` in 1024ths of a dot per inch, as GtkSettings'
// "gtk-xft-dpi" has it; <= 0 when the desktop sets none), or from `configured` when that is > 0. The DPI part is
// rounded to eighths, so that a desktop at 97 or 101 dpi keeps sharp unscaled art.
DisplayScale ComputeDisplayScale(int window_scale, int xft_dpi, double configured);

// The value of "[display] scale=" in config.ini: a number ("1.5") or a percentage ("150%"). 0 stands for
// automatic: an empty value, "auto", and anything unreadable or outside 0.5..4.
double ParseScaleSetting(std::string_view text);

// Skin pixels to native ones: positions round to the nearest pixel, sizes are rounded on their own so that a
// skin size always becomes the same native size wherever it stands.
int ScaleLength(int length, double scale);
Rect ScaleRect(const Rect& rect, double scale);
// An area to repaint: the native pixels the skin area touches (rounded outward).
Rect ScaleRectOut(const Rect& rect, double scale);
// Native to skin pixels: the skin pixel that holds a native point, and a native area's skin pixels (outward).
Point UnscalePoint(double x, double y, double scale);
Rect UnscaleRectOut(const Rect& rect, double scale);
// A native rectangle (a window's, the work area) in skin pixels, the inverse of ScaleRect.
Rect UnscaleRect(const Rect& rect, double scale);

}  // namespace ui
