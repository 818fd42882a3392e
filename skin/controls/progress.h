// Progress bar: a filled part from "min" to "value" of "max", drawn with "progresscolor" and/or "progressimage",
// horizontal or (with hor="false") filling from the bottom up. Text is centred horizontally.
#pragma once

#include <string>

#include "skin/controls/label.h"

namespace ui {

class Progress : public LabelTemplate<Control> {
 public:
  Progress();
  std::string GetType() const override { return "Progress"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool h);
  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  int GetValue() const { return value_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  // Sets the value as given; drawing holds it within min..max.
  virtual void SetValue(int v);
  bool IsStretchForeImage() const { return stretch_fore_; }
  const ColorName& GetProgressColor() const { return progress_color_; }
  Image& GetProgressImage() { return progress_image_; }
  void ReleaseImages() override;

  // The filled part of `area` (window coordinates) for the current value.
  Rect FilledRect(const Rect& area) const;
  // The area the bar fills: the whole control here, inside the bar padding for a slider.
  virtual Rect ProgressArea() const { return rect_; }
  // Fraction 0..1 of the way from min to max.
  double Fraction() const;

 protected:
  void PaintStatusImage(cairo_t* cr) override;

  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool stretch_fore_ = true;
  ColorName progress_color_;
  Image progress_image_;
};

// Skips leading whitespace of a colour name ("progresscolor", "bgcolor", ...).
std::string TrimLeadingSpace(const std::string& value);

}  // namespace ui
