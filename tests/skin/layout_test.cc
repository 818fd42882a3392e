// Layout of the containers, and the work a change costs: which subtrees lay out again and what is repainted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/controls/label.h"
#include "skin/core/box.h"
#include "skin/core/dirty_region.h"
#include "skin/core/element_registry.h"
#include "skin/core/image.h"
#include "skin/core/render.h"
#include "tests/support/skin_test.h"

namespace qvtest {
using namespace ui;
namespace {

// Each case feeds DistributeLength a total and one entry per child, and checks the lengths it
// hands back. Fixed lengths come off the total first, the rest is split evenly among the stretch
// children, and the limits then bend those shares.
TEST(DistributeLength, SharesStretchSpaceWithinLimits) {
  constexpr int kMax = kDefaultMaxLength;
  struct Case {
    const char* what;
    int total;
    std::vector<int> fixed, min, max, expected;
  };
  // In fixed, -1 marks a stretch child. In min, -1 sets no lower limit, and kMax in max stands for
  // no upper one. With total 100 and fixed {20, -1, -1}, 80 is left, so the two stretch children
  // get 40 each. When a fixed 20 already exceeds a total of 10, the stretch child gets 0 and not a
  // negative length.
  const Case cases[] = {
      {"fixed then equal shares", 100, {20, -1, -1}, {-1, -1, -1}, {kMax, kMax, kMax}, {20, 40, 40}},
      {"leftover pixel to the first", 101, {-1, -1}, {-1, -1}, {kMax, kMax}, {51, 50}},
      {"min takes its share first", 100, {-1, -1}, {70, -1}, {kMax, kMax}, {70, 30}},
      {"max gives the rest away", 100, {-1, -1}, {-1, -1}, {10, kMax}, {10, 90}},
      {"no room left", 10, {20, -1}, {-1, -1}, {kMax, kMax}, {20, 0}},
      {"min beats the room", 10, {-1}, {30}, {kMax}, {30}},
      {"min above max wins", 50, {-1}, {30}, {20}, {30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DistributeLength(c.total, c.fixed, c.min, c.max), c.expected);
  }
}

class LayoutTest : public SkinTest {
 protected:
  // The global skin names one default font, so the tests that measure text have a font to measure
  // with.
  void SetUp() override {
    SkinTest::SetUp();
    Start(R"(<Global><Font id="f" name="DejaVu Sans" size="12" default="true"/></Global>)");
  }
  // Loads the markup inside a Window and lays it out once, so positions can be read as soon as
  // this returns. ASSERT_TRUE leaves only this helper: after a failed load the calling test still
  // runs on.
  void Build(const std::string& xml, Size size) {
    ASSERT_TRUE(host_.LoadSkin("<Window>" + xml + "</Window>", ""));
    host_.Layout(size);
  }
  // A name that is not found is reported and gives an empty rectangle, so the test goes on without
  // a null pointer. ASSERT_NE cannot be used here, because it needs a function returning void.
  Rect Pos(const std::string& name) {
    Control* c = host_.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->GetPos() : Rect{};
  }
  HeadlessHost host_;
};

// The hidden child takes neither width nor a gap: four visible children make three gaps.
TEST_F(LayoutTest, HBoxFlowsFixedAutoAndStretchChildren) {
  Build(R"(<HBox name="root" padding="10,5,10,5" childmargin="4">
      <Control name="fixed" width="50" height="20" valign="center"/>
      <Control name="s1" margin="2,0,3,0"/>
      <Control name="s2" maxwidth="30" valign="bottom" height="10"/>
      <Control name="hidden" width="100" visible="false"/>
      <Control name="auto" width="auto" height="auto" minwidth="12"/>
    </HBox>)",
        {300, 100});
  // Inner width 280; margins 5; 3 gaps of 4; fixed 50, auto 12 (its minimum); stretch: 280-5-12-50-12 = 201,
  // of which s2 takes at most 30.
  EXPECT_EQ(Pos("fixed"), (Rect{10, 40, 60, 60}));
  // Left is 60 + 4 (gap) + 2 (margin) = 66, and the width is the 201 of stretch space less the 30
  // that s2 takes, 171. With no height given it fills the inner height, 5 to 95.
  EXPECT_EQ(Pos("s1"), (Rect{66, 5, 237, 95}));
  // Starts after the right margin of s1 and a gap: 237 + 3 + 4 = 244. Aligned to the bottom, its
  // 10 pixels end at the inner edge, 95.
  EXPECT_EQ(Pos("s2"), (Rect{244, 85, 274, 95}));
  // An auto size without content is 0, so the height is empty while minwidth lifts the width to
  // 12. It ends exactly at the inner right edge, 290.
  EXPECT_EQ(Pos("auto"), (Rect{278, 5, 290, 5}));
}

// The same flow turned downwards: heights share the space, while halign and the side margins place
// each child across the width.
TEST_F(LayoutTest, VBoxFlowsAndAlignsAcross) {
  Build(R"(<VBox childmargin="2">
      <Control name="top" height="10" width="40" halign="center"/>
      <Control name="mid" minheight="50" margin="1,1,1,1"/>
      <Control name="low" height="20" width="30" halign="right" margin="0,0,5,0"/>
      <Control name="rest"/>
    </VBox>)",
        {100, 200});
  // Centred across: (100 - 40) / 2 = 30.
  EXPECT_EQ(Pos("top"), (Rect{30, 0, 70, 10}));
  // Stretch space: 200 - 10 - 20 - 2 (margins) - 6 (gaps) = 162, shared by mid and rest: 81 each.
  EXPECT_EQ(Pos("mid"), (Rect{1, 13, 99, 94}));
  // Its top is 94 + 1 (bottom margin of mid) + 2 (gap) = 97. Its right edge is 100 less the margin
  // of 5.
  EXPECT_EQ(Pos("low"), (Rect{65, 97, 95, 117}));
  // The last stretch child ends exactly at the container's height: 117 + 2 = 119, plus 81 is 200.
  EXPECT_EQ(Pos("rest"), (Rect{0, 119, 100, 200}));
}

// A plain Box has no flow: each child is placed in the whole inner rectangle, here (10,10) to
// (190,90), without regard to its siblings, so they may overlap.
TEST_F(LayoutTest, BoxPlacesEachChildByItsOwnSizeAlignmentAndMargin) {
  Build(R"(<Box padding="10,10,10,10">
      <Control name="fill"/>
      <Control name="center" width="20" height="20" halign="center" valign="center"/>
      <Control name="corner" width="20" height="10" halign="right" valign="bottom" margin="0,0,5,5"/>
      <Control name="limited" maxwidth="30" minheight="500"/>
    </Box>)",
        {200, 100});
  EXPECT_EQ(Pos("fill"), (Rect{10, 10, 190, 90}));
  EXPECT_EQ(Pos("center"), (Rect{90, 40, 110, 60}));
  // Right and bottom alignment count from the inner edge less the margin: 190 - 5 = 185 and 90 - 5
  // = 85.
  EXPECT_EQ(Pos("corner"), (Rect{165, 75, 185, 85}));
  // The minimum height wins over the room there is: 10 + 500 = 510 runs far past the box's own
  // bottom at 100.
  EXPECT_EQ(Pos("limited"), (Rect{10, 10, 40, 510}));
}

