// make-images: draws every image of the default theme. Usage: make-images THEME_FOLDER
// The pictures are made from code (gradients, shapes, a seeded random sky) so that the theme can be rebuilt and
// changed without image files in the repository.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

// A small, fixed generator so that every build draws the same sky.
class Random {
 public:
  // An xorshift generator: the seed must not be zero, because shifting and xoring zero gives zero
  // for ever.
  explicit Random(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits divided by 2^24 give a number from 0 up to, but not including, 1: 0x800000
    // gives 0.5.
    return (state_ & 0xFFFFFF) / double(0x1000000);
  }

 private:
  uint32_t state_;
};

// Set when a PNG cannot be written. Drawing goes on with the remaining images, and main turns the
// flag into exit code 1 at the end.
bool g_failed = false;

void Draw(const fs::path& file, int width, int height, const std::function<void(cairo_t*)>& paint) {
  fs::create_directories(file.parent_path());
  // A new ARGB32 surface is fully transparent, so whatever paint leaves untouched stays clear in
  // the PNG.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  Context cr(cairo_create(surface.get()));
  paint(cr.get());
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make-images: cannot write %s\n", file.c_str());
    g_failed = true;
  }
}

// Only adds the path; the caller fills or strokes it. Four quarter circles run clockwise from the
// top right, and cairo_arc joins each to the one before with a straight line, which makes the
// sides. The radius must not exceed half the shorter side, or the corners overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without this, a point left over from earlier drawing would be joined to the first corner by a
  // line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Corners alternate between the outer and inner radius, with angles measured clockwise from
// straight up. With 4 points each step is 45 degrees: at turn 0, i = 0 lies at (cx, cy - outer), i
// = 1 on the inner radius and i = 2 at (cx + outer, cy).
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? inner : outer;
    const double a = turn + i * M_PI / points;
    const double x = cx + std::sin(a) * r, y = cy - std::cos(a) * r;
    i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// ---- Shadow: a soft band around a rounded rectangle; the middle stays clear. ----
void DrawShadow(const fs::path& file) {
  // The clear middle spans 14 to 58 in both directions, leaving a band of 14 pixels on each side
  // for the shadow.
  const int size = 72, pad = 14;
  fs::create_directories(file.parent_path());
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Cairo may pad its rows, so a row is found by the stride and not by size * 4.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const double radius = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance from the inner rounded rectangle [pad, size - pad].
      const double px = x + 0.5, py = y + 0.5, lo = pad + radius, hi = size - pad - radius;
      // The distance to the square from 18 to 54, less the radius of 4, is the distance to the
      // rounded rectangle; inside it d is zero or less. For x = 13 in a middle row, px is 13.5, dx
      // 4.5, dy 0 and d 0.5, which gives an alpha of 99 out of 255.
      const double dx = px < lo ? lo - px : (px > hi ? px - hi : 0);
      const double dy = py < lo ? lo - py : (py > hi ? py - hi : 0);
      const double d = std::sqrt(dx * dx + dy * dy) - radius;
      double alpha = 0;
      if (d > 0 && d < pad) alpha = 0.42 * std::pow(1 - d / pad, 2.2);
      const auto a = static_cast<uint32_t>(std::lround(alpha * 255));
      // The dark blue (8, 6, 16) is scaled by alpha, as ARGB32 requires: an alpha of 99 stores 3,
      // 2 and 6. The pixel is written as one 32-bit word because Cairo keeps this format in the
      // machine's own byte order.
      const uint32_t pixel = a << 24 | (a * 8 / 255) << 16 | (a * 6 / 255) << 8 | (a * 16 / 255);  // premultiplied
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = pixel;
    }
  }
  // Cairo has to be told that the pixels changed without its drawing calls before it uses the
  // surface again.
  cairo_surface_mark_dirty(surface.get());
  if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) g_failed = true;
}

