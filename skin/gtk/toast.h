// The kit's toast: a small window centred over its owner that shows a text for a while and closes itself.
//
// Skin folder "toast", file "toast.xml": a "content" label for the text and a "close_btn" shown while the mouse is
// over the toast. A double click and the close button close it early, and so does Esc for the toast under the
// pointer or the one the player clicked last: a toast never takes activation, so the window it covers keeps its
// keys, and hands Esc over only while one of its toasts is chosen that way.
#pragma once

#include <memory>
#include <string>

#include "base/gobject_ptr.h"
#include "skin/gtk/window_impl_base.h"

namespace ui {

class Toast : public WindowImplBase {
 public:
  // Shows a toast; `duration_ms` <= 0 keeps it until the user closes it. `owner` may be null. `slot` stacks it
  // among other toasts: 0 is centred over the owner, each further slot one toast's height (and a gap) lower, as far
  // as the work area allows; the newest toast is on top. Answers the toast, which the kit deletes once it has
  // closed (bind weakly to it), or nullptr when its skin cannot be read.
  static Toast* ShowToast(const std::string& text, int duration_ms, WindowImplBase* owner, int slot = 0);
  // Esc pressed in any window of the program: closes the toast under the pointer, else the toast clicked last
  // while it is open. False when neither is there (the key is the window's then).
  static bool CloseChosenToast();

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
  // Only the kit deletes a toast; OpenWindow's hold before it is created may too.
  friend struct std::default_delete<Toast>;
  Toast() = default;
  ~Toast() override;
  Control* close_button_ = nullptr;
  base::SignalConnection pressed_;
};

}  // namespace ui