// The floating child stands between a and b in the markup, yet they split the full 100 as if it
// were absent. It is placed by alignment and margin alone: right edge 100 - 2 = 98, top 3.
TEST_F(LayoutTest, FloatChildrenStayOutOfTheFlow) {
  Build(R"(<HBox>
      <Control name="a"/>
      <Control name="float" float="true" width="10" height="10" halign="right" margin="0,3,2,0"/>
      <Control name="b"/>
    </HBox>)",
        {100, 50});
  EXPECT_EQ(Pos("a"), (Rect{0, 0, 50, 50}));
  EXPECT_EQ(Pos("b"), (Rect{50, 0, 100, 50}));
  EXPECT_EQ(Pos("float"), (Rect{88, 3, 98, 13}));
}

TEST_F(LayoutTest, AutoSizesFollowTheContent) {
  Build(R"(<VBox>
      <HBox name="row" width="auto" height="auto" padding="1,2,3,4" childmargin="5">
        <Label name="text" text="Wide enough text" textpadding="4,2,4,2"/>
        <Control width="10" height="7" margin="1,0,1,0"/>
      </HBox>
      <Label name="wrapped" text="one two three four five six seven" width="60" singleline="false"/>
    </VBox>)",
        {400, 400});
  // The expected sizes are built from the measured text, not written as numbers, because they
  // depend on the font that is installed.
  const Size text = MeasureText("Wide enough text", "", TextOptions{});
  ASSERT_GT(text.cx, 0);
  EXPECT_EQ(Pos("text").width(), text.cx + 8);
  EXPECT_EQ(Pos("text").height(), text.cy + 4);
  // Left padding, the label with its text padding, the gap, the second child with its margins (1 +
  // 10 + 1 = 12), right padding.
  EXPECT_EQ(Pos("row").width(), 1 + (text.cx + 8) + 5 + 12 + 3);
  // Across the flow the tallest child decides, and the row's top and bottom padding are added to
  // it.
  EXPECT_EQ(Pos("row").height(), 2 + std::max(text.cy + 4, 7) + 4);
  // Wrapped text grows downwards within its fixed width.
  EXPECT_EQ(Pos("wrapped").width(), 60);
  // Only a lower bound: where the lines break depends on the font's widths.
  EXPECT_GE(Pos("wrapped").height(), 3 * text.cy);
}