// ---- Icons: light glyphs on a clear ground, drawn at 16x16. ----
void Icon(const fs::path& file, const std::function<void(cairo_t*)>& glyph, double r = 0.93, double g = 0.92,
          double b = 0.96) {
  // Colour and pen are set before the glyph runs, so a glyph only adds its path and strokes it. It
  // can still change the pen, as close_small.png does.
  Draw(file, 16, 16, [&](cairo_t* cr) {
    cairo_set_source_rgba(cr, r, g, b, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    glyph(cr);
  });
}

void DrawIcons(const fs::path& dir) {
  Icon(dir / "close.png", [](cairo_t* cr) {
    cairo_move_to(cr, 3.5, 3.5), cairo_line_to(cr, 12.5, 12.5);
    cairo_move_to(cr, 12.5, 3.5), cairo_line_to(cr, 3.5, 12.5);
    cairo_stroke(cr);
  });
  Icon(dir / "min.png", [](cairo_t* cr) {
    cairo_move_to(cr, 3, 8.5), cairo_line_to(cr, 13, 8.5);
    cairo_stroke(cr);
  });
  Icon(dir / "max.png", [](cairo_t* cr) {
    cairo_rectangle(cr, 3.5, 3.5, 9, 9);
    cairo_stroke(cr);
  });
  Icon(dir / "restore.png", [](cairo_t* cr) {
    cairo_rectangle(cr, 3.5, 5.5, 7, 7);
    // The window behind is an open line that starts and ends on the front window's edge (3.5 to
    // 10.5 across, 5.5 to 12.5 down), so none of it shows inside the front one.
    cairo_move_to(cr, 5.5, 5.5), cairo_line_to(cr, 5.5, 3.5), cairo_line_to(cr, 12.5, 3.5);
    cairo_line_to(cr, 12.5, 10.5), cairo_line_to(cr, 10.5, 10.5);
    cairo_stroke(cr);
  });
  Icon(dir / "back.png", [](cairo_t* cr) {
    cairo_move_to(cr, 9.5, 3.5), cairo_line_to(cr, 5, 8), cairo_line_to(cr, 9.5, 12.5);
    cairo_stroke(cr);
  });
  Icon(dir / "forward.png", [](cairo_t* cr) {
    cairo_move_to(cr, 6.5, 3.5), cairo_line_to(cr, 11, 8), cairo_line_to(cr, 6.5, 12.5);
    cairo_stroke(cr);
  });
  Icon(dir / "refresh.png", [](cairo_t* cr) {
    // Runs clockwise from -63 to 261 degrees, leaving a gap of 36 degrees near the top, where the
    // arrowhead drawn next sits.
    cairo_arc(cr, 8, 8, 4.8, -M_PI * 0.35, M_PI * 1.45);
    cairo_stroke(cr);
    cairo_move_to(cr, 13.6, 2.6), cairo_line_to(cr, 12.2, 6.4), cairo_line_to(cr, 8.6, 4.9);
    cairo_stroke(cr);
  });
  Icon(dir / "devtool.png", [](cairo_t* cr) {
    cairo_move_to(cr, 5.5, 4), cairo_line_to(cr, 2, 8), cairo_line_to(cr, 5.5, 12);
    cairo_move_to(cr, 10.5, 4), cairo_line_to(cr, 14, 8), cairo_line_to(cr, 10.5, 12);
    cairo_move_to(cr, 9, 3), cairo_line_to(cr, 7, 13);
    cairo_stroke(cr);
  });
  Icon(dir / "close_small.png", [](cairo_t* cr) {
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, 4.5, 4.5), cairo_line_to(cr, 11.5, 11.5);
    cairo_move_to(cr, 11.5, 4.5), cairo_line_to(cr, 4.5, 11.5);
    cairo_stroke(cr);
  }, 1.0, 0.88, 0.64);
}

