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

// Decoded image: one surface per frame (one for still images). Sizes are in skin pixels; an image decoded from an
// `@2x` file has twice as many pixels, and its surfaces carry a device scale of 2, so that Cairo draws them at the
// skin size with every pixel they have.
class ImageData {
 public:
  ImageData() = default;
  ~ImageData();
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Device pixels per skin pixel the art was made for: 1, or 2 for an `@2x` file.
  int density() const { return density_; }
  size_t frame_count() const { return frames_.size(); }
  cairo_surface_t* frame(size_t i) const { return frames_.empty() ? nullptr : frames_[i % frames_.size()]; }
  // The frame for a target of `device_scale` device pixels per skin pixel: where that is a whole multiple (2, 3, 4)
  // of the art's own density and the art is small, a copy made once with every pixel a block of that many pixels, so that stretching a
  // part in one direction keeps the art's hard edges in the other; else the frame itself.
  cairo_surface_t* FrameFor(size_t i, double device_scale) const;
  int frame_delay_ms(size_t i) const { return delays_.empty() ? 0 : delays_[i % delays_.size()]; }
  const std::string& path() const { return path_; }

  // Decodes a file with GdkPixbuf (PNG, JPEG, BMP, GIF frames); nullptr when it is missing or not decodable.
  static std::shared_ptr<ImageData> Decode(const std::string& path);
  // Decodes `high_density_path` as the art of an image whose skin size is `width` x `height`; nullptr unless it
  // decodes to exactly twice that size in both directions (art of another size would land somewhere else).
  static std::shared_ptr<ImageData> DecodeHighDensity(const std::string& high_density_path, int width, int height);

 private:
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  int density_ = 1;
  std::vector<cairo_surface_t*> frames_;
  std::vector<int> delays_;
  // FrameFor's copies, at `multiple_` times the art's pixels; made on first use. Only for art up to 256x256 pixels
  // (frames, buttons, icons: where a blurred edge shows): a large picture, such as a window's background, is drawn
  // smoothly scaled, which suits it and spares the copy's cost on the first paint (about 100 ms for a 960x600
  // background at 2 on the development machine).
  static constexpr int kMaxMultiple = 4;
  static constexpr long long kMaxBlockArtPixels = 256LL * 256;
  mutable int multiple_ = 0;
  mutable std::vector<cairo_surface_t*> multiplied_;
};

// The name of an image's art for twice the pixels, beside it: "skin/btn.png" -> "skin/btn@2x.png", "skin/btn" ->
// "skin/btn@2x".
std::string HighDensityPath(const std::string& path);

// Loads an image once per normalised path and shares it while anyone holds it.
class ImageCache {
 public:
  // With `density` 2 (a target of more than one device pixel per skin pixel), the `@2x` art beside `path` when there
  // is one of exactly twice the size; otherwise, and for density 1, `path` itself.
  static std::shared_ptr<ImageData> Get(const std::string& path, int density = 1);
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

  // Decodes the image on first use; nullptr when it cannot be loaded (then nothing is drawn). `device_scale` is the
  // device pixels per skin pixel of the target it is drawn on (DeviceScaleOf): above 1 the image's `@2x` art is
  // taken where there is one, and a change of scale loads it again for the new one.
  ImageData* Load(const std::string& window_resource_path, double device_scale = 1.0);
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