TEST_F(LayoutTest, VisibilityChangesMoveTheSiblings) {
  Build(R"(<HBox><Control name="a" width="30"/><Control name="b" width="30"/><Control name="c"/></HBox>)",
        {100, 10});
  EXPECT_EQ(Pos("c").left, 60);
  // Hiding a child only marks the layout as needed; the siblings keep their positions until the
  // next Layout.
  host_.FindControl("b")->SetVisible(false);
  EXPECT_TRUE(host_.layout_needed());
  host_.Layout({100, 10});
  EXPECT_EQ(Pos("c").left, 30);
  host_.FindControl("b")->SetVisible(true);
  host_.Layout({100, 10});
  EXPECT_EQ(Pos("c").left, 60);
}

// A box that counts how often it lays its children out.
class CountingBox : public VBox {
 public:
  int arranged = 0;

 protected:
  // Counts and then hands over to VBox, so the children end up where an ordinary VBox would put
  // them.
  void ArrangeChildren(const Rect& rect) override {
    ++arranged;
    VBox::ArrangeChildren(rect);
  }
};

TEST_F(LayoutTest, OnlyTheChangedSubtreeLaysOutAgainAndOnlyItsPixelsRepaint) {
  // Must come before Build: the markup names CountingBox as a tag, and the casts below rely on
  // those elements being of this class.
  RegisterElement<CountingBox>("CountingBox");
  Build(R"(<HBox>
      <CountingBox name="left"><Label name="l1" text="a"/><Control/></CountingBox>
      <CountingBox name="right"><Label name="r1" text="b" bkcolor="x"/><Control/></CountingBox>
    </HBox>)",
        {200, 100});
  auto* left = static_cast<CountingBox*>(host_.FindControl("left"));
  auto* right = static_cast<CountingBox*>(host_.FindControl("right"));
  // This first paint uses up the areas left to draw after loading.
  host_.Paint();
  ASSERT_EQ(left->arranged, 1);
  ASSERT_EQ(right->arranged, 1);

  // A text change of an auto-sized label: its box lays out again, the other box does not.
  static_cast<Label*>(host_.FindControl("r1"))->SetText("a longer text");
  host_.Layout({200, 100});
  EXPECT_EQ(left->arranged, 1);
  EXPECT_EQ(right->arranged, 2);

  // A colour change asks for no layout, and repaints the label's rectangle only.
  host_.Paint();
  // The Paint just before has drawn what the text change left over, so the next one reports the
  // colour change alone. The counter starts again at 0 to show that no box is arranged for it.
  right->arranged = 0;
  host_.FindControl("r1")->SetBkColor("y");
  EXPECT_FALSE(host_.layout_needed());
  const std::vector<Rect> painted = host_.Paint();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], host_.FindControl("r1")->GetPos());
  EXPECT_EQ(right->arranged, 0);
}