// ---- The crest: a lantern star inside a golden ring. ----
void PaintCrest(cairo_t* cr, double size) {
  // Measures are given for a crest of 120 units and scaled by s, so one drawing serves all sizes:
  // the ring's radius is 46 at 120 pixels and about 7.7 at 20.
  const double c = size / 2, s = size / 120.0;
  cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.82, 0.45, 0.55);
  // The glow reaches zero alpha at half the size, where it meets the sides, so the square shows no
  // edge.
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.82, 0.45, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  // The context holds its own reference to the source pattern, so this one can be released right
  // after use.
  cairo_pattern_destroy(glow);

  cairo_arc(cr, c, c, 46 * s, 0, 2 * M_PI);
  // The gradient's small inner circle lies 12 units above the centre, so the disc looks lit from
  // above.
  cairo_pattern_t* disc = cairo_pattern_create_radial(c, c - 12 * s, 4 * s, c, c, 46 * s);
  cairo_pattern_add_color_stop_rgb(disc, 0, 0.20, 0.25, 0.50);
  cairo_pattern_add_color_stop_rgb(disc, 1, 0.06, 0.08, 0.20);
  cairo_set_source(cr, disc);
  // Keeps the circle as the current path, so the ring's stroke below follows the same edge.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(disc);
  // Released only at the end, because the large star is filled with it again. The gradient is
  // fixed to the picture and not to the shape, so the star takes the tones of its own height.
  cairo_pattern_t* ring = cairo_pattern_create_linear(0, c - 46 * s, 0, c + 46 * s);
  cairo_pattern_add_color_stop_rgb(ring, 0, 1.0, 0.90, 0.62);
  cairo_pattern_add_color_stop_rgb(ring, 1, 0.78, 0.50, 0.16);
  cairo_set_source(cr, ring);
  cairo_set_line_width(cr, 4.5 * s);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, 39 * s, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1.2 * s);
  cairo_stroke(cr);

  Star(cr, c, c, 30 * s, 9 * s, 4, 0);
  cairo_set_source(cr, ring);
  cairo_fill(cr);
  // Turned by 45 degrees, so the small star's points fall between those of the large one.
  Star(cr, c, c, 18 * s, 6 * s, 4, M_PI / 4);
  cairo_set_source_rgba(cr, 1.0, 0.95, 0.80, 0.9);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
}

// ---- The start screen: dusk over mountains, a moon, lanterns rising from a lake. ----
double Ridge(double x, double seed, double amplitude, double base) {
  // The three weights add up to 1, so the result stays within amplitude of base. As y grows
  // downwards, a positive sum raises the ridge; seed shifts the waves against each other.
  return base - amplitude * (0.55 * std::sin(x * 0.006 + seed) + 0.3 * std::sin(x * 0.017 + seed * 2.3) +
                             0.15 * std::sin(x * 0.043 + seed * 4.1));
}

