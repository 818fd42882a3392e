/*
 * Paints filled shapes, borders and text through Cairo and Pango, and measures text. The fills and
 * borders set a source, build a path and paint it between a save and a restore. For text,
 * MakeLayout turns string, font and options into a Pango layout, and ShowLayout aligns, clips and
 * paints it. DrawText and MeasureText build a fresh layout for each non-empty text, while
 * TextLayout keeps its last layout and last measured size, each under a key, and rebuilds when the
 * key differs.
 */
#include "skin/core/render.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "base/gobject_ptr.h"
#include "skin/core/global_manager.h"

namespace ui {
namespace {

PangoContext* SharedContext() {
  // One context for measuring and laying out text on the UI thread; layouts are shown on any Cairo target.
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    return c;
  }();
  return context;
}

PangoFontDescription* FallbackFont() {
  static PangoFontDescription* desc = [] {
    PangoFontDescription* d = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
    return d;
  }();
  return desc;
}

// Adds the path without painting it. Radii are held to half the sides, so a 20 by 10 box with
// radii 8 and 8 gets 8 and 5; a radius of 0 gives a plain rectangle.
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  auto corner = [&](double cx, double cy, double a1, double a2) {
    // The scale turns a unit circle into the corner's ellipse. It is undone before painting so
    // that a later stroke keeps an even line width; the path points stay.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a1, a2);
    cairo_restore(cr);
  };
  corner(x + w - rx, y + ry, -M_PI / 2, 0);
  corner(x + w - rx, y + h - ry, 0, M_PI / 2);
  corner(x + rx, y + h - ry, M_PI / 2, M_PI);
  corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A layout for the text; `width` > 0 limits the width (wrapping or ellipsis), `height` > 0 the height.
base::GObjectPtr<PangoLayout> MakeLayout(const std::string& text, const std::string& font_id,
                                         const TextOptions& options, int width, int height) {
  auto layout = base::GObjectPtr<PangoLayout>::Adopt(pango_layout_new(SharedContext()));
  const FontInfo* font = GlobalManager::GetFont(font_id);
  pango_layout_set_font_description(layout.get(), font && font->desc ? font->desc : FallbackFont());
  if (font && font->underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  if (options.single_line) {
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    if (width > 0 && options.end_ellipsis) {
      pango_layout_set_width(layout.get(), width * PANGO_SCALE);
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
  } else if (width > 0) {
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    // With line_limit the height stays unset, because ShowLayout itself drops the lines that do
    // not fit.
    if (height > 0 && options.end_ellipsis && !options.line_limit) {
      pango_layout_set_height(layout.get(), height * PANGO_SCALE);
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
  }
  return layout;
}

}  // namespace

// Takes the length of the transformed x unit vector, so rotation does not change the result; a
// scale of 1.5 on a surface with device scale 2 gives 3.
double DeviceScaleOf(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
  return std::hypot(m.xx, m.yx) * sx;
}

// Alpha is the top byte and is not premultiplied: 0x80FF0000 with alpha 0.5 gives full red at
// about 0.25 opacity. The source stays set, so callers here save and restore around it.
void SetSourceArgb(cairo_t* cr, Argb c, double alpha) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0 * alpha);
}

void FillRect(cairo_t* cr, const Rect& rect, Argb color) {
  if ((color >> 24) == 0 || rect.IsEmpty()) return;
  cairo_save(cr);
  SetSourceArgb(cr, color);
  cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void FillGradient(cairo_t* cr, const Rect& rect, Argb from, Argb to) {
  if (rect.IsEmpty()) return;
  cairo_save(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, rect.top, 0, rect.bottom);
  auto stop = [p](double at, Argb c) {
    cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
  };
  stop(0, from);
  stop(1, to);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void FillRoundRect(cairo_t* cr, const Rect& rect, Size round, Argb color) {
  if ((color >> 24) == 0 || rect.IsEmpty()) return;
  cairo_save(cr);
  SetSourceArgb(cr, color);
  // The round size holds full diameters, so {10, 6} gives radii 5 and 3.
  RoundRectPath(cr, rect.left, rect.top, rect.width(), rect.height(), round.cx / 2.0, round.cy / 2.0);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The side bands take the full height and the other two fit between them, so corners are not
// painted twice, which a translucent colour would show. With sides 2 wide on a width of 100, the
// top band runs from 2 to 98.
void DrawBorderSides(cairo_t* cr, const Rect& r, const Rect& w, Argb color) {
  if ((color >> 24) == 0) return;
  FillRect(cr, {r.left, r.top, r.left + w.left, r.bottom}, color);
  FillRect(cr, {r.right - w.right, r.top, r.right, r.bottom}, color);
  FillRect(cr, {r.left + w.left, r.top, r.right - w.right, r.top + w.top}, color);
  FillRect(cr, {r.left + w.left, r.bottom - w.bottom, r.right - w.right, r.bottom}, color);
}

void DrawRoundBorder(cairo_t* cr, const Rect& rect, int width, Size round, Argb color) {
  if ((color >> 24) == 0 || width <= 0 || rect.IsEmpty()) return;
  cairo_save(cr);
  SetSourceArgb(cr, color);
  // A stroke straddles its path, so the path is moved in by half the width. With width 2 and round
  // 10 the path radius is 4 and the outer edge's is 5, as in FillRoundRect.
  const double half = width / 2.0;
  RoundRectPath(cr, rect.left + half, rect.top + half, rect.width() - width, rect.height() - width,
                std::max(0.0, round.cx / 2.0 - half), std::max(0.0, round.cy / 2.0 - half));
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Narrows the clip already in force and leaves it so; the caller must bracket the clipped drawing
// with cairo_save and cairo_restore.
void ClipRoundRect(cairo_t* cr, const Rect& rect, Size round) {
  RoundRectPath(cr, rect.left, rect.top, rect.width(), rect.height(), round.cx / 2.0, round.cy / 2.0);
  cairo_clip(cr);
}

namespace {

void ShowLayout(cairo_t* cr, PangoLayout* layout, const Rect& rect, Argb color, const TextOptions& options) {
  const unsigned f = options.style.flags;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  if (!options.single_line) {
    pango_layout_set_alignment(layout, (f & TextStyle::kCenter)  ? PANGO_ALIGN_CENTER
                                       : (f & TextStyle::kRight) ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
  }
  int text_h = logical.height;
  int clip_h = rect.height();
  if (options.line_limit && !options.single_line) {
    // Only whole lines: stop at the last line that fits.
    int fit = 0;
    // Line ranges count from the layout's top. Three lines of 16 pixels in a height of 40 end at
    // 16, 32 and 48, so fit is 32; if even the first is too tall, it stays 0 and the clip hides
    // the text.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      int y0, y1;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      if (PANGO_PIXELS_CEIL(y1) > rect.height()) break;
      fit = PANGO_PIXELS_CEIL(y1);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    clip_h = fit;
    text_h = std::min(text_h, fit);
  }
  int x = rect.left;
  // Pango aligns only within a layout width, so a layout without one is placed by hand. Single
  // lines are too, as their alignment is never set on the layout.
  if (options.single_line || pango_layout_get_width(layout) < 0) {
    if (f & TextStyle::kCenter) {
      x += (rect.width() - logical.width) / 2;
    } else if (f & TextStyle::kRight) {
      x += rect.width() - logical.width;
    }
    x -= logical.x;
  }
  int y = rect.top;
  if (f & TextStyle::kVCenter) {
    y += (rect.height() - text_h) / 2;
  } else if (f & TextStyle::kBottom) {
    y += rect.height() - text_h;
  }
  cairo_save(cr);
  // Only line_limit makes clip_h smaller. The clip follows the text, so 32 of 40 pixels centred
  // start 4 down and end at 36, hiding the next line.
  if (clip_h < rect.height()) {
    cairo_rectangle(cr, rect.left, std::max(rect.top, y), rect.width(), clip_h);
  } else {
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
  }
  cairo_clip(cr);
  SetSourceArgb(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace

void DrawText(cairo_t* cr, const Rect& rect, const std::string& text, const std::string& font_id, Argb color,
              const TextOptions& options) {
  if (text.empty() || rect.IsEmpty() || (color >> 24) == 0) return;
  auto layout = MakeLayout(text, font_id, options, rect.width(), rect.height());
  ShowLayout(cr, layout.get(), rect, color, options);
}

Size MeasureText(const std::string& text, const std::string& font_id, const TextOptions& options, int max_width) {
  if (text.empty()) return {};
  TextOptions measure = options;
  // The natural size is wanted, so ellipsis is off; single lines also ignore max_width.
  measure.end_ellipsis = false;
  auto layout = MakeLayout(text, font_id, measure, options.single_line ? 0 : max_width, 0);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  return {logical.width, logical.height};
}

Size TextLayout::Measure(const std::string& text, const std::string& font_id, const TextOptions& options,
                         int max_width) {
  // The key is normalised the way MeasureText treats its input, so a new width limit on a single
  // line still hits. The font pointer is included so that an id resolving to another font misses.
  Key key{text, font_id, GlobalManager::GetFont(font_id), options, options.single_line ? 0 : max_width, 0};
  key.options.end_ellipsis = false;
  if (!measured_ || !(key == measure_key_)) {
    measured_size_ = MeasureText(text, font_id, options, max_width);
    measure_key_ = std::move(key);
    measured_ = true;
  }
  return measured_size_;
}

void TextLayout::Draw(cairo_t* cr, const Rect& rect, const std::string& text, const std::string& font_id, Argb color,
                      const TextOptions& options) {
  if (text.empty() || rect.IsEmpty() || (color >> 24) == 0) return;
  // Colour and position are left out: ShowLayout applies both at paint time, so a moved or
  // recoloured text reuses its layout.
  Key key{text, font_id, GlobalManager::GetFont(font_id), options, rect.width(), rect.height()};
  if (!draw_layout_ || !(key == draw_key_)) {
    draw_layout_ = MakeLayout(text, font_id, options, rect.width(), rect.height());
    draw_key_ = std::move(key);
  }
  ShowLayout(cr, draw_layout_.get(), rect, color, options);
}

}  // namespace ui
