// Pixels drawn by skins, through the skin-preview tool: nine-part, tiled, faded and placed images, state colours
// and images, borders, gradients and text alignment. Image fixtures are drawn with Cairo by the test.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "skin/core/image.h"
#include "tests/support/skin_test.h"

namespace qvtest {
using namespace ui;
namespace {

// Six-digit RGB without alpha, the form that Picture::Rgb returns.
constexpr uint32_t kMidGrey = 0x808080;

// A PNG read back: pixels as un-premultiplied ARGB.
class Picture {
 public:
  // Cairo never returns null here: a file it cannot read gives a surface in an error state, which
  // ok() detects and At() answers with 0.
  explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  uint32_t At(int x, int y) const {
    // Outside the picture the answer is 0, the same as for a fully transparent pixel, so a test
    // that expects a transparent pixel should sample inside the picture.
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows are found by the stride, which may be larger than width * 4. Read as one 32-bit number,
    // the pixel has its alpha in the top byte.
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + x * 4);
    const uint32_t a = p >> 24;
    if (a == 0) return 0;
    // Cairo stores colours multiplied by alpha; this divides it out again, rounding to the
    // nearest. With a = 128, a stored 128 gives (128 * 255 + 64) / 128 = 255. The return above
    // keeps a from being 0 here.
    auto un = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
  }
  uint32_t Rgb(int x, int y) const { return At(x, y) & 0xFFFFFF; }
  int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
  // The first column (from the left) in which some pixel of row band [y0, y1) is dark.
  int FirstDarkColumn(int y0, int y1) const {
    // A pixel is dark when it is opaque and its blue byte is below 0x80. That suits dark text on
    // white, but pure red or green would count as dark too. Without any such pixel the result is
    // -1.
    for (int x = 0; x < width(); ++x) {
      for (int y = y0; y < y1; ++y) {
        if (Alpha(x, y) == 255 && (Rgb(x, y) & 0xFF) < 0x80) return x;
      }
    }
    return -1;
  }
  // The mirror image, searching from the right. The column returned is itself dark, so a text's
  // width is last - first + 1.
  int LastDarkColumn(int y0, int y1) const {
    for (int x = width() - 1; x >= 0; --x) {
      for (int y = y0; y < y1; ++y) {
        if (Alpha(x, y) == 255 && (Rgb(x, y) & 0xFF) < 0x80) return x;
      }
    }
    return -1;
  }

