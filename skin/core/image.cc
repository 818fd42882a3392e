/*
 * Decodes image files into Cairo surfaces, shares them through a cache of weak references, and
 * paints them whole, tiled or cut into nine parts. An Image holds a parsed descriptor and, from
 * its first successful Load on, a shared ImageData that ImageCache::Get finds or decodes;
 * DrawImage then picks the frame's surface and paints it piece by piece. The cache keeps no image
 * alive, its holders do. A worker started by Prefetch may decode a skin's images early; it meets
 * the UI thread only in the mutex-guarded Prefetched state, while the cache map has no lock and
 * must stay on the UI thread.
 */
#include "skin/core/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "base/gobject_ptr.h"
#include "skin/core/global_manager.h"
#include "skin/core/render.h"
#include "skin/markup/paths.h"
#include "skin/markup/xml_reader.h"

namespace ui {
namespace {

// Longest animation kept in memory; frames beyond it are dropped.
constexpr size_t kMaxFrames = 256;

// The caller owns the returned surface; null when Cairo cannot create one of this size.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pixbuf) {
  const int w = gdk_pixbuf_get_width(pixbuf);
  const int h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may work from stale content.
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  const int dst_stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride because either buffer may pad its rows; the cast keeps the offset
    // of a large image from overflowing int.
    const guchar* s = src + static_cast<ptrdiff_t>(y) * src_stride;
    auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * dst_stride);
    for (int x = 0; x < w; ++x, s += channels) {
      const uint32_t a = has_alpha ? s[3] : 255;
      // Cairo wants premultiplied alpha.
      const uint32_t r = (s[0] * a + 127) / 255;
      // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
      // plain division would give 100.
      const uint32_t g = (s[1] * a + 127) / 255;
      const uint32_t b = (s[2] * a + 127) / 255;
      // ARGB32 is one 32-bit word in the machine's byte order, so shifting the channels into place
      // is right on either endianness.
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Equal strides and heights are checked first, since memcmp over buffers of different sizes would
// read past the smaller one.
bool SameSurfacePixels(cairo_surface_t* a, cairo_surface_t* b) {
  const int h = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  return stride == cairo_image_surface_get_stride(b) && h == cairo_image_surface_get_height(b) &&
         std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     static_cast<size_t>(stride) * h) == 0;
}

// Never destroyed, so it stays usable while other statics go down at exit. Keys are resolved
// paths, with `@2x` art under its own name; an entry whose image has died stays as an expired
// pointer until Get replaces or sweeps it.
std::map<std::string, std::weak_ptr<ImageData>>& Cache() {
  static auto* cache = new std::map<std::string, std::weak_ptr<ImageData>>();
  return *cache;
}

// Draws the `src` part of `surface` into `dst`, stretched, or repeated at natural size in a tiled direction.
void DrawPiece(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha, bool xtile,
               bool ytile) {
  // An empty source would also divide by zero in the scales below.
  if (src.IsEmpty() || dst.IsEmpty()) return;
  // Cutting the part out as its own surface makes the extend mode repeat or pad this part alone;
  // on the full surface, neighbouring art would bleed in at the edges.
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, src.left, src.top, src.width(), src.height());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
  // Repeat acts in both directions, but in an untiled one the scale makes a single copy fill
  // `dst`, so no second copy shows there.
  cairo_pattern_set_extend(pattern, (xtile || ytile) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  const double sx = xtile ? 1.0 : static_cast<double>(dst.width()) / src.width();
  const double sy = ytile ? 1.0 : static_cast<double>(dst.height()) / src.height();
  // Pixel-exact where nothing is scaled, on a window drawn at its skin's own pixels; smooth where an edge or the
  // middle is stretched, or the window's scale stretches everything.
  double source_scale = 1, unused = 1;
  cairo_surface_get_device_scale(surface, &source_scale, &unused);
  const bool exact = sx == 1.0 && sy == 1.0 && DeviceScaleOf(cr) == source_scale;
  cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_matrix_t m;
  // A pattern matrix maps target to source, hence the inverse scale, with the translation applied
  // first. With dst.left 20 and a part 10 wide drawn 40 wide, sx is 4 and target x 28 reads source
  // x (28 - 20) / 4 = 2.
  cairo_matrix_init_scale(&m, 1.0 / sx, 1.0 / sy);
  cairo_matrix_translate(&m, -dst.left, -dst.top);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_save(cr);
  cairo_rectangle(cr, dst.left, dst.top, dst.width(), dst.height());
  // The pattern has no end of its own in either extend mode; the clip is what confines the paint
  // to `dst`.
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  if (alpha >= 1.0) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(sub);
}

// Images decoded ahead by ImageCache::Prefetch: the worker fills it, the UI thread takes from it.
struct Prefetched {
  // Guards all the fields below; the worker notifies `changed` after every update so that a
  // waiting Get looks again.
  std::mutex mutex;
  std::condition_variable changed;
  bool listed = false;          // `planned` is complete
  bool finished = false;        // the worker has done all it will do
  // Taking a path erases it here, so a later Get of the same path decodes for itself instead of
  // waiting for a result that is gone.
  std::set<std::string> planned;
  std::map<std::string, std::shared_ptr<ImageData>> decoded;  // a failed decode is a null entry
};

// Null until Prefetch and again after DropPrefetched. The pointer itself has no lock: the UI
// thread alone uses it, and the worker holds a copy of its own.
std::shared_ptr<Prefetched>& PrefetchState() {
  static std::shared_ptr<Prefetched> state;
  return state;
}

// Goes depth first, an element's own attributes before its children, which gives the paths in the
// file's order.
void CollectImagePaths(const markup::XmlElement& element, const std::string& resource_path,
                       const std::string& window_resource_path, std::vector<std::string>* paths) {
  for (const markup::XmlElementAttribute& attribute : element.attributes) {
    const std::string_view name = attribute.name;
    // The length test must come first: for a shorter name size() - 5 wraps around and substr
    // throws.
    if (name.size() < 5 || name.substr(name.size() - 5) != "image") continue;
    const markup::ImageDescriptor descriptor = markup::ParseImageDescriptor(attribute.value);
    if (descriptor.file.empty()) continue;
    std::string path = markup::ResolveImagePath(descriptor.file, resource_path, window_resource_path);
    // A repeated path would be decoded again after its first result may have been taken. The
    // linear search drops it while keeping the order, which a set would lose.
    if (std::find(paths->begin(), paths->end(), path) == paths->end()) paths->push_back(std::move(path));
  }
  for (const markup::XmlElement& child : element.children) {
    CollectImagePaths(child, resource_path, window_resource_path, paths);
  }
}

// Runs on the worker thread and takes its arguments by value, since it outlives the call that
// started it. An unreadable skin leaves the list empty, yet `listed` and `finished` are still set,
// so nobody waits for ever.
void DecodeAhead(std::shared_ptr<Prefetched> state, std::string skin_file, std::string resource_path,
                 std::string window_resource_path) {
  std::vector<std::string> paths;
  const markup::XmlReadResult skin = markup::ReadXmlFile(skin_file, resource_path);
  if (skin.ok) CollectImagePaths(skin.root, resource_path, window_resource_path, &paths);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->planned.insert(paths.begin(), paths.end());
    state->listed = true;
  }
  state->changed.notify_all();
  for (const std::string& path : paths) {
    // Decoded outside the lock, so that the UI thread can take finished images in the meantime.
    std::shared_ptr<ImageData> data = ImageData::Decode(path);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->decoded[path] = std::move(data);
    }
    state->changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
  }
  state->changed.notify_all();
}

