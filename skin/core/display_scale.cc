/*
 * Works out one scale from the desktop's window scale and font DPI, or from a configured number,
 * and converts lengths, points and rectangles with it. ParseScaleSetting gives 0 for text it
 * rejects; ComputeDisplayScale finds 0 out of range and falls back to the desktop's values. The
 * converters keep no state and differ in rounding: to nearest for geometry, outward for areas,
 * down for points.
 */
#include "skin/core/display_scale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {

namespace {

constexpr double kBaseDpi = 96.0;

bool InRange(double v) { return std::isfinite(v) && v >= kMinDisplayScale && v <= kMaxDisplayScale; }

}  // namespace

DisplayScale ComputeDisplayScale(int window_scale, int xft_dpi, double configured) {
  DisplayScale scale;
  scale.window_scale = std::clamp(window_scale, 1, 8);
  if (xft_dpi > 0) scale.font_dpi_zoom = xft_dpi / 1024.0 / kBaseDpi;
  // A configured value replaces the factor alone. The two fields above are filled first because
  // kit() and page_zoom() divide by them.
  if (InRange(configured)) {
    scale.factor = configured;
    return scale;
  }
  // 101 dpi gives 1.052 * 8 = 8.4, so 1.0; 102 dpi gives 8.5, which rounds up to 9, so 1.125.
  const double dpi_part = std::round(scale.font_dpi_zoom * 8) / 8;
  scale.factor = std::clamp(scale.window_scale * dpi_part, kMinDisplayScale, kMaxDisplayScale);
  return scale;
}

double ParseScaleSetting(std::string_view text) {
  std::string value(text);
  bool percent = false;
  if (!value.empty() && value.back() == '%') {
    percent = true;
    value.pop_back();
  }
  // Digits and one point only: no sign, exponent, hex, "inf" or "nan"; the locale's decimal point plays no part.
  if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(value.begin(), value.end(), '.') > 1 || value == ".") {
    return 0;
  }
  double number = 0;
  double unit = 1;
  bool fraction = false;
  for (char c : value) {
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (fraction) {
      // Each further digit weighs a tenth of the one before: "1.25" adds 2 * 0.1, then 5 * 0.01.
      unit /= 10;
      number += (c - '0') * unit;
    } else {
      number = number * 10 + (c - '0');
      if (number > 1e6) return 0;
    }
  }
  if (percent) number /= 100;
  return InRange(number) ? number : 0;
}

int ScaleLength(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

Rect ScaleRect(const Rect& r, double scale) {
  // At 1.5 a rectangle from 1 to 4 starts at 2 and gets width 5 (4.5 rounded), so it ends at 7,
  // where scaling its right edge would give 6.
  const int left = ScaleLength(r.left, scale);
  const int top = ScaleLength(r.top, scale);
  return {left, top, left + ScaleLength(r.width(), scale), top + ScaleLength(r.height(), scale)};
}

Rect ScaleRectOut(const Rect& r, double scale) {
  return {static_cast<int>(std::floor(r.left * scale)), static_cast<int>(std::floor(r.top * scale)),
          static_cast<int>(std::ceil(r.right * scale)), static_cast<int>(std::ceil(r.bottom * scale))};
}

Point UnscalePoint(double x, double y, double scale) {
  // A cast alone would cut towards zero and put -0.5 in pixel 0; floor puts it in pixel -1.
  return {static_cast<int>(std::floor(x / scale)), static_cast<int>(std::floor(y / scale))};
}

Rect UnscaleRectOut(const Rect& r, double scale) {
  return {static_cast<int>(std::floor(r.left / scale)), static_cast<int>(std::floor(r.top / scale)),
          static_cast<int>(std::ceil(r.right / scale)), static_cast<int>(std::ceil(r.bottom / scale))};
}

Rect UnscaleRect(const Rect& r, double scale) {
  const int left = static_cast<int>(std::lround(r.left / scale));
  const int top = static_cast<int>(std::lround(r.top / scale));
  return {left, top, left + static_cast<int>(std::lround(r.width() / scale)),
          top + static_cast<int>(std::lround(r.height() / scale))};
}

}  // namespace ui
