/*
 * Draws progress as a ring instead of a bar when "circular" is set: a full background circle, an
 * arc over it from the top, and an optional indicator image at the arc's end. Arc and indicator
 * both take their angle from ArcEndDegrees, so they stay together in either direction.
 */
#include "skin/controls/circle_progress.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "skin/core/global_manager.h"
#include "skin/core/image.h"
#include "skin/markup/paths.h"
#include "skin/markup/values.h"

namespace ui {

CircleProgress::CircleProgress() = default;
CircleProgress::~CircleProgress() = default;

const AttributeTable& CircleProgress::Attributes() {
  using enum AttributeEffect;
  using P = CircleProgress;
  // Colours are resolved through the colour table when set.
  static constexpr auto kColor = [](std::string_view v) {
    return GlobalManager::GetTextColor(TrimLeadingSpace(std::string(v)));
  };
  static constexpr AttributeEntry kEntries[] = {
      Entry<P>(
          "bgcolor", [](P& p, std::string_view v) { p.bg_color_ = kColor(v); }, nullptr, kRepaint),
      ClampedIntEntry<&P::circle_width_, 0, kMaxSkinLength>("circlewidth", kRepaint),
      BoolEntry<&P::circular_>("circular", kRepaint),
      BoolEntry<&P::clockwise_>("clockwise", kRepaint),
      Entry<P>(
          "fgcolor", [](P& p, std::string_view v) { p.fg_color_ = kColor(v); }, nullptr, kRepaint),
      Entry<P>(
          "gradientcolor",
          [](P& p, std::string_view v) {
            p.gradient_color_ = kColor(v);
            // A flag of its own, so that an end colour of 0 still counts as a gradient.
            p.has_gradient_ = true;
          },
          nullptr, kRepaint),
      TextEntry<&P::SetIndicator, &P::indicator_path_>("indicator"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Progress::Attributes());
  return kTable;
}

void CircleProgress::SetIndicator(const std::string& value) {
  indicator_path_.clear();
  indicator_.reset();
  if (!value.empty()) {
    std::string path = value;
    // A value that already names a regular file is used as it stands; others are resolved against
    // the resource folders. The path is kept only when an image was obtained, so after a failure
    // it reads as empty.
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
      path = markup::ResolveImagePath(value, GlobalManager::GetResourcePath(), GetWindowResourcePath());
    }
    indicator_ = ImageCache::Get(path);
    if (indicator_) indicator_path_ = path;
  }
  Invalidate();
}

double CircleProgress::ArcEndDegrees() const {
  // A Fraction() of 0.25 gives 90 clockwise and -90 the other way.
  const double sweep = 360.0 * Fraction();
  return clockwise_ ? sweep : -sweep;
}

void CircleProgress::PaintStatusImage(cairo_t* cr) {
  if (!circular_) {
    Progress::PaintStatusImage(cr);
    return;
  }
  LabelTemplate<Control>::PaintStatusImage(cr);
  const double w = std::max(1, circle_width_);
  const double cx = (rect_.left + rect_.right) / 2.0, cy = (rect_.top + rect_.bottom) / 2.0;
  // Cairo centres a stroke on its path, so half the line width comes off. A 100 by 60 control with
  // width 10 gets radius 25, and the ring's outer edge lies at 30, just inside the control.
  const double radius = std::min(rect_.width(), rect_.height()) / 2.0 - w / 2.0;
  if (radius <= 0) return;
  constexpr double kTop = -M_PI / 2;
  cairo_save(cr);
  cairo_set_line_width(cr, w);
  if (bg_color_ != 0) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    SetSourceArgb(cr, bg_color_);
    cairo_stroke(cr);
  }
  const double end = kTop + ArcEndDegrees() * M_PI / 180.0;
  if (fg_color_ != 0 && Fraction() > 0) {
    cairo_new_path(cr);
    if (clockwise_) {
      cairo_arc(cr, cx, cy, radius, kTop, end);
    } else {
      // cairo_arc raises an end angle below the start by a full turn, so a quarter
      // counterclockwise would come out as three quarters clockwise.
      cairo_arc_negative(cr, cx, cy, radius, kTop, end);
    }
    if (has_gradient_) {
      // The gradient runs across the control from its top left to its bottom right corner, not
      // along the arc.
      cairo_pattern_t* p = cairo_pattern_create_linear(rect_.left, rect_.top, rect_.right, rect_.bottom);
      auto stop = [p](double at, Argb c) {
        cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                          (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
      };
      stop(0, fg_color_);
      stop(1, gradient_color_);
      cairo_set_source(cr, p);
      cairo_stroke(cr);
      cairo_pattern_destroy(p);
    } else {
      SetSourceArgb(cr, fg_color_);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
  if (indicator_ && indicator_->frame(0)) {
    // The indicator's centre sits on the arc end, turned by the arc's angle (upright at the top).
    const double ex = cx + radius * std::cos(end), ey = cy + radius * std::sin(end);
    cairo_save(cr);
    cairo_translate(cr, ex, ey);
    cairo_rotate(cr, ArcEndDegrees() * M_PI / 180.0);
    // Offsets of minus half the size put the image's centre on the translated origin: a 20 by 10
    // image starts at (-10, -5).
    cairo_set_source_surface(cr, indicator_->frame(0), -indicator_->width() / 2.0, -indicator_->height() / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

}  // namespace ui