// What the worker decoded of `path`, waiting for it when it is planned; nothing when it was never planned or has
// been taken already.
std::optional<std::shared_ptr<ImageData>> TakePrefetched(const std::string& path) {
  std::shared_ptr<Prefetched>& state = PrefetchState();
  if (!state) return std::nullopt;
  std::unique_lock<std::mutex> lock(state->mutex);
  // Before the list is complete, a path that is not planned looks the same as one not listed yet,
  // so even an image the skin never names waits here until the skin is read.
  state->changed.wait(lock, [&] { return state->listed; });
  if (!state->planned.count(path)) return std::nullopt;
  // `finished` ends the wait even if no entry ever came for the path; the lookup below then finds
  // nothing and the caller decodes it itself.
  state->changed.wait(lock, [&] { return state->decoded.count(path) || state->finished; });
  state->planned.erase(path);
  auto it = state->decoded.find(path);
  if (it == state->decoded.end()) return std::nullopt;
  // May be null: a filled optional holding null says that the decode was tried and failed, which
  // differs from nullopt.
  std::shared_ptr<ImageData> data = std::move(it->second);
  state->decoded.erase(it);
  return data;
}

}  // namespace

// The surfaces are owned here. multiplied_ holds null for frames whose copy was never asked for.
ImageData::~ImageData() {
  for (auto* f : frames_) cairo_surface_destroy(f);
  for (auto* f : multiplied_) {
    if (f) cairo_surface_destroy(f);
  }
}

