/*
 * Draws an image into one part of a control by overriding the placement in a copy of its
 * attributes, so the image's own attributes stay unchanged.
 */
#include "skin/core/part_image.h"

#include <cstdio>

#include "skin/core/render.h"

namespace ui {

bool DrawImageInPart(cairo_t* cr, Image& image, const std::string& window_resource_path, const Rect& control_rect,
                     const Rect& part, int alpha) {
  if (image.empty() || alpha <= 0 || part.IsEmpty()) return false;
  ImageData* data = image.Load(window_resource_path, DeviceScaleOf(cr));
  if (!data) return false;
  ImageAttributes attrs = image.attrs();
  char items[128];
  // The dest rectangle is relative to the control: a part at left 110 in a control at left 100
  // gives 10.
  std::snprintf(items, sizeof items, "destscale='false' dest='%d,%d,%d,%d'", part.left - control_rect.left,
                part.top - control_rect.top, part.right - control_rect.left, part.bottom - control_rect.top);
  markup::ApplyImageDescriptorItems(items, &attrs);
  DrawImage(cr, *data, image.current_frame(), attrs, control_rect, alpha);
  return true;
}

}  // namespace ui