 private:
  cairo_surface_t* surface_;
};

class PaintTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // The extra colour is written with six digits on purpose, for the state test that expects it
    // to draw nothing.
    Write("global.xml", GlobalXml(20, R"(<TextColor name="clear" value="#FF0000"/>)"));
    // Nine-part fixture: 10-pixel corners red, green, blue, yellow; gray edges; white middle.
    WritePng("img/nine.png", 30, 30, [](cairo_t* cr) {
      // The order matters: grey covers the whole picture first and what follows paints over it,
      // leaving grey only on the edges between the corners.
      Fill(cr, 0, 0, 30, 30, kMidGrey);
      Fill(cr, 10, 10, 10, 10, kWhite);
      Fill(cr, 0, 0, 10, 10, kRed);
      Fill(cr, 20, 0, 10, 10, kGreen);
      Fill(cr, 0, 20, 10, 10, kBlue);
      Fill(cr, 20, 20, 10, 10, kYellow);
    });
    // Left half red, right half blue.
    WritePng("img/halves.png", 10, 10, [](cairo_t* cr) {
      Fill(cr, 0, 0, 5, 10, kRed);
      Fill(cr, 5, 0, 5, 10, kBlue);
    });
    WritePng("img/green.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kGreen); });
  }

  // Writes a skin under cef/, renders it with the preview tool and reads the picture back.
  std::unique_ptr<Picture> Render(const std::string& body, const std::string& size,
                                  const std::vector<std::string>& states = {}) {
    // The skin lies in cef/ beside img/, which is why the markup in these tests names its images
    // as ../img/.
    Write("cef/skin.xml", "<Window>" + body + "</Window>");
    std::string cmd = std::string(QV_SKIN_PREVIEW) + " '" + Path("cef/skin.xml") + "' '" + Path("out.png") +
                      "' --resources '" + dir_ + "' --size " + size;
    for (const auto& s : states) cmd += " --state " + s;
    cmd += " 2>&1";
    // A test may render more than once to the same file. Removing the old picture first keeps a
    // failed run from being judged by the previous one's pixels.
    std::filesystem::remove(Path("out.png"));
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the caller still gets a Picture, never null, whose pixels all read as 0.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto picture = std::make_unique<Picture>(Path("out.png"));
    EXPECT_TRUE(picture->ok()) << cmd;
    return picture;
  }
};

// A 30-pixel image is drawn over 100 by 60. The corners keep their 10 pixels, so the right column
// starts at x = 90 and the bottom row at y = 50.
TEST_F(PaintTest, NinePartImageKeepsCornersAndStretchesEdgesAndMiddle) {
  auto p = Render(R"(<Control bkimage="file='../img/nine.png' corner='10,10,10,10'"/>)", "100x60");
  struct Sample {
    int x, y;
    uint32_t rgb;
  };
  // The points include the outermost pixels and the inner limits, such as (9,9) as the last red
  // one and (11,11) in the white middle, where a corner scaled with the control would show.
  const Sample samples[] = {{0, 0, kRed},       {9, 9, kRed},       {90, 0, kGreen},   {99, 9, kGreen},
                            {0, 59, kBlue},     {99, 59, kYellow},  {50, 5, kMidGrey}, {5, 30, kMidGrey},
                            {95, 30, kMidGrey}, {50, 55, kMidGrey}, {50, 30, kWhite},  {11, 11, kWhite}};
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    EXPECT_EQ(p->Rgb(s.x, s.y), s.rgb);
    EXPECT_EQ(p->Alpha(s.x, s.y), 255);
  }
  // A corner is drawn at its own size: the red corner ends at 10 pixels.
  EXPECT_EQ(p->Rgb(10, 5), kMidGrey);
}

// Six controls, each 40 wide, stand side by side; below, a sum such as 80 + 9 means column 9 of
// the control that starts at 80.
TEST_F(PaintTest, ImageDescriptorPlacesTilesAndFades) {
  auto p = Render(R"(<HBox>
      <Control width="40" bkimage="file='../img/halves.png' xtiled='true'"/>
      <Control width="40" bkimage="../img/halves.png"/>
      <Control width="40" bkimage="file='../img/green.png' dest='10,5,30,25'"/>
      <Control width="40" bkimage="file='../img/green.png' fade='300'"/>
      <Control width="40" bkimage="file='../img/green.png' source='0,0,2,2' fade='128'"/>
      <Control width="40" bkimage="file='../img/missing.png'" bkcolor="blue"/>
    </HBox>)",
                  "240x40");
  // Tiled across: the halves repeat every 10 pixels; stretched, the red half covers 20 pixels.
  EXPECT_EQ(p->Rgb(12, 20), kRed);
  // 17 is column 7 of the second tile, in its blue half, as 12 is column 2 in the red half.
  EXPECT_EQ(p->Rgb(17, 20), kBlue);
  EXPECT_EQ(p->Rgb(40 + 15, 20), kRed);
  EXPECT_EQ(p->Rgb(40 + 25, 20), kBlue);
  // dest: a 20 by 20 square at (10,5) of the control.
  EXPECT_EQ(p->Alpha(80 + 9, 10), 0);
  // The right and bottom of dest are exclusive: column 29 and row 24 are still green, column 30
  // and row 25 are empty.
  EXPECT_EQ(p->Rgb(80 + 10, 5), kGreen);
  EXPECT_EQ(p->Rgb(80 + 29, 24), kGreen);
  EXPECT_EQ(p->Alpha(80 + 30, 24), 0);
  EXPECT_EQ(p->Alpha(80 + 15, 25), 0);
  // fade='300' keeps the lowest 8 bits: 44.
  EXPECT_NEAR(p->Alpha(120 + 20, 20), 44, 1);
  // Nothing lies behind this image, so the alpha in the picture is the fade itself, give or take
  // one for rounding.
  EXPECT_NEAR(p->Alpha(160 + 20, 20), 128, 1);
  // At divides the alpha out again, so a faded pixel still compares equal to the full colour.
  EXPECT_EQ(p->Rgb(160 + 20, 20), kGreen);
  // A missing image draws nothing; the rest of the control is drawn.
  EXPECT_EQ(p->Rgb(200 + 20, 20), kBlue);
}

