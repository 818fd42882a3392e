/*
 * Paints a bar filled in proportion to where the value lies between the minimum and the maximum.
 * The setters store numbers as given and ask for a repaint; painting turns the value into a
 * fraction, the fraction into a rectangle within the progress area, and fills that with the colour
 * first and the image over it. Changing the value also sends an event.
 */
#include "skin/controls/progress.h"

#include <algorithm>
#include <cmath>

#include "skin/core/global_manager.h"
#include "skin/markup/values.h"
#include "skin/core/part_image.h"

namespace ui {

// The cast to unsigned matters: bytes from 0x80 up would be negative in a signed char and count as
// blanks.
std::string TrimLeadingSpace(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && static_cast<unsigned char>(value[i]) <= 32) ++i;
  return value.substr(i);
}

Progress::Progress() {
  fixed_height_ = 12;
  text_style_.flags = TextStyle::kCenter | TextStyle::kTop | TextStyle::kSingleLine;
  end_ellipsis_ = false;
}

const AttributeTable& Progress::Attributes() {
  using enum AttributeEffect;
  using P = Progress;
  static constexpr AttributeEntry kEntries[] = {
      BoolEntry<&P::SetHorizontal, &P::horizontal_>("hor"),
      BoolEntry<&P::stretch_fore_>("isstretchfore", kRepaint),
      IntEntry<&P::SetMaxValue, &P::max_>("max"),
      IntEntry<&P::SetMinValue, &P::min_>("min"),
      Entry<P>(
          "progresscolor", [](P& p, std::string_view v) { p.progress_color_ = TrimLeadingSpace(std::string(v)); },
          [](const P& p) { return p.progress_color_; }, kRepaint),
      Entry<P>(
          "progressimage", [](P& p, std::string_view v) { p.progress_image_.SetDescriptor(std::string(v)); },
          [](const P& p) { return p.progress_image_.descriptor(); }, kRepaint),
      IntEntry<&P::SetValue, &P::value_>("value"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &LabelTemplate<Control>::Attributes());
  return kTable;
}

void Progress::SetHorizontal(bool h) {
  horizontal_ = h;
  Invalidate();
}

void Progress::SetMinValue(int v) {
  min_ = v;
  Invalidate();
}

void Progress::SetMaxValue(int v) {
  max_ = v;
  Invalidate();
}

void Progress::SetValue(int v) {
  // The same value again sends no event, so a handler that sets the current value back does not
  // loop.
  if (value_ == v) return;
  value_ = v;
  Invalidate();
  // Last: a handler may remove the control.
  SendEvent(EventType::kValueChange);
}

double Progress::Fraction() const {
  // Subtracted as doubles, since max minus min can overflow an int.
  const double span = static_cast<double>(max_) - min_;
  // An empty or reversed range counts as nothing filled and never reaches the division.
  if (span <= 0) return 0;
  // With min 50, max 150 and value 75 this gives 0.25; a value of 200 is held at 1.
  return std::clamp((static_cast<double>(value_) - min_) / span, 0.0, 1.0);
}

Rect Progress::FilledRect(const Rect& r) const {
  const double f = Fraction();
  if (horizontal_) {
    return {r.left, r.top, r.left + static_cast<int>(std::lround(r.width() * f)), r.bottom};
  }
  // At a fraction of 0.25 and a height of 40, the top edge lies 10 above the bottom.
  return {r.left, r.bottom - static_cast<int>(std::lround(r.height() * f)), r.right, r.bottom};
}

void Progress::ReleaseImages() {
  Control::ReleaseImages();
  progress_image_.Release();
}

void Progress::PaintStatusImage(cairo_t* cr) {
  LabelTemplate<Control>::PaintStatusImage(cr);
  const Rect filled = FilledRect(ProgressArea());
  if (filled.IsEmpty()) return;
  if (!progress_color_.empty()) FillRect(cr, filled, GlobalManager::GetTextColor(progress_color_));
  if (progress_image_.empty()) return;
  if (stretch_fore_) {
    DrawImageInPart(cr, progress_image_, GetWindowResourcePath(), rect_, filled);
  } else {
    // Cut to the filled part: the image lies over the whole bar and only the filled part shows.
    cairo_save(cr);
    cairo_rectangle(cr, filled.left, filled.top, filled.width(), filled.height());
    cairo_clip(cr);
    DrawImageInPart(cr, progress_image_, GetWindowResourcePath(), rect_, ProgressArea());
    cairo_restore(cr);
  }
}

}  // namespace ui
