// The client's scale from the desktop's settings and config.ini, the conversions between skin and native pixels, and
// the images drawn on a scaled target (`@2x` art where the skin has it).
#include "skin/core/display_scale.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "skin/core/image.h"
#include "tests/support/skin_test.h"

namespace ui {
namespace {

constexpr int kDpi96 = 96 * 1024;

TEST(DisplayScaleTest, FactorFollowsWindowScaleAndFontDpiUnlessConfigured) {
  struct Case {
    int window_scale;
    int xft_dpi;
    double configured;
    double factor;
    double kit;
    double page_zoom;
  } cases[] = {
      {1, kDpi96, 0, 1.0, 1.0, 1.0},      // a plain desktop
      {1, -1, 0, 1.0, 1.0, 1.0},          // no DPI set anywhere
      {2, kDpi96, 0, 2.0, 1.0, 1.0},      // GDK_SCALE=2: GTK does it all
      {1, 144 * 1024, 0, 1.5, 1.5, 1.0},  // Xft.dpi 144: the engine's own DPI zoom is the kit's
      {2, 144 * 1024, 0, 3.0, 1.5, 1.0},  // both
      {1, 120 * 1024, 0, 1.25, 1.25, 1.0},
      {1, 101 * 1024, 0, 1.0, 1.0, 96.0 / 101},        // near 96 dpi: unscaled, the engine's zoom undone
      {1, 30 * 1024, 0, 0.5, 0.5, 0.5 / (30.0 / 96)},  // below the range: held at its end
      {1, 960 * 1024, 0, 4.0, 4.0, 0.4},               // above it
      {1, kDpi96, 1.5, 1.5, 1.5, 1.5},                 // configured on a plain desktop: the page zooms by us
      {2, kDpi96, 1.0, 1.0, 0.5, 0.5},                 // "1" on a 200% desktop: the designed size in pixels
      {1, 144 * 1024, 1.0, 1.0, 1.0, 96.0 / 144},      // "1" at 144 dpi: the engine's zoom undone
      {1, 144 * 1024, 9.0, 1.5, 1.5, 1.0},             // out of range: automatic
      {0, kDpi96, 0, 1.0, 1.0, 1.0},                   // a window scale GTK never gives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "s=" << c.window_scale << " dpi=" << c.xft_dpi << " cfg=" << c.configured);
    const DisplayScale s = ComputeDisplayScale(c.window_scale, c.xft_dpi, c.configured);
    EXPECT_DOUBLE_EQ(s.factor, c.factor);
    EXPECT_DOUBLE_EQ(s.kit(), c.kit);
    EXPECT_NEAR(s.page_zoom(), c.page_zoom, 1e-9);
  }
}

TEST(DisplayScaleTest, ConfigValueIsANumberOrPercentageInRangeElseAutomatic) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1", 1.0},   {"1.5", 1.5},  {"2", 2.0}, {"150%", 1.5}, {"0.5", 0.5}, {"4", 4.0},
      {"1.", 1.0},  {".75", 0.75}, {"", 0},    {"auto", 0},   {"0", 0},     {"0.4", 0},
      {"4.01", 0},  {"-2", 0},     {"1,5", 0}, {"1.5.1", 0},  {".", 0},     {"%", 0},
      {"1e0", 0},   {"nan", 0},    {"inf", 0}, {"0x2", 0},    {" 2", 0},    {"99999999999999999999", 0},
      {"150%%", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseScaleSetting(c.text), c.value) << '"' << c.text << '"';
}

TEST(DisplayScaleTest, SkinAndNativePixelsConvertWithoutGapsOrDrift) {
  // Sizes are the designed ones times the scale wherever the rectangle stands.
  EXPECT_EQ(ScaleRect({1, 1, 441, 341}, 1.5), (Rect{2, 2, 662, 512}));
  EXPECT_EQ(ScaleRect({0, 0, 960, 600}, 1.5), (Rect{0, 0, 1440, 900}));
  EXPECT_EQ(ScaleRect({479, 218, 919, 558}, 2), (Rect{958, 436, 1838, 1116}));
  // A repaint covers every native pixel the area touches.
  EXPECT_EQ(ScaleRectOut({1, 1, 3, 3}, 1.5), (Rect{1, 1, 5, 5}));
  EXPECT_EQ(UnscaleRectOut({1, 1, 5, 5}, 1.5), (Rect{0, 0, 4, 4}));
  // A native point belongs to the skin pixel that covers it, edges included.
  EXPECT_EQ(UnscalePoint(1.49, 1.5, 1.5), (Point{0, 1}));
  EXPECT_EQ(UnscalePoint(1439.9, 899.9, 1.5), (Point{959, 599}));
  EXPECT_EQ(UnscalePoint(-0.5, 3, 2), (Point{-1, 1}));
  // A window's native rectangle in skin pixels and back is the same rectangle, for every position.
  for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    for (int x = 0; x < 40; ++x) {
      const Rect skin = UnscaleRect(ScaleRect({x, x, x + 440, x + 340}, scale), scale);
      EXPECT_EQ(skin, (Rect{x, x, x + 440, x + 340})) << scale << " " << x;
    }
  }
}