// The result is borrowed: a copy lives only until a call with another multiple replaces it, or the
// image dies. The copies change under a const method without a lock.
cairo_surface_t* ImageData::FrameFor(size_t i, double device_scale) const {
  cairo_surface_t* source = frame(i);
  if (!source) return nullptr;
  // Art of density 2 on a target of 4 gives 2 and gets a copy; density 1 on 1.5 rounds to 2 but is
  // off by 0.5, so the source is returned.
  const double ratio = device_scale / density_;
  const int whole = static_cast<int>(std::lround(ratio));
  if (whole < 2 || whole > kMaxMultiple || std::abs(ratio - whole) > 1e-6) return source;
  const int art_w = cairo_image_surface_get_width(source), art_h = cairo_image_surface_get_height(source);
  // Counted in real pixels, not skin pixels: 256 x 256 still passes. The wide type keeps the
  // product from overflowing.
  if (static_cast<long long>(art_w) * art_h > kMaxBlockArtPixels) return source;
  const int w = art_w * whole, h = art_h * whole;
  // One multiple is kept at a time, so two targets of different scale sharing an image remake the
  // copies whenever they alternate.
  if (multiple_ != whole) {
    for (auto*& f : multiplied_) {
      if (f) cairo_surface_destroy(std::exchange(f, nullptr));
    }
    multiplied_.assign(frames_.size(), nullptr);
    multiple_ = whole;
  }
  cairo_surface_t*& copy = multiplied_[i % frames_.size()];
  if (!copy) {
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(made);
      // The slot stays null, so the next call tries again.
      return source;
    }
    // Every pixel of the art becomes a block of pixels: the art's own hard edges, at the target's pixels.
    cairo_t* cr = cairo_create(made);
    // `made` has no device scale yet, so its units are pixels, while the source measures in skin
    // pixels. Art 20 pixels wide at density 2 is 10 units wide; with `whole` 2 the scale is 4 and
    // fills all 40 pixels.
    cairo_scale(cr, whole * density_, whole * density_);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Set only after painting. The copy now has the same skin size as the source, so the same
    // source rectangles fit both, and its scale agrees with the target's, which lets DrawPiece
    // treat unstretched parts as exact.
    cairo_surface_set_device_scale(made, whole * density_, whole * density_);
    copy = made;
  }
  return copy;
}

std::shared_ptr<ImageData> ImageData::DecodeHighDensity(const std::string& high_density_path, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::shared_ptr<ImageData> data = Decode(high_density_path);
  if (!data || data->width_ != 2 * width || data->height_ != 2 * height) return nullptr;
  // From here on the sizes count skin pixels while the surfaces keep all of theirs: a 40 x 20 file
  // for a 20 x 10 image reports 20 x 10.
  data->width_ = width;
  data->height_ = height;
  data->density_ = 2;
  for (cairo_surface_t* frame : data->frames_) cairo_surface_set_device_scale(frame, 2, 2);
  return data;
}

