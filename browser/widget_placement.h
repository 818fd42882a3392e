// Where a browser's widget sits in its host window's native container.
#pragma once

#include <gtk/gtk.h>

#include "skin/markup/geometry.h"

namespace comp {

// Puts `child` on `container` at rect (container coordinates); moves it there when it is already a child, and takes
// it from another parent first.
void PlaceWidget(GtkWidget* container, GtkWidget* child, const ui::Rect& rect);

}  // namespace comp