TEST_F(PaintTest, StatesPickTheirColoursAndImages) {
  const std::string body = R"(<HBox>
      <Button name="b" width="20" height="10" normalcolor="red" hotcolor="green" pushedcolor="blue" disabledcolor="yellow"/>
      <Button name="i" width="20" height="10" normalimage="../img/halves.png" hotimage="../img/green.png"/>
      <CheckBox name="c" width="20" height="10" normalcolor="red" selectednormalcolor="blue"/>
      <Control width="20" bkcolor="clear"/>
    </HBox>)";
  // The expected colours of b, i and c for one set of states. A control not named in states is
  // drawn in its normal state, as c is in the last two cases.
  struct Case {
    std::vector<std::string> states;
    uint32_t button, image, check;
  };
  // Button i has only a normal and a hot image, which shows the fallbacks: pushed uses the hot
  // image (green), disabled the normal one (red).
  const Case cases[] = {
      {{}, kRed, kRed, kRed},
      {{"b=hot", "i=hot", "c=selected"}, kGreen, kGreen, kBlue},
      {{"b=pushed", "i=pushed"}, kBlue, kGreen, kRed},
      {{"b=disabled", "i=disabled"}, kYellow, kRed, kRed},
  };
  for (const auto& c : cases) {
    // The first case has no states, so states[0] must not be read for it.
    SCOPED_TRACE(c.states.empty() ? "normal" : c.states[0]);
    auto p = Render(body, "80x10", c.states);
    EXPECT_EQ(p->Rgb(10, 5), c.button);
    // The 10-pixel halves image is stretched to 20, so its red half covers columns 20 to 29;
    // column 22 tells it from the green hot image.
    EXPECT_EQ(p->Rgb(22, 5), c.image);
    EXPECT_EQ(p->Rgb(50, 5), c.check);
    // A six-digit colour has alpha 0 and draws nothing.
    EXPECT_EQ(p->Alpha(70, 5), 0);
  }
}

// The four numbers of a bordersize are left, top, right and bottom, so "0,4,0,0" draws a line of 4
// pixels along the top only.
TEST_F(PaintTest, BordersGradientsAndRoundCorners) {
  auto p = Render(R"(<HBox>
      <Control width="40" bkcolor="white" bordersize="2" bordercolor="red"/>
      <Control width="40" bkcolor="white" bordersize="0,4,0,0" bordercolor="blue"/>
      <Control width="40" bkcolor="red" bkcolor1="blue"/>
      <Control width="40" bkcolor="green" borderround="20,20"/>
    </HBox>)",
                  "160x40");
  EXPECT_EQ(p->Rgb(0, 20), kRed);
  EXPECT_EQ(p->Rgb(1, 20), kRed);
  EXPECT_EQ(p->Rgb(2, 20), kWhite);
  EXPECT_EQ(p->Rgb(20, 39), kRed);
  EXPECT_EQ(p->Rgb(40 + 20, 3), kBlue);
  EXPECT_EQ(p->Rgb(40 + 20, 4), kWhite);
  // The left border is 0, so the background reaches the first column.
  EXPECT_EQ(p->Rgb(40 + 0, 20), kWhite);
  // Gradient from top to bottom.
  const uint32_t top = p->Rgb(80 + 20, 0), bottom = p->Rgb(80 + 20, 39);
  // Only a lower bound, because the outermost rows may already hold a little of the other colour.
  EXPECT_GT((top >> 16) & 0xFF, 0xF0u);
  EXPECT_GT(bottom & 0xFF, 0xF0u);
  // Round corners cut the background.
  EXPECT_EQ(p->Alpha(120, 0), 0);
  EXPECT_EQ(p->Rgb(120 + 20, 20), kGreen);
  // The middle of the top edge is still filled: only the corners are cut away.
  EXPECT_EQ(p->Rgb(120 + 20, 0), kGreen);
}