std::string HighDensityPath(const std::string& path) {
  const auto name = path.find_last_of("/\\");
  const auto dot = path.rfind('.');
  // The dot must lie beyond the first character of the file name. In "a.b/btn" it belongs to the
  // directory and in "skin/.png" it starts the name, so both get the suffix at the end.
  const bool has_extension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  std::string out = path;
  out.insert(has_extension ? dot : out.size(), "@2x");
  return out;
}

// Fills a fresh ImageData and touches neither the cache nor the prefetch state, so the worker and
// the UI thread may both call it.
std::shared_ptr<ImageData> ImageData::Decode(const std::string& path) {
  GError* raw_error = nullptr;
  auto animation = base::GObjectPtr<GdkPixbufAnimation>::Adopt(gdk_pixbuf_animation_new_from_file(path.c_str(),
                                                                                                &raw_error));
  base::GErrorPtr error(raw_error);
  if (!animation) return nullptr;
  auto data = std::make_shared<ImageData>();
  data->path_ = path;
  data->width_ = gdk_pixbuf_animation_get_width(animation.get());
  data->height_ = gdk_pixbuf_animation_get_height(animation.get());
  if (gdk_pixbuf_animation_is_static_image(animation.get())) {
    // The pixbuf belongs to the animation and is not released here.
    GdkPixbuf* pixbuf = gdk_pixbuf_animation_get_static_image(animation.get());
    if (!pixbuf) return nullptr;
    if (auto* s = SurfaceFromPixbuf(pixbuf)) data->frames_.push_back(s);
  } else {
    // The iterator runs on an artificial clock that starts at 0 and moves on by each frame's
    // delay, so all frames are decoded at once without waiting.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal t{0, 0};
    auto iter = base::GObjectPtr<GdkPixbufAnimationIter>::Adopt(gdk_pixbuf_animation_get_iter(animation.get(), &t));
    while (data->frames_.size() < kMaxFrames) {
      GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter.get());
      if (!pixbuf) break;
      cairo_surface_t* s = SurfaceFromPixbuf(pixbuf);
      if (!s) break;
      // The iterator loops; a frame equal to the first one after the start means the loop closed.
      if (data->frames_.size() > 1 && SameSurfacePixels(s, data->frames_[0])) {
        cairo_surface_destroy(s);
        break;
      }
      data->frames_.push_back(s);
      const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter.get());
      // A negative delay means the frame is shown for good: it is stored as 0 and ends the loop.
      data->delays_.push_back(delay < 0 ? 0 : delay);
      if (delay < 0) break;
      // The clock counts microseconds and moves at least 10 ms, so a delay of 0 still gets past
      // its frame; delays_ keeps the unraised value.
      g_time_val_add(&t, static_cast<glong>(std::max(delay, 10)) * 1000);
      gdk_pixbuf_animation_iter_advance(iter.get(), &t);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  if (data->frames_.empty()) return nullptr;
  return data;
}

// Tries, in order, live `@2x` art, its file, the live plain image, the prefetched result and a
// fresh decode. Null when the plain image cannot be decoded either.
std::shared_ptr<ImageData> ImageCache::Get(const std::string& path, int density) {
  auto& cache = Cache();
  if (density > 1) {
    const std::string high = HighDensityPath(path);
    auto it = cache.find(high);
    if (it != cache.end()) {
      if (auto live = it->second.lock()) return live;
    }
    int width = 0, height = 0;
    // Asks the plain file for its size without decoding it. When that file is missing or
    // unreadable, `@2x` art that is not already live is not taken.
    if (g_file_test(high.c_str(), G_FILE_TEST_IS_REGULAR) &&
        gdk_pixbuf_get_file_info(path.c_str(), &width, &height) != nullptr) {
      if (auto data = ImageData::DecodeHighDensity(high, width, height)) {
        cache[high] = data;
        return data;
      }
    }
  }
  auto it = cache.find(path);
  if (it != cache.end()) {
    if (auto live = it->second.lock()) return live;
  }
  // A failed prefetch arrives as a filled optional with null and is final for this call; only
  // nullopt leads to a decode here.
  std::optional<std::shared_ptr<ImageData>> prefetched = TakePrefetched(path);
  auto data = prefetched ? std::move(*prefetched) : ImageData::Decode(path);
  if (data) {
    cache[path] = data;
  } else if (it != cache.end()) {
    // `it` points to an expired entry here; with nothing to replace it, it goes.
    cache.erase(it);
  }
  // Drop entries of images nobody holds any more, now and then.
  if (cache.size() > 64) {
    // The entry just added survives the sweep because `data` still holds its image.
    for (auto i = cache.begin(); i != cache.end();) i = i->second.expired() ? cache.erase(i) : std::next(i);
  }
  return data;
}

