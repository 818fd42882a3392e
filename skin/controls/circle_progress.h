// Circular progress: a ring ("bgcolor") with a progress arc ("fgcolor", or a gradient to "gradientcolor") starting
// at the top and running clockwise or anticlockwise; an "indicator" image turns with the end of the arc. With
// circular="false" it draws as a plain progress bar.
#pragma once

#include <memory>
#include <string>

#include "skin/controls/progress.h"

namespace ui {

class ImageData;

class CircleProgress : public Progress {
 public:
  CircleProgress();
  ~CircleProgress() override;
  std::string GetType() const override { return "CircleProgress"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  // "indicator": a plain image path, tried as written and then relative to the window's resource path.
  void SetIndicator(const std::string& path);

  bool IsCircular() const { return circular_; }
  bool IsClockwise() const { return clockwise_; }
  int GetCircleWidth() const { return circle_width_; }
  // Colours as resolved when applied (0: none, or a name the colour table did not know).
  Argb GetBgColor() const { return bg_color_; }
  Argb GetFgColor() const { return fg_color_; }
  Argb GetGradientColor() const { return gradient_color_; }
  bool HasGradient() const { return has_gradient_; }
  // The indicator's resolved file path ("" when none was found).
  const std::string& GetIndicatorPath() const { return indicator_path_; }
  // Angle of the arc's end in degrees clockwise from the top (negative when anticlockwise).
  double ArcEndDegrees() const;

 protected:
  void PaintStatusImage(cairo_t* cr) override;

 private:
  bool circular_ = true;
  bool clockwise_ = true;
  int circle_width_ = 1;
  Argb bg_color_ = 0, fg_color_ = 0, gradient_color_ = 0;
  bool has_gradient_ = false;
  std::string indicator_path_;
  std::shared_ptr<ImageData> indicator_;
};

}  // namespace ui