TEST_F(PaintTest, TextFollowsAlignmentAndPadding) {
  const std::string rows = R"(<VBox bkcolor="white">
      <Label width="stretch" height="40" text="MMM" align="left"/>
      <Label width="stretch" height="40" text="MMM" align="center"/>
      <Label width="stretch" height="40" text="MMM" align="right"/>
      <Label width="stretch" height="40" text="MMM" align="right" textpadding="0,0,30,0"/>
      <Button width="stretch" height="40" text="MMM"/>
      <Label width="stretch" height="40" text="MMM" align="bottom"/>
    </VBox>)";
  // Six rows of 40 pixels fill the 240, so row n takes the band from 40 * n to 40 * n + 40.
  auto p = Render(rows, "200x240");
  const int left = p->FirstDarkColumn(0, 40);
  const int left_end = p->LastDarkColumn(0, 40);
  ASSERT_GE(left, 0);
  // The width is measured on the left-aligned row and then used to work out where the centred text
  // must start, so no font width is written down here.
  const int text_w = left_end - left + 1;
  EXPECT_LT(left, 4);
  const int center = p->FirstDarkColumn(40, 80);
  EXPECT_NEAR(center, (200 - text_w) / 2, 3);
  EXPECT_NEAR(p->LastDarkColumn(80, 120), 199, 3);
  // The same as the row above it, moved left by the right text padding: 199 - 30 = 169.
  EXPECT_NEAR(p->LastDarkColumn(120, 160), 169, 3);
  // A button centres its text both ways; "bottom" puts it at the foot of its row.
  EXPECT_NEAR(p->FirstDarkColumn(160, 200), center, 1);
  // Finds the first and last row with dark pixels in the button's band, 160 to 200, whose middle
  // is 180. One dark pixel settles a row, hence the break.
  int first_row = -1, last_row = -1;
  for (int y = 160; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Rgb gives 0 for a transparent pixel as well, which would count as dark, so this scan
      // relies on the white background of the VBox.
      if ((p->Rgb(x, y) & 0xFF) < 0x80) {
        if (first_row < 0) first_row = y;
        last_row = y;
        break;
      }
    }
  }
  EXPECT_NEAR((first_row + last_row) / 2, 180, 3);
  bool dark_in_top_half = false;
  // Checks one row at a time, from 200 to 217. In the last band, which ends at 240, the text must
  // leave these rows blank and show up only further down.
  for (int y = 200; y < 218; ++y) dark_in_top_half |= p->FirstDarkColumn(y, y + 1) >= 0;
  EXPECT_FALSE(dark_in_top_half);
  EXPECT_GE(p->FirstDarkColumn(225, 240), 0);
}

TEST_F(PaintTest, LongTextStaysInsideItsControl) {
  auto p = Render(R"(<HBox bkcolor="white"><Label width="60" text="MMMMMMMMMMMMMMMMMMMM"/>
      <Control bkcolor="white"/></HBox>)",
                  "200x30");
  // The label covers columns 0 to 59, so 60 is the first column that its text must not reach.
  EXPECT_LT(p->LastDarkColumn(0, 30), 60);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