void ImageCache::Prefetch(const std::string& skin_file, const std::string& resource_path,
                          const std::string& window_resource_path) {
  // Stays set after DropPrefetched, so a later call starts no second worker.
  static bool started = false;
  if (started) return;
  started = true;
  std::shared_ptr<Prefetched>& state = PrefetchState();
  // In place before the thread starts, so that a Get from now on waits for the worker instead of
  // decoding the same file beside it.
  state = std::make_shared<Prefetched>();
  // Detached: it ends by itself once its list is done, and holds the state it fills for as long as it runs.
  std::thread(DecodeAhead, state, skin_file, resource_path, window_resource_path).detach();
}

void ImageCache::DropPrefetched() {
  // The worker, should it still run, keeps the state alive and ends with it; nothing asks it any more.
  PrefetchState().reset();
}

// Plain and `@2x` art of one image count separately, as they are separate entries.
size_t ImageCache::LiveCount() {
  size_t n = 0;
  for (auto& [path, weak] : Cache()) n += weak.expired() ? 0 : 1;
  return n;
}

struct Image::Part {
  std::string descriptor;
  ImageAttributes attrs;
  std::shared_ptr<ImageData> data;
  // Remembers a failure at `density`, so that a missing file is not tried again on every paint.
  bool load_failed = false;
  size_t frame = 0;
  // Full runs so far, counted when the last frame is reached, not when the animation wraps.
  int plays = 0;
  int density = 1;  // the density `data` was asked for
};

// The copy shares the decoded pixels but keeps its own frame and play count, so the two animate
// independently.
Image::Image(const Image& other) : part_(other.part_ ? std::make_unique<Part>(*other.part_) : nullptr) {}

Image& Image::operator=(const Image& other) {
  if (this != &other) part_ = other.part_ ? std::make_unique<Part>(*other.part_) : nullptr;
  return *this;
}

Image::Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;

void Image::Clear() { part_.reset(); }

void Image::SetDescriptor(const std::string& descriptor) {
  // An empty descriptor parses to every default and loads nothing: the same as no image.
  if (descriptor.empty()) {
    part_.reset();
    return;
  }
  // A whole new part: the old pixels, frame, play count and remembered failure all go, even when
  // the text is the same.
  auto part = std::make_unique<Part>();
  part->descriptor = descriptor;
  part->attrs = markup::ParseImageDescriptor(descriptor);
  part_ = std::move(part);
}

// Returns a reference, so an unset image needs a static to refer to; attrs() does the same.
const std::string& Image::descriptor() const {
  static const std::string kEmpty;
  return part_ ? part_->descriptor : kEmpty;
}

const ImageAttributes& Image::attrs() const {
  static const ImageAttributes kDefaults;
  return part_ ? part_->attrs : kDefaults;
}

ImageData* Image::data() const { return part_ ? part_->data.get() : nullptr; }

void Image::Release() {
  if (part_) part_->data.reset();
}

size_t Image::current_frame() const { return part_ ? part_->frame : 0; }

void Image::set_current_frame(size_t f) {
  // Not checked against the frame count: ImageData wraps an index that is too large.
  if (part_) part_->frame = f;
}

// A play_count of 0 never plays, a negative one plays without end, and a positive one is the
// number of runs.
bool Image::IsPlaying() const {
  if (!part_ || !part_->data || part_->data->frame_count() < 2) return false;
  const int limit = part_->attrs.play_count;
  return !(limit == 0 || (limit > 0 && part_->plays >= limit));
}

