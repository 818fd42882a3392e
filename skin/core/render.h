// Drawing primitives of the window kit over Cairo and Pango: colours, gradients, borders, text.
//
// Coordinates are window client coordinates; every function leaves the Cairo state as it found it.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/gobject_ptr.h"

#include "skin/markup/geometry.h"

namespace ui {

// Text alignment flags of the label set.
struct TextStyle {
  enum : unsigned {
    kLeft = 0,
    kCenter = 1,
    kRight = 2,
    kTop = 0,
    kVCenter = 4,
    kBottom = 8,
    kSingleLine = 0x20,
  };
  unsigned flags = kLeft | kTop;
  bool operator==(const TextStyle&) const = default;
};

// Text drawing options beyond the alignment.
struct TextOptions {
  TextStyle style;
  bool single_line = true;
  bool end_ellipsis = true;
  bool line_limit = false;  // only whole lines are drawn
};

using Argb = uint32_t;

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const {
    if (s) cairo_surface_destroy(s);
  }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Device pixels per user unit of `cr` (its transformation and its surface's device scale), 1 when unscaled.
double DeviceScaleOf(cairo_t* cr);
void SetSourceArgb(cairo_t* cr, Argb color, double alpha = 1.0);
void FillRect(cairo_t* cr, const Rect& rect, Argb color);
// A gradient from `from` (top) to `to` (bottom).
void FillGradient(cairo_t* cr, const Rect& rect, Argb from, Argb to);
// Fills `rect` with round corners (an ellipse of round.cx by round.cy).
void FillRoundRect(cairo_t* cr, const Rect& rect, Size round, Argb color);
// Border bands inside `rect` with per-side widths.
void DrawBorderSides(cairo_t* cr, const Rect& rect, const Rect& widths, Argb color);
// A rounded border line of `width` inside `rect`.
void DrawRoundBorder(cairo_t* cr, const Rect& rect, int width, Size round, Argb color);
// Clips to a rounded rectangle (for content inside a rounded border).
void ClipRoundRect(cairo_t* cr, const Rect& rect, Size round);

// Draws text in `rect` with the font of `font_id` (empty: the default font) and options.
void DrawText(cairo_t* cr, const Rect& rect, const std::string& text, const std::string& font_id, Argb color,
              const TextOptions& options);
// The size of the text; `max_width` > 0 wraps multi-line text at that width.
Size MeasureText(const std::string& text, const std::string& font_id, const TextOptions& options,
                 int max_width = 0);

// A text laid out once and kept between paints and measurements; it is laid out again only when its text, font,
// options or size change. Controls hold one per text they draw.
class TextLayout {
 public:
  Size Measure(const std::string& text, const std::string& font_id, const TextOptions& options, int max_width = 0);
  void Draw(cairo_t* cr, const Rect& rect, const std::string& text, const std::string& font_id, Argb color,
            const TextOptions& options);

 private:
  struct Key {
    std::string text;
    std::string font_id;
    const void* font = nullptr;
    TextOptions options;
    int width = -1;
    int height = -1;
    bool operator==(const Key& o) const {
      return text == o.text && font_id == o.font_id && font == o.font && options.style == o.options.style &&
             options.single_line == o.options.single_line && options.end_ellipsis == o.options.end_ellipsis &&
             options.line_limit == o.options.line_limit && width == o.width && height == o.height;
    }
  };
  Key measure_key_;
  bool measured_ = false;
  Size measured_size_;
  Key draw_key_;
  base::GObjectPtr<PangoLayout> draw_layout_;
};

}  // namespace ui
