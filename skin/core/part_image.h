// Drawing an image attribute into a part of a control that the kit places itself (a thumb, a filled bar, an arrow
// button): the kit's own "dest" is read after the skin's descriptor, so a "dest" written in the skin has no effect.
#pragma once

#include <cairo.h>

#include <string>

#include "skin/markup/geometry.h"
#include "skin/core/image.h"

namespace ui {

// Draws `image` into `part` (window coordinates) of a control at `control_rect`; false when nothing was drawn.
bool DrawImageInPart(cairo_t* cr, Image& image, const std::string& window_resource_path, const Rect& control_rect,
                     const Rect& part, int alpha = 255);

}  // namespace ui