void PaintStartScreen(cairo_t* cr, int w, int h) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0.00, 0.04, 0.05, 0.15);
  cairo_pattern_add_color_stop_rgb(sky, 0.45, 0.13, 0.15, 0.36);
  cairo_pattern_add_color_stop_rgb(sky, 0.70, 0.38, 0.24, 0.40);
  cairo_pattern_add_color_stop_rgb(sky, 0.82, 0.75, 0.45, 0.38);
  cairo_pattern_add_color_stop_rgb(sky, 1.00, 0.10, 0.08, 0.18);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // One sequence feeds the stars, the light on the water and the lanterns in turn, so one more
  // call to Next, or another star count, moves everything drawn from it afterwards.
  Random random(20241215);
  for (int i = 0; i < 260; ++i) {
    // The power pulls the stars towards the top: 0.5 becomes about 0.33, which at a height of 600
    // puts the star near y = 123 instead of 186.
    const double x = random.Next() * w, y = std::pow(random.Next(), 1.6) * h * 0.62;
    const double r = 0.4 + random.Next() * 1.1, a = 0.25 + random.Next() * 0.7;
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.97, 0.9, a);
    cairo_fill(cr);
  }

  // The moon and its halo.
  const double mx = w * 0.83, my = h * 0.2;
  cairo_pattern_t* halo = cairo_pattern_create_radial(mx, my, 20, mx, my, 170);
  cairo_pattern_add_color_stop_rgba(halo, 0, 1.0, 0.93, 0.78, 0.35);
  cairo_pattern_add_color_stop_rgba(halo, 1, 1.0, 0.93, 0.78, 0.0);
  cairo_set_source(cr, halo);
  // Cairo continues a gradient's last stop outwards, here with zero alpha, so painting the whole
  // surface changes nothing beyond 170 pixels from the moon.
  cairo_paint(cr);
  cairo_pattern_destroy(halo);
  // A crescent: the disc with a shifted disc cut out of it, so the sky shows through.
  cairo_push_group(cr);
  cairo_arc(cr, mx, my, 42, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1.0, 0.95, 0.84);
  cairo_fill(cr);
  // Erases by the source's alpha, so 0.96 leaves a faint trace of the disc. The group confines
  // this to the moon; without it the sky would be cut out too.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_arc(cr, mx + 17, my - 9, 38, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.96);
  cairo_fill(cr);
  // Also restores the state saved when the group began, so the drawing below uses the normal
  // operator again.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);

  // Three ridges, far to near.
  const struct {
    double seed, amplitude, base, r, g, b;
  } ridges[] = {{1.3, 60, h * 0.60, 0.30, 0.22, 0.42}, {4.2, 70, h * 0.70, 0.19, 0.14, 0.31},
                {7.7, 55, h * 0.80, 0.09, 0.07, 0.17}};
  // The order of the table is the order of painting: each nearer ridge covers the foot of the one
  // behind.
  for (const auto& ridge : ridges) {
    cairo_move_to(cr, 0, h);
    // A width of 960 divides by 4, so the last step lands exactly on the right edge before the
    // outline goes down to the corner.
    for (int x = 0; x <= w; x += 4) cairo_line_to(cr, x, Ridge(x, ridge.seed, ridge.amplitude, ridge.base));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, ridge.r, ridge.g, ridge.b);
    cairo_fill(cr);
  }

  // The lake, with the moon's light on it.
  const double lake = h * 0.86;
  cairo_rectangle(cr, 0, lake, w, h - lake);
  cairo_pattern_t* water = cairo_pattern_create_linear(0, lake, 0, h);
  cairo_pattern_add_color_stop_rgb(water, 0, 0.16, 0.13, 0.30);
  cairo_pattern_add_color_stop_rgb(water, 1, 0.04, 0.04, 0.10);
  cairo_set_source(cr, water);
  cairo_fill(cr);
  cairo_pattern_destroy(water);
  for (int i = 0; i < 14; ++i) {
    // Towards the bottom the streaks get narrower and fainter: half falls from 46 to 13.5 and the
    // alpha from 0.35 to 0.09. More streaks would need smaller steps to keep both above zero.
    const double y = lake + 6 + i * 5.5, half = 46 - i * 2.5;
    cairo_rectangle(cr, mx - half + random.Next() * 10, y, half * 2 * (0.6 + random.Next() * 0.4), 1.3);
    cairo_set_source_rgba(cr, 1.0, 0.90, 0.70, 0.35 - i * 0.02);
    cairo_fill(cr);
  }

  // Lanterns rising over the left half, warmest near the lake.
  for (int i = 0; i < 70; ++i) {
    // t is the height above the lake: at 0 a lantern has size 9 just over the water, at 1 size 3
    // at the top. Both numbers are drawn before the test below, so a skipped lantern does not move
    // the others.
    const double x = 30 + random.Next() * w * 0.5, t = random.Next();
    const double y = lake - 10 - t * h * 0.55, size = 3 + (1 - t) * 6;
    // Keep the name and the lines under it clear.
    if (x > 30 && x < 480 && y > 190 && y < 410) continue;
    cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, size * 4);
    cairo_pattern_add_color_stop_rgba(light, 0, 1.0, 0.75, 0.35, 0.45);
    cairo_pattern_add_color_stop_rgba(light, 1, 1.0, 0.75, 0.35, 0.0);
    cairo_set_source(cr, light);
    cairo_arc(cr, x, y, size * 4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    RoundedRect(cr, x - size * 0.6, y - size * 0.8, size * 1.2, size * 1.6, size * 0.4);
    cairo_set_source_rgba(cr, 1.0, 0.80, 0.45, 0.9);
    cairo_fill(cr);
  }

  // A darker veil where the name and the login frame sit, so their text stays readable.
  cairo_pattern_t* veil = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(veil, 0.0, 0.02, 0.02, 0.08, 0.45);
  // Clear from 45 percent of the width onwards, which is x = 432 at 960.
  cairo_pattern_add_color_stop_rgba(veil, 0.45, 0.02, 0.02, 0.08, 0.0);
  cairo_set_source(cr, veil);
  cairo_paint(cr);
  cairo_pattern_destroy(veil);
  cairo_pattern_t* top = cairo_pattern_create_linear(0, 0, 0, 60);
  cairo_pattern_add_color_stop_rgba(top, 0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(top, 1, 0, 0, 0, 0);
  cairo_set_source(cr, top);
  cairo_paint(cr);
  cairo_pattern_destroy(top);
}