TEST_F(LayoutTest, ExtremeNumbersLayOutAndPaintWithoutOverflow) {
  // Every length at the ends of the integer range: the sanitizer build fails on any arithmetic overflow.
  constexpr char kMax[] = "2147483647";
  constexpr char kMin[] = "-2147483648";
  // Puts the extreme numbers in for MAX and MIN. The search is case-sensitive, so attribute names
  // such as maxwidth and minheight stay as they are, and the loops end because the digits put in
  // contain neither word.
  auto subst = [&](std::string s) {
    for (size_t at; (at = s.find("MAX")) != std::string::npos;) s.replace(at, 3, kMax);
    for (size_t at; (at = s.find("MIN")) != std::string::npos;) s.replace(at, 3, kMin);
    return s;
  };
  Build(subst(R"(<HBox childmargin="MAX" padding="MIN,5,MAX,0">
      <Control width="MAX" height="MAX" margin="MAX,MIN,MAX,1" minwidth="MAX" minheight="MAX"/>
      <Label text="x y z" textpadding="MIN,0,MAX,0" maxwidth="MAX" singleline="false"/>
      <VBox childmargin="MIN" width="auto" height="auto" padding="MAX,MAX,MAX,MAX">
        <Control/><Control height="MAX" margin="0,MAX,0,MAX"/><Control renderoffset="MAX,MIN"/>
        <Label text="auto" width="auto" height="auto" textpadding="MAX,MAX,MAX,MAX"/>
      </VBox>
      <Control float="true" halign="center" valign="bottom" width="MAX" margin="MIN,MIN,MIN,MIN"/>
      <Control bordersize="MAX" bordercolor="c" borderround="MAX,MAX"
               bkimage="file='x.png' dest='0,0,MAX,MAX' corner='MAX,0,0,0'"/>
    </HBox>)"),
        {300, 200});
  // Painting is part of the test, as offsets, borders, rounding and image rectangles do their own
  // arithmetic with these values.
  host_.Paint();
  EXPECT_NE(host_.root(), nullptr);
}

TEST(DirtyRegion, MergesTouchingRectanglesAndCapsTheirNumber) {
  DirtyRegion region;
  region.Add({0, 0, 10, 10});
  region.Add({10, 0, 20, 10});  // touches: merged
  region.Add({50, 50, 60, 60});
  // An empty rectangle adds nothing: the count below stays at two.
  region.Add({});
  ASSERT_EQ(region.rects().size(), 2u);
  EXPECT_EQ(region.rects()[0], (Rect{0, 0, 20, 10}));
  // A rectangle bridging both merges all three.
  region.Add({15, 5, 55, 55});
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0], (Rect{0, 0, 60, 60}));
  region.Clear();
  // Twenty strips of 5 pixels with gaps of 5, so none touch. The cap must still join some, but the
  // bounds have to cover them all, up to 19 * 10 + 5 = 195.
  for (int i = 0; i < 20; ++i) region.Add({i * 10, 0, i * 10 + 5, 5});
  EXPECT_LE(region.rects().size(), 8u);
  EXPECT_EQ(region.Bounds(), (Rect{0, 0, 195, 5}));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
