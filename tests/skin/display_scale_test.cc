// The client's scale from the desktop's settings and config.ini, and the conversions between skin and native pixels.
#include "skin/core/display_scale.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ui
