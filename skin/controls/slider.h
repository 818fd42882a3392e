// Slider: a progress bar with a thumb. The mouse sets the value by pressing on the bar and dragging the thumb; the
// wheel and the arrow keys move it by "step" (Left/Down less, Right/Up more), Home and End to "min" and "max".
// Changes made by the user raise "valuechange".
#pragma once

#include <string>

#include "skin/controls/progress.h"

namespace ui {

class Slider : public Progress {
 public:
  Slider();
  std::string GetType() const override { return "Slider"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void HandleEvent(EventArgs& event) override;
  void ReleaseImages() override;

  int GetChangeStep() const { return step_; }
  void SetChangeStep(int step) { step_ = step; }
  Size GetThumbSize() const { return thumb_size_; }
  const Rect& GetProgressBarPadding() const { return bar_padding_; }
  // The bar inside the progress bar padding, and the thumb on it (window coordinates).
  Rect BarRect() const;
  Rect ProgressArea() const override { return BarRect(); }
  Rect ThumbRect() const;
  ControlState GetThumbState() const { return thumb_state_; }
  // The value a press at `pt` stands for.
  int ValueAt(Point pt) const;

 protected:
  void PaintStatusImage(cairo_t* cr) override;
  // Sets the value held within min..max and raises "valuechange" when it changed.
  void ChangeValueByUser(long long v);
  // Applies a key that moves the value; false for other keys. The slider may be gone when this returns.
  bool KeyMovesValue(unsigned key);

  int step_ = 1;
  Size thumb_size_{10, 10};
  Rect bar_padding_;
  StateImages thumb_images_;
  ControlState thumb_state_ = ControlState::kNormal;
  bool dragging_ = false;
};

}  // namespace ui