TEST(HighDensityPathTest, PutsTheSuffixBeforeTheExtensionOfTheName) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"skin/btn.png", "skin/btn@2x.png"}, {"skin/btn", "skin/btn@2x"},   {"skin.d/btn", "skin.d/btn@2x"},
      {"skin/.hidden", "skin/.hidden@2x"}, {"a/b.9.png", "a/b.9@2x.png"}, {"skin\\btn.png", "skin\\btn@2x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(HighDensityPath(c.path), c.expected) << c.path;
}

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

struct Sample {
  int x, y;
  uint32_t argb;  // premultiplied, as Cairo keeps it
};

class ScaledImageTest : public qvtest::SkinTest {
 protected:
  static void FillArgb(cairo_t* cr, double x, double y, double w, double h, uint32_t argb) {
    cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  }

  // Draws the image at skin size w x h onto a target of `scale` device pixels per skin pixel; its device pixels.
  static std::vector<uint32_t> Draw(ImageData& data, const std::string& descriptor, int w, int h, int scale) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_surface_set_device_scale(target, scale, scale);
    cairo_t* cr = cairo_create(target);
    Image image;
    image.SetDescriptor(descriptor);
    DrawImage(cr, data, 0, image.attrs(), {0, 0, w, h}, 255);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    std::vector<uint32_t> pixels;
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < h * scale; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(target) + y * stride);
      pixels.insert(pixels.end(), row, row + w * scale);
    }
    cairo_surface_destroy(target);
    return pixels;
  }
};

// Which art an image takes at which scale: the `@2x` file above one device pixel per skin pixel when it is exactly
// twice the size of the image it stands beside; the image itself at 1, and wherever the `@2x` file is missing,
// unreadable or of another size.
TEST_F(ScaledImageTest, TakesTheHighDensityArtOnlyWhereItFits) {
  const auto blue = [](cairo_t* cr) { FillArgb(cr, 0, 0, 64, 64, kBlue); };
  WritePng("a.png", 8, 6, blue);
  WritePng("a@2x.png", 16, 12, blue);
  WritePng("wrong.png", 8, 6, blue);
  WritePng("wrong@2x.png", 15, 12, blue);
  WritePng("broken.png", 8, 6, blue);
  Write("broken@2x.png", "not a picture");
  WritePng("alone@2x.png", 16, 12, blue);
  WritePng("plain.png", 8, 6, blue);
  const struct {
    const char* file;
    double scale;
    int density;  // 0: nothing loads
  } cases[] = {
      {"a.png", 1.0, 1},     {"a.png", 1.5, 2},      {"a.png", 2.0, 2},     {"a.png", 3.0, 2},
      {"wrong.png", 2.0, 1}, {"broken.png", 2.0, 1}, {"alone.png", 2.0, 0}, {"plain.png", 2.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " at " << c.scale);
    Image image;
    image.SetDescriptor("file='" + Path(c.file) + "'");
    ImageData* data = image.Load("", c.scale);
    if (c.density == 0) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->density(), c.density);
    // The skin size is the image's own whichever art is drawn.
    EXPECT_EQ(data->width(), 8);
    EXPECT_EQ(data->height(), 6);
  }

  // One image follows its window from one scale to another and back.
  Image image;
  image.SetDescriptor("file='" + Path("a.png") + "'");
  EXPECT_EQ(image.Load("", 1.0)->density(), 1);
  EXPECT_EQ(image.Load("", 2.0)->density(), 2);
  EXPECT_EQ(image.Load("", 1.0)->density(), 1);
}

