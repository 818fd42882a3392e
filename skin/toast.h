// The kit's toast: a small window centred over its owner that shows a text for a while and closes itself.
//
// Skin folder "toast", file "toast.xml": a "content" label for the text and a "close_btn" shown while the mouse is
// over the toast. A double click and the close button close it early (Esc too, where the toast has the keyboard:
// a toast never takes activation, so the window it covers keeps its keys).
#pragma once

#include <string>

#include "skin/window_impl_base.h"

namespace ui {

class Toast : public WindowImplBase {
 public:
  // Shows a toast; `duration_ms` <= 0 keeps it until the user closes it. `owner` may be null. Answers the toast,
  // which the kit deletes once it has closed (bind weakly to it), or nullptr when its skin cannot be read.
  static Toast* ShowToast(const std::string& text, int duration_ms, WindowImplBase* owner);

  std::string GetWindowClassName() const override { return "Toast"; }
  void SetText(const std::string& text);
  void SetDuration(int duration_ms);

 protected:
  std::string GetSkinFolder() override { return "toast"; }
  std::string GetSkinFile() override { return "toast.xml"; }
  void InitWindow() override;
  bool OnKeyDown(unsigned keyval, unsigned modifiers) override;
  bool OnDoubleClick(Point client_point) override;
  void OnMouseInside(bool inside) override;

 private:
  Toast() = default;
  Control* close_button_ = nullptr;
};

}  // namespace ui
