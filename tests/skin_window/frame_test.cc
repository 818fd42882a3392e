// Pure parts of the window base: the rounded window shape and the inspect dump's JSON.
#include <gtest/gtest.h>

#include "skin/core/box.h"
#include "skin/core/tree_dump.h"
#include "skin/controls/label.h"
#include "skin/gtk/window_impl_base.h"

namespace ui {
namespace {

// Adds up plain rectangle areas, so the sum is a pixel count only while the rectangles do not
// overlap.
int Area(const std::vector<Rect>& rows) {
  int area = 0;
  for (const Rect& r : rows) area += r.width() * r.height();
  return area;
}

// A corner size of zero in either direction leaves the shape square, and a shape with no width
// gives no rectangles.
TEST(RoundRectRows, SquareCornersAreOneRectangle) {
  EXPECT_EQ(RoundRectRows(10, 8, 0, 0), (std::vector<Rect>{{0, 0, 10, 8}}));
  EXPECT_EQ(RoundRectRows(10, 8, 6, 0), (std::vector<Rect>{{0, 0, 10, 8}}));
  EXPECT_TRUE(RoundRectRows(0, 8, 4, 4).empty());
}

// The corner arguments are full ellipse diameters, so 20 by 20 rounds each corner with a radius of
// 10.
TEST(RoundRectRows, CornersAreCutSymmetricallyAndTheMiddleIsFull) {
  const auto rows = RoundRectRows(101, 61, 20, 20);
  ASSERT_FALSE(rows.empty());
  // Rows cover every line exactly once, top to bottom.
  int y = 0;
  for (const Rect& r : rows) {
    // Rectangles are half-open: each must start where the previous one ended, which rules out gaps
    // and overlaps.
    EXPECT_EQ(r.top, y);
    y = r.bottom;
    EXPECT_EQ(r.left, 101 - r.right) << "row at " << r.top;  // mirrored left and right
  }
  EXPECT_EQ(y, 61);
  // At half a pixel below the edge the ellipse is about 3 wide, so roughly 7 of the 10 corner
  // pixels are cut.
  EXPECT_GT(rows.front().left, 5);   // the top row is cut deeply
  EXPECT_EQ(rows.front().left, rows.back().left);
  bool full_middle = false;
  for (const Rect& r : rows) full_middle |= (r.top <= 30 && r.bottom > 30 && r.left == 0);
  EXPECT_TRUE(full_middle);
  // Four quarter ellipses of 10x10 cut about (1 - pi/4) * 100 pixels each.
  const int cut = 101 * 61 - Area(rows);
  // That makes about 86 pixels in total; the tolerance of 12 leaves room for rounding to whole
  // pixels along the curve.
  EXPECT_NEAR(cut, 4 * 21.5, 12);
}

TEST(InspectJson, EscapesTextAndReplacesBrokenUtf8) {
  const struct {
    // Strings rather than char pointers, so that the case with an embedded NUL keeps all five of
    // its bytes.
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f", "\"\\u0001\\u001f\""},
      {"\xE5\xBE\xAE\xE8\xBD\xAF", "\"\xE5\xBE\xAE\xE8\xBD\xAF\""},
      {"bad\xFF!", "\"bad\xEF\xBF\xBD!\""},
      {"cut\xE5\xBE", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out);
}

// Control positions are relative to the window, and the dump shifts them by the window's origin:
// the label's 10,5 becomes 310,405. The hidden control was given no position, yet it is still
// listed, with an empty rectangle at 300,400.
TEST(InspectJson, TreeWithScreenRectangles) {
  VBox root;
  root.SetName("root");
  root.SetPos({0, 0, 200, 100}, false);
  auto label = std::make_unique<Label>();
  label->SetName("title");
  label->SetText("Hi \"you\"");
  label->SetPos({10, 5, 60, 25}, false);
  auto hidden = std::make_unique<Control>();
  hidden->SetName("gone");
  hidden->SetVisible(false);
  hidden->SetEnabled(false);
  root.Add(std::move(label));
  root.Add(std::move(hidden));
  InspectWindow w{"Game_login", "Login", {300, 400, 500, 500}, true, 42};
  EXPECT_EQ(InspectJson(w, &root),
            "{\"class_name\":\"Game_login\",\"title\":\"Login\",\"xid\":42,"
            "\"rect\":{\"left\":300,\"top\":400,\"right\":500,\"bottom\":500,\"width\":200,\"height\":100},"
            "\"visible\":true,\"root\":{\"element\":\"VBox\",\"name\":\"root\",\"class\":\"\",\"text\":\"\","
            "\"rect\":{\"left\":300,\"top\":400,\"right\":500,\"bottom\":500,\"width\":200,\"height\":100},"
            "\"visible\":true,\"enabled\":true,\"children\":["
            "{\"element\":\"Label\",\"name\":\"title\",\"class\":\"\",\"text\":\"Hi \\\"you\\\"\","
            "\"rect\":{\"left\":310,\"top\":405,\"right\":360,\"bottom\":425,\"width\":50,\"height\":20},"
            "\"visible\":true,\"enabled\":true,\"children\":[]},"
            "{\"element\":\"Control\",\"name\":\"gone\",\"class\":\"\",\"text\":\"\","
            "\"rect\":{\"left\":300,\"top\":400,\"right\":300,\"bottom\":400,\"width\":0,\"height\":0},"
            "\"visible\":false,\"enabled\":false,\"children\":[]}]}}\n");
  // The searched text has 11 characters, and the closing brace and newline add 2, so a match at
  // size minus 13 proves it comes last.
  EXPECT_EQ(InspectJson(w, nullptr).find("\"root\":null"), InspectJson(w, nullptr).size() - 13);
}

}  // namespace
}  // namespace ui
