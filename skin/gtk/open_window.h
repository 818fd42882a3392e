// Creating a window object of the kit: the one place that hands it to the kit or deletes it.
#pragma once

#include <memory>
#include <string>

#include "skin/gtk/window_impl_base.h"

namespace ui {

// Creates `window`'s native window (hidden), transient for `parent` when given, with `title`, and builds its skin.
// The window then belongs to the kit (it deletes itself once closed) and is answered; null when it could not be
// created (the kit has shown why), and the object is gone.
template <class W>
W* OpenWindow(std::unique_ptr<W> window, WindowImplBase* parent, const std::string& title = "") {
  if (!window || !window->Create(parent, title)) return nullptr;
  return window.release();
}

}  // namespace ui