// ---- Frames: nine-part images with a golden edge. ----
void PaintFrame(cairo_t* cr, int size, double radius, double fill_alpha, double glow) {
  // Six outlines, one inside the other, form the glow. Their alpha grows inwards from glow / 24 to
  // glow / 4, and the radius shrinks by one at each step so that the corners stay concentric.
  for (int i = 0; i < 6; ++i) {
    // The half pixel puts a line of width 1 exactly on one row or column of pixels instead of
    // blurring it over two.
    RoundedRect(cr, i + 0.5, i + 0.5, size - 2 * i - 1, size - 2 * i - 1, radius + 6 - i);
    cairo_set_source_rgba(cr, 1.0, 0.78, 0.40, glow * (i + 1) / 6.0 * 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // The rounded corners end at 6.5 + radius, which is 14.5 for the login frame; a nine-part cut
  // has to lie beyond that to keep them from being stretched.
  RoundedRect(cr, 6.5, 6.5, size - 13, size - 13, radius);
  cairo_set_source_rgba(cr, 0.05, 0.06, 0.14, fill_alpha);
  cairo_fill_preserve(cr);
  cairo_pattern_t* edge = cairo_pattern_create_linear(0, 0, 0, size);
  cairo_pattern_add_color_stop_rgba(edge, 0, 1.0, 0.88, 0.58, 0.95);
  cairo_pattern_add_color_stop_rgba(edge, 1, 0.72, 0.46, 0.16, 0.95);
  cairo_set_source(cr, edge);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_pattern_destroy(edge);
}

}  // namespace

int main(int argc, char** argv) {
  // The desktop's icon: the crest of the window captions, in the sizes of the hicolor theme.
  if (argc == 3 && std::string_view(argv[1]) == "--icons") {
    // Each size is drawn afresh from the same shapes instead of being scaled from one picture.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      const std::string dir = std::to_string(size) + "x" + std::to_string(size);
      Draw(fs::path(argv[2]) / dir / "apps/quellvarn.png", size, size, [size](cairo_t* cr) { PaintCrest(cr, size); });
    }
    return g_failed ? 1 : 0;
  }
  // Three arguments without --icons in front end here as well; exit code 2 tells wrong usage from
  // an image that could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-images THEME_FOLDER | make-images --icons HICOLOR_FOLDER\n");
    return 2;
  }
  const fs::path theme = argv[1];
  DrawShadow(theme / "public/bk/bk_shadow.png");
  DrawIcons(theme / "public/btn");
  Draw(theme / "public/logo/crest.png", 120, 120, [](cairo_t* cr) { PaintCrest(cr, 120); });
  Draw(theme / "public/logo/icon20.png", 20, 20, [](cairo_t* cr) { PaintCrest(cr, 20); });
  // The moon, the top shade and the area kept free of lanterns are set in pixels inside
  // PaintStartScreen, so another size here needs those numbers changed too.
  Draw(theme / "cef/start_bg.png", 960, 600, [](cairo_t* cr) { PaintStartScreen(cr, 960, 600); });
  Draw(theme / "cef/login_frame.png", 48, 48, [](cairo_t* cr) { PaintFrame(cr, 48, 8, 0.85, 1.0); });
  Draw(theme / "toast/toast_bg.png", 40, 40, [](cairo_t* cr) {
    RoundedRect(cr, 0.5, 0.5, 39, 39, 10);
    cairo_set_source_rgba(cr, 0.07, 0.08, 0.18, 0.94);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1.0, 0.82, 0.48, 0.85);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  return g_failed ? 1 : 0;
}
