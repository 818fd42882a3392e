// Images of the window kit: a parsed image descriptor plus the decoded pixels, shared by normalised path.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/markup/geometry.h"
#include "skin/markup/image_descriptor.h"

namespace ui {

using ImageAttributes = markup::ImageDescriptor;

// Decoded image: one surface per frame (one for still images).
class ImageData {
 public:
  ImageData() = default;
  ~ImageData();
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  size_t frame_count() const { return frames_.size(); }
  cairo_surface_t* frame(size_t i) const { return frames_.empty() ? nullptr : frames_[i % frames_.size()]; }
  int frame_delay_ms(size_t i) const { return delays_.empty() ? 0 : delays_[i % delays_.size()]; }
  const std::string& path() const { return path_; }

  // Decodes a file with GdkPixbuf (PNG, JPEG, BMP, GIF frames); nullptr when it is missing or not decodable.
  static std::shared_ptr<ImageData> Decode(const std::string& path);

 private:
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  std::vector<cairo_surface_t*> frames_;
  std::vector<int> delays_;
};

// Loads an image once per normalised path and shares it while anyone holds it.
class ImageCache {
 public:
  static std::shared_ptr<ImageData> Get(const std::string& path);
  // Decodes the images a skin file names in its image attributes (names ending in "image"), in the file's order, on
  // a thread of its own; the first Get of each takes the result, waiting for the rest of its decode when it is not
  // done. For the art of a program's first window, asked for before that window is made, so that decoding runs
  // beside the toolkit's start. `resource_path` and `window_resource_path` resolve the file and its images as the
  // window will. Once per process; Get, Prefetch and DropPrefetched belong to the UI thread.
  static void Prefetch(const std::string& skin_file, const std::string& resource_path,
                       const std::string& window_resource_path);
  // Lets go of what was decoded ahead and not asked for (a window's first paint has taken what it draws).
  static void DropPrefetched();
  // Number of decoded images still alive (tests).
  static size_t LiveCount();
};

// An image attribute of a control: the descriptor text, its parsed fields and, once drawn, the decoded image.
// Controls carry many image attributes a skin seldom sets, so an unset one is a single null pointer; the rest lives
// in a part allocated by SetDescriptor.
class Image {
 public:
  Image();
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  ~Image();

  void SetDescriptor(const std::string& descriptor);
  const std::string& descriptor() const;
  // The parsed fields; every field at its default for an empty image.
  const ImageAttributes& attrs() const;
  bool empty() const { return !part_; }
  void Clear();

  // Decodes the image on first use; nullptr when it cannot be loaded (then nothing is drawn).
  ImageData* Load(const std::string& window_resource_path);
  // The decoded image once loaded, else nullptr.
  ImageData* data() const;
  // Lets go of the decoded image; the next Load decodes it again. The frame an animation stands on stays.
  void Release();
  // Current frame of an animated image.
  size_t current_frame() const;
  void set_current_frame(size_t f);
  // Moves an animated image to its next frame; false once it has played "playcount" times (it then rests on its
  // last frame) or when it is not animated.
  bool AdvanceFrame();
  // True for a loaded animated image that has plays left.
  bool IsPlaying() const;

 private:
  struct Part;
  std::unique_ptr<Part> part_;
};

// Draws an image into `rect` (window coordinates) following the descriptor: source part, dest inside rect,
// nine-part corners, tiling and fade multiplied by `alpha` (0..255).
void DrawImage(cairo_t* cr, const ImageData& data, size_t frame, const ImageAttributes& attrs, const Rect& rect,
               int alpha);

}  // namespace ui