bool Image::AdvanceFrame() {
  if (!IsPlaying()) return false;
  Part& p = *part_;
  const int limit = p.attrs.play_count;
  p.frame = (p.frame + 1) % p.data->frame_count();
  // With 3 frames and a play_count of 1, the first call moves to frame 1 and returns true; the
  // second reaches frame 2, counts the run and returns false, leaving the image there.
  if (p.frame + 1 == p.data->frame_count()) {
    ++p.plays;
    if (limit > 0 && p.plays >= limit) return false;
  }
  return true;
}

ImageData* Image::Load(const std::string& window_resource_path, double device_scale) {
  if (!part_) return nullptr;
  Part& p = *part_;
  // All scales above 1 share one density, so moving from 1.5 to 3 keeps the loaded image.
  const int density = device_scale > 1.0 ? 2 : 1;
  if (p.data && p.density == density) return p.data.get();
  if (p.attrs.file.empty() || (p.load_failed && p.density == density)) return nullptr;
  const std::string path =
      markup::ResolveImagePath(p.attrs.file, GlobalManager::GetResourcePath(), window_resource_path);
  // Records the density asked for, not the one found: plain art returned for want of `@2x` art
  // counts as loaded for 2 and is not looked up again.
  p.density = density;
  p.data = ImageCache::Get(path, density);
  p.load_failed = !p.data;
  return p.data.get();
}

void DrawImage(cairo_t* cr, const ImageData& data, size_t frame, const ImageAttributes& attrs, const Rect& rect,
               int alpha) {
  cairo_surface_t* surface = data.FrameFor(frame, DeviceScaleOf(cr));
  if (!surface) return;
  // Both factors run from 0 to 1 and multiply: a fade of 128 with an alpha of 128 paints at about
  // 0.25.
  const double a = (attrs.fade / 255.0) * (std::clamp(alpha, 0, 255) / 255.0);
  if (a <= 0.0) return;
  const Rect src = attrs.SourceIn({data.width(), data.height()});
  const Rect dst = attrs.DestIn(rect);
  if (src.IsEmpty() || dst.IsEmpty()) return;
  const Rect& c = attrs.corner;
  // One positive corner is enough for the nine-part path; sides left at 0 give empty pieces, which
  // DrawPiece skips.
  if (c.left <= 0 && c.top <= 0 && c.right <= 0 && c.bottom <= 0) {
    DrawPiece(cr, surface, src, dst, a, attrs.xtiled, attrs.ytiled);
    return;
  }
  // Nine parts: corners unscaled, edges stretched in one direction, the middle in both.
  const int cl = std::clamp(c.left, 0, src.width()), cr_ = std::clamp(c.right, 0, src.width() - cl);
  // The left and top corners are served first and the opposite ones get what remains: corners of 6
  // and 6 in a source 10 wide become 6 and 4, with no middle.
  const int ct = std::clamp(c.top, 0, src.height()), cb = std::clamp(c.bottom, 0, src.height() - ct);
  // A target smaller than its corners squeezes them in the same order: 8 wide with corners 6 and 4
  // gives 6 and 2.
  const int dl = std::min(cl, dst.width()), dr = std::min(cr_, dst.width() - dl);
  const int dt = std::min(ct, dst.height()), db = std::min(cb, dst.height() - dt);
  // The four cuts per axis bound three bands. A source 10 wide with corners of 3 is cut at 0, 3, 7
  // and 10, a target 40 wide at 0, 3, 37 and 40, so 4 middle pixels cover 34.
  const int sx[4] = {src.left, src.left + cl, src.right - cr_, src.right};
  const int sy[4] = {src.top, src.top + ct, src.bottom - cb, src.bottom};
  const int dx[4] = {dst.left, dst.left + dl, dst.right - dr, dst.right};
  const int dy[4] = {dst.top, dst.top + dt, dst.bottom - db, dst.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      const Rect d{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      const bool middle_col = col == 1, middle_row = row == 1;
      // Tiling applies only along the direction in which a piece stretches, so corners never
      // repeat.
      DrawPiece(cr, surface, s, d, a, attrs.xtiled && middle_col, attrs.ytiled && middle_row);
    }
  }
}

}  // namespace ui
