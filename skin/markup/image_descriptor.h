// The image descriptor of image attributes: a plain image path, or items name='value' separated by one space,
// e.g. "file='bk.png' corner='4,4,4,4' fade='200'".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skin/markup/geometry.h"

namespace ui::markup {

struct ImageDescriptor {
  std::string file;             // image path as written ("file" or "res"); resolve with ResolveImagePath
  std::optional<Rect> dest;     // relative to the control's top-left; nullopt: the control's rectangle
  bool dest_scale = true;       // accepted; no display scaling is applied
  std::optional<Rect> source;   // part of the image; nullopt: the whole image
  Rect corner{0, 0, 0, 0};      // nine-part corner sizes l,t,r,b
  std::uint8_t fade = 255;      // opacity
  bool xtiled = false;
  bool ytiled = false;
  int play_count = -1;          // times an animated image is played; -1 = the image's own count

  // Where the image is drawn for a control at `control_rect`.
  Rect DestIn(const Rect& control_rect) const;
  // The part of an image of `image_size` that is drawn.
  Rect SourceIn(const Size& image_size) const;

  bool operator==(const ImageDescriptor&) const = default;
};

// The whole text is first the file name with every field at its default; then it is read as a list of items
// (file, res, dest, destscale, source, corner, fade, xtiled, ytiled, playcount; other names ignored; empty values
// skipped). Reading stops at the first mismatch; items read before it stay in effect.
ImageDescriptor ParseImageDescriptor(std::string_view text);

// Reads items from `items` onto an existing descriptor without first taking the text as the file name: how the
// kit adds its own "dest" after a skin's descriptor.
void ApplyImageDescriptorItems(std::string_view items, ImageDescriptor* descriptor);

}  // namespace ui::markup
