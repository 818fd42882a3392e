/*
 * Checks how a point in a window is sorted into sizing bands, caption or client area. Window()
 * builds one standard input, and the tests change single fields of it before calling HitTest.
 * Together they fix an order of precedence: shadow first, then sizing bands, then the control
 * under the mouse, then the caption. Points sit on both sides of the borders, so an off-by-one
 * shift shows up.
 */
#include "skin/core/hit_test.h"

#include <gtest/gtest.h>

namespace ui {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HitArea. The names are indexed by enum value and must keep the enum's order.
void PrintTo(HitArea a, std::ostream* os) {
  static const char* const kNames[] = {"client", "caption", "left", "right", "top", "top-left", "top-right",
                                       "bottom", "bottom-left", "bottom-right"};
  *os << kNames[static_cast<int>(a)];
}

namespace {

// A 400x300 window with the default 14-pixel shadow, 4-pixel sizing bands and a 30-pixel caption that leaves
// 60 pixels free on the right for the buttons.
HitTestInput Window(Point p) {
  HitTestInput in;
  in.point = p;
  in.client = {400, 300};
  // Leaves columns 14 to 385 and rows 14 to 285 inside the shadow.
  in.shadow = {14, 14, 14, 14};
  in.shadow_attached = true;
  // Measured inward from the shadow: the left band covers columns 14 to 17, the right one 382 to
  // 385.
  in.sizebox = {4, 4, 4, 4};
  // Left, top and right are margins, but the last number is a height: the caption covers rows 14
  // to 43 and ends at column 325.
  in.caption = {0, 0, 60, 30};
  return in;
}

struct Case {
  const char* what;
  Point point;
  HitArea expected;
};

TEST(HitTest, SizingBandsCaptionAndClient) {
  const Case cases[] = {
      {"outer shadow is client", {5, 5}, HitArea::kClient},
      {"last shadow pixel", {13, 100}, HitArea::kClient},
      {"right shadow", {390, 100}, HitArea::kClient},
      {"top-left corner", {14, 14}, HitArea::kTopLeft},
      {"top-right corner", {385, 17}, HitArea::kTopRight},
      {"top band", {200, 17}, HitArea::kTop},
      {"bottom-left corner", {17, 285}, HitArea::kBottomLeft},
      {"bottom-right corner", {385, 285}, HitArea::kBottomRight},
      {"bottom band", {200, 282}, HitArea::kBottom},
      {"left band", {16, 150}, HitArea::kLeft},
      {"right band", {383, 150}, HitArea::kRight},
      {"just inside the right band", {381, 150}, HitArea::kClient},
      {"caption", {100, 20}, HitArea::kCaption},
      {"caption bottom is measured from the top", {100, 43}, HitArea::kCaption},
      {"below the caption", {100, 44}, HitArea::kClient},
      {"caption stops short of the right margin", {330, 20}, HitArea::kClient},
      {"last caption column", {325, 20}, HitArea::kCaption},
      {"body", {200, 150}, HitArea::kClient},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTest(Window(c.point)), c.expected) << c.what;
  }
}

// In a normal window these three points would hit the top-left corner, the left band and the
// bottom band.
TEST(HitTest, MaximizedWindowHasNoSizingBorder) {
  HitTestInput in = Window({14, 14});
  in.maximized = true;
  EXPECT_EQ(HitTest(in), HitArea::kCaption);
  in.point = {16, 150};
  EXPECT_EQ(HitTest(in), HitArea::kClient);
  in.point = {200, 285};
  EXPECT_EQ(HitTest(in), HitArea::kClient);
}

TEST(HitTest, DetachedShadowLeavesNoPadding) {
  HitTestInput in = Window({2, 150});
  // Bands now start at the window edge, so column 2 is in the left band instead of the shadow, and
  // the caption ends at row 29.
  in.shadow_attached = false;
  EXPECT_EQ(HitTest(in), HitArea::kLeft);
  in.point = {100, 3};
  EXPECT_EQ(HitTest(in), HitArea::kTop);
  in.point = {100, 29};
  EXPECT_EQ(HitTest(in), HitArea::kCaption);
  in.point = {100, 31};
  EXPECT_EQ(HitTest(in), HitArea::kClient);
}

TEST(HitTest, ButtonsKeepTheMouseInsideTheCaption) {
  for (const char* keeper : {"Button", "CheckBox", "Option", "ButtonBox", "CheckBoxBox", "OptionBox",
                             "ListContainerElement", "TreeNode", "RichEdit"}) {
    HitTestInput in = Window({100, 20});
    in.control_type = keeper;
    EXPECT_EQ(HitTest(in), HitArea::kClient) << keeper;
  }
  // The type name must match exactly, including case: "button" does not keep the mouse.
  for (const char* other : {"Label", "Control", "HBox", "button", ""}) {
    HitTestInput in = Window({100, 20});
    in.control_type = other;
    EXPECT_EQ(HitTest(in), HitArea::kCaption) << other;
  }
  // A button lying in the sizing band does not stop resizing.
  HitTestInput in = Window({200, 15});
  // Row 15 is within the top band, rows 14 to 17, which is decided before the control type counts.
  in.control_type = "Button";
  EXPECT_EQ(HitTest(in), HitArea::kTop);
}

TEST(HitTest, NoSettingsMeansAllClient) {
  HitTestInput in;
  in.client = {100, 100};
  // Two opposite corners and a top edge point, where a band or caption of any size would show
  // first.
  for (Point p : {Point{0, 0}, Point{99, 99}, Point{50, 0}}) {
    in.point = p;
    EXPECT_EQ(HitTest(in), HitArea::kClient);
  }
}

}  // namespace
}  // namespace ui