using namespace ui;
namespace {

TEST_F(LayoutTest, CachedControlsRedrawWhenTheyOrTheirChildrenChange) {
  // Same skin drawn with and without "cache": the pixels match, and a child's change reaches the cached copy.
  Write("global.xml", R"(<Global><TextColor name="red" value="#FFFF0000"/><TextColor name="blue" value="#FF0000FF"/>
      </Global>)");
  // SetUp started with a global skin that names only a font. Starting again takes the file just
  // written, so that red and blue are known.
  GlobalManager::Startup(dir_, "", "");
  for (const char* cache : {"false", "true"}) {
    SCOPED_TRACE(cache);
    // Each pass has a host of its own, so nothing drawn without the cache can carry over into the
    // cached pass.
    HeadlessHost host;
    ASSERT_TRUE(host.LoadSkin(std::string(R"(<Window><HBox cache=")") + cache + R"(" bkcolor="red">
        <Control name="child" width="10" bkcolor="red"/><Control/></HBox></Window>)"));
    host.Layout({40, 10});
    host.Paint();
    EXPECT_EQ(host.PixelAt(5, 5), 0xFFFF0000u);
    host.FindControl("child")->SetBkColor("blue");
    // No Layout comes in between: the colour change alone must get through the parent's cached
    // copy.
    host.Paint();
    EXPECT_EQ(host.PixelAt(5, 5), 0xFF0000FFu);
    EXPECT_EQ(host.PixelAt(20, 5), 0xFFFF0000u);
    host.FindControl("child")->SetVisible(false);
    host.Paint();
    // With the child hidden, the background of its parent shows in its place.
    EXPECT_EQ(host.PixelAt(5, 5), 0xFFFF0000u);
  }
}

TEST_F(LayoutTest, ReleasedImagesAreDecodedAgainWhenNextPainted) {
  // A hidden window lets go of the pixels of every image in its tree (a nested box's, a state image, a slider's bar
  // and thumb); the next paint decodes them again and draws the same.
  auto solid = [this](const char* rel, int size, double r, double g, double b) {
    // The inner lambda copies the colour values, while the outer one needs this to reach WritePng.
    WritePng(rel, size, size, [=](cairo_t* cr) {
      cairo_set_source_rgb(cr, r, g, b);
      cairo_paint(cr);
    });
  };
  solid("img/red.png", 8, 1, 0, 0);
  solid("img/blue.png", 8, 0, 0, 1);
  solid("img/green.png", 8, 0, 1, 0);
  solid("img/thumb.png", 4, 1, 1, 0);
  Build(R"(<Box name="root" bkimage="img/red.png"><HBox cache="true">
      <Control name="plain" width="10" bkimage="img/blue.png"/>
      <Control name="stated" width="10" normalimage="img/blue.png"/>
      <Control width="10"/>
      <Slider width="40" value="50" progressimage="img/green.png" thumbnormalimage="img/thumb.png"/></HBox></Box>)",
        {80, 10});
  host_.Paint();
  // Five uses but four files: the two controls that show blue.png share one decoded image.
  ASSERT_EQ(ImageCache::LiveCount(), 4u);
  EXPECT_EQ(host_.PixelAt(5, 5), 0xFF0000FFu);
  EXPECT_EQ(host_.PixelAt(15, 5), 0xFF0000FFu);
  // The third control has no image, so the root's red one shows through the cached box, which must
  // stay transparent there.
  EXPECT_EQ(host_.PixelAt(25, 5), 0xFFFF0000u);

  host_.root()->ReleaseImages();
  // Zero proves that no control in the tree still holds a reference, since one holder would keep
  // its image alive.
  EXPECT_EQ(ImageCache::LiveCount(), 0u);
  EXPECT_EQ(host_.FindControl("plain")->GetBkImage().data(), nullptr);
  EXPECT_EQ(host_.FindControl("stated")->GetStateImage(ControlState::kNormal).data(), nullptr);

  // Nothing in the skin has changed since the release, so a full paint is asked for to make every
  // control draw its image again.
  host_.PaintAll();
  EXPECT_EQ(ImageCache::LiveCount(), 4u);
  EXPECT_EQ(host_.PixelAt(5, 5), 0xFF0000FFu);
  EXPECT_EQ(host_.PixelAt(15, 5), 0xFF0000FFu);
  EXPECT_EQ(host_.PixelAt(25, 5), 0xFFFF0000u);
}

}  // namespace
}  // namespace qvtest