// At two device pixels per skin pixel the `@2x` art lands pixel for pixel: a line one device pixel wide stays one
// pixel wide, and a nine-part image's corners keep their skin size with hard edges.
TEST_F(ScaledImageTest, HighDensityArtIsDrawnPixelForPixelAtTwice) {
  // 1x: 12x12, 4-pixel red corners around blue, a green line one pixel wide down the left side. @2x: the same at
  // 24x24 with 8-pixel corners, no line there, and a green line one device pixel wide down the middle of the top
  // edge.
  WritePng("nine.png", 12, 12, [](cairo_t* cr) {
    FillArgb(cr, 0, 0, 12, 12, kBlue);
    for (const int x : {0, 8}) {
      for (const int y : {0, 8}) FillArgb(cr, x, y, 4, 4, kRed);
    }
    FillArgb(cr, 1, 0, 1, 12, kGreen);
  });
  WritePng("nine@2x.png", 24, 24, [](cairo_t* cr) {
    FillArgb(cr, 0, 0, 24, 24, kBlue);
    for (const int x : {0, 16}) {
      for (const int y : {0, 16}) FillArgb(cr, x, y, 8, 8, kRed);
    }
    FillArgb(cr, 11, 0, 1, 8, kGreen);
  });
  Image image;
  image.SetDescriptor("file='" + Path("nine.png") + "' corner='4,4,4,4' xtiled='true'");
  ImageData* data = image.Load("", 2.0);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->density(), 2);
  // 20x20 skin pixels: 40x40 device pixels; the tiled top edge repeats the 8 device pixels between the corners.
  const std::vector<uint32_t> px = Draw(*data, image.descriptor(), 20, 20, 2);
  const auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 40 + x]; };
  const Sample samples[] = {
      {0, 0, kRed},    {7, 7, kRed},   {8, 7, kBlue},   {7, 8, kBlue},   {32, 32, kRed}, {31, 32, kBlue},
      {39, 39, kRed},  {32, 0, kRed},  {0, 39, kRed},   {11, 3, kGreen}, {10, 3, kBlue}, {12, 3, kBlue},
      {19, 3, kGreen}, {20, 3, kBlue}, {20, 20, kBlue}, {11, 10, kBlue},
  };
  for (const auto& s : samples) EXPECT_EQ(at(s.x, s.y), s.argb) << s.x << "," << s.y;

  // The 1x art alone is drawn at the same skin size: its corners too end where the skin puts them, and each of its
  // pixels becomes a block of two by two device pixels, as sharp as the art, also across an edge the skin
  // stretches along.
  image.Release();
  std::filesystem::remove(Path("nine@2x.png"));
  Image plain;
  plain.SetDescriptor(image.descriptor());
  ImageData* one = plain.Load("", 2.0);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->density(), 1);
  const std::vector<uint32_t> stretched = Draw(*one, plain.descriptor(), 20, 20, 2);
  const Sample one_x_samples[] = {samples[1],      samples[2],     samples[4],     samples[5],     {1, 1, kRed},
                                  {2, 1, kGreen},  {3, 6, kGreen}, {4, 1, kRed},   {1, 20, kBlue}, {2, 20, kGreen},
                                  {3, 20, kGreen}, {4, 20, kBlue}, {2, 36, kGreen}};
  for (const auto& s : one_x_samples) {
    EXPECT_EQ(stretched[static_cast<size_t>(s.y) * 40 + s.x], s.argb) << s.x << "," << s.y;
  }
}

}  // namespace
}  // namespace ui