using namespace ui;
namespace {

// Exit code 1 is for a skin that cannot be drawn, 2 for a wrong command line. The arguments are
// checked first: the empty skin gives 1 with good arguments, but 2 with no output path, a zero
// width or an unknown option.
TEST_F(PaintTest, PreviewFailsCleanlyOnBadInput) {
  Write("cef/empty.xml", "");
  Write("cef/nocontrol.xml", "<Window size=\"10,10\"/>");
  const std::string tool = QV_SKIN_PREVIEW;
  struct Case {
    std::string args;
    int exit_code;
  };
  const Case cases[] = {
      {"'" + Path("cef/missing.xml") + "' '" + Path("o.png") + "'", 1},
      {"'" + Path("cef/empty.xml") + "' '" + Path("o.png") + "'", 1},
      {"'" + Path("cef/nocontrol.xml") + "' '" + Path("o.png") + "'", 1},
      {"'" + Path("cef/empty.xml") + "'", 2},
      {"'" + Path("cef/empty.xml") + "' '" + Path("o.png") + "' --size 0x10", 2},
      {"'" + Path("cef/empty.xml") + "' '" + Path("o.png") + "' --bogus", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const int status = std::system((tool + " " + c.args + " 2>/dev/null").c_str());
    // std::system returns a wait status, and WEXITSTATUS has a meaning only if the process ended
    // by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
  }
  // Every case that names an output uses this path, so one check shows that none of them left a
  // picture behind.
  EXPECT_FALSE(std::filesystem::exists(Path("o.png")));
}

TEST_F(PaintTest, LineLimitDrawsOnlyWholeLines) {
  // Three lines of text in a box that holds about one and a half: with "linelimit" the cut line is left out.
  const std::string text = "MMMM MMMM MMMM";
  auto cut = Render(R"(<VBox bkcolor="white"><Label width="80" height="36" text=")" + text +
                        R"(" singleline="false" endellipsis="false"/><Control/></VBox>)",
                    "100x60");
  auto whole = Render(R"(<VBox bkcolor="white"><Label width="80" height="36" text=")" + text +
                          R"(" singleline="false" endellipsis="false" linelimit="true"/><Control/></VBox>)",
                      "100x60");
  int last_cut = -1, last_whole = -1;
  // Notes the lowest row with dark pixels in each picture, looking only at the label's 36 rows.
  for (int y = 0; y < 36; ++y) {
    if (cut->FirstDarkColumn(y, y + 1) >= 0) last_cut = y;
    if (whole->FirstDarkColumn(y, y + 1) >= 0) last_whole = y;
  }
  // The first line must still be there: a label that drew nothing would leave -1.
  ASSERT_GT(last_whole, 0);
  // The cut second line reaches at least six rows further down than the last whole one.
  EXPECT_GT(last_cut, last_whole + 5);
  EXPECT_LT(last_whole, 24);
}

TEST_F(PaintTest, AnimatedGifFramesPlayTheirCount) {
  // Three frames of 4x4, each another colour, made with ImageMagick.
  const std::string gif = Path("img/anim.gif");
  // GIF delays are counted in hundredths of a second, so -delay 5 is the 50 ms expected below.
  const std::string cmd = "convert -delay 5 -size 4x4 xc:red xc:lime xc:blue -loop 0 '" + gif + "' 2>/dev/null";
  // Without the converter there is no fixture to test, so the test is skipped and does not fail.
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick convert is not installed";
  auto data = ImageData::Decode(gif);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->frame_count(), 3u);
  EXPECT_EQ(data->frame_delay_ms(0), 50);

  Image once;
  once.SetDescriptor("file='" + gif + "' playcount='1'");
  ASSERT_NE(once.Load(""), nullptr);
  EXPECT_TRUE(once.IsPlaying());
  EXPECT_TRUE(once.AdvanceFrame());
  EXPECT_EQ(once.current_frame(), 1u);
  // AdvanceFrame returns whether more is to come. With three frames and one play, the step to
  // frame 1 gives true and the step to frame 2 gives false, and the picture rests on that last
  // frame.
  EXPECT_FALSE(once.AdvanceFrame());  // the last frame ends the only play
  EXPECT_EQ(once.current_frame(), 2u);
  EXPECT_FALSE(once.IsPlaying());

  Image forever;
  forever.SetDescriptor(gif);
  ASSERT_NE(forever.Load(""), nullptr);
  // Without a playcount this image goes round: seven steps from frame 0 over three frames end on 7
  // mod 3 = 1, and each step reports that it is still playing.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(forever.AdvanceFrame());
  EXPECT_EQ(forever.current_frame(), 1u);

  // A missing file decodes to nothing and draws nothing.
  EXPECT_EQ(ImageData::Decode(Path("img/none.gif")), nullptr);
}

}  // namespace
}  // namespace qvtest
