// Progress bars, sliders and circular progress: attribute chains, defaults, values and "valuechange", pixels.
#include <gtest/gtest.h>

#include <string>

#include "skin/controls/circle_progress.h"
#include "skin/controls/progress.h"
#include "skin/controls/slider.h"
#include "tests/skin_vocab/vocab_fixture.h"

namespace qvtest {
using namespace ui;
namespace {

using ProgressTest = VocabTest;

TEST_F(ProgressTest, DefaultsAndTheOrderInWhichSetsTakeANameApart) {
  Build(R"(<VBox>
      <Progress name="p"/>
      <Slider name="s" value="40" step="5" thumbsize="6,8" text="hi"/>
      <CircleProgress name="c" circlewidth="3" value="7" width="30" fgcolor=" red"/>
      <Progress name="q" step="5" thumbsize="6,8" circlewidth="3" hor="false" min="10" max="20" value="15"/>
    </VBox>)");
  auto* p = Find<Progress>("p");
  auto* s = Find<Slider>("s");
  auto* c = Find<CircleProgress>("c");
  auto* q = Find<Progress>("q");
  ASSERT_TRUE(p && s && c && q);
  // auto x 12, horizontal 0..100 at 0, text centred across without ellipsis.
  EXPECT_EQ(p->GetFixedWidth(), kLengthAuto);
  EXPECT_EQ(p->GetFixedHeight(), 12);
  EXPECT_EQ(p->GetPos().height(), 12);
  EXPECT_TRUE(p->IsHorizontal());
  EXPECT_EQ(p->GetMinValue(), 0);
  EXPECT_EQ(p->GetMaxValue(), 100);
  EXPECT_EQ(p->GetValue(), 0);
  EXPECT_TRUE(p->IsStretchForeImage());
  EXPECT_EQ(p->GetTextStyle().flags & (TextStyle::kCenter | TextStyle::kRight), unsigned{TextStyle::kCenter});
  // Each element's own sets know their names; the slider's values reach the progress set below it, the text
  // the label set.
  EXPECT_EQ(s->GetValue(), 40);
  EXPECT_EQ(s->GetChangeStep(), 5);
  EXPECT_EQ(s->GetThumbSize(), (Size{6, 8}));
  EXPECT_EQ(s->GetText(), "hi");
  EXPECT_EQ(s->GetFixedHeight(), 12);
  EXPECT_EQ(c->GetCircleWidth(), 3);
  EXPECT_EQ(c->GetValue(), 7);
  EXPECT_EQ(c->GetFgColor(), 0xFFFF0000u);  // leading space skipped, resolved at once
  EXPECT_TRUE(c->IsCircular());
  EXPECT_TRUE(c->IsClockwise());
  // A plain progress bar knows none of the slider or circle names; its own are taken.
  EXPECT_FALSE(q->SetAttribute("step", "5"));
  EXPECT_FALSE(q->SetAttribute("circlewidth", "3"));
  EXPECT_FALSE(q->IsHorizontal());
  EXPECT_EQ(q->GetValue(), 15);
  EXPECT_EQ(q->GetMinValue(), 10);
}

TEST_F(ProgressTest, FilledPartFollowsTheValueInBothDirections) {
  Build(R"(<VBox>
      <Progress name="h" width="100" height="10" max="200" value="50" progresscolor="  red" bkcolor="blue"/>
      <Progress name="v" width="10" height="40" hor="false" value="25" progresscolor="green" bkcolor="blue"/>
      <Progress name="over" width="100" height="10" value="500" progresscolor="red"/>
      <Progress name="img" width="100" height="10" value="50" progressimage="file='img/yellow.png' dest='0,0,2,2'"/>
      <Progress name="cut" width="100" height="10" value="30" isstretchfore="false"
                progressimage="file='img/green.png' fade='300'"/>
    </VBox>)");
  Paint();
  // Horizontal: 50 of 200 fills the first quarter.
  EXPECT_EQ(Rgb(24, 5), kRed);
  EXPECT_EQ(Rgb(26, 5), kBlue);
  // Vertical: a quarter from the bottom (rows 40..49 of the bar at y 10..50).
  EXPECT_EQ(Rgb(5, 45), kGreen);
  EXPECT_EQ(Rgb(5, 35), kBlue);
  // A value beyond max fills the bar and no more.
  EXPECT_EQ(Rgb(99, 55), kRed);
  EXPECT_EQ(Alpha(101, 55), 0);
  // The image is placed on the filled part by the kit: a skin "dest" does not shrink it.
  EXPECT_EQ(Rgb(45, 65), kYellow);
  EXPECT_EQ(Alpha(55, 65), 0);
  // Cut to the filled part, at the image's own fade (300 keeps its lowest 8 bits: 44).
  EXPECT_NEAR(Alpha(10, 75), 44, 1);
  EXPECT_EQ(Rgb(10, 75), kGreen);
  EXPECT_EQ(Alpha(35, 75), 0);
}

TEST_F(ProgressTest, SliderTakesPressDragAndWheelWithinItsRange) {
  Build(R"(<HBox><Slider name="s" width="110" height="20" progressbarpadding="5,0,5,0" min="0" max="100"
                  value="10" step="7" thumbsize="10,10" progresscolor="red"
                  thumbnormalimage="file='img/green.png' dest='0,0,1,1'" thumbpushedimage="img/blue.png"/></HBox>)");
  auto* s = Find<Slider>("s");
  ASSERT_TRUE(s);
  int changes = 0;
  s->AttachEvent(EventType::kValueChange, [&](EventArgs& e) {
    EXPECT_EQ(e.sender, s);
    ++changes;
    return true;
  });
  // Thumb centred on the value along the bar inside the padding.
  EXPECT_EQ(s->ThumbRect(), (Rect{10, 5, 20, 15}));
  Paint();
  EXPECT_EQ(Rgb(15, 10), kGreen);  // the thumb's own place, whatever "dest" says
  EXPECT_EQ(Rgb(8, 2), kRed);      // filled from the bar's start
  EXPECT_EQ(Alpha(30, 2), 0);

  InputRouter& in = host_->input();
  in.ButtonDown({55, 10});
  EXPECT_EQ(s->GetValue(), 50);
  EXPECT_EQ(s->GetThumbState(), ControlState::kPushed);
  Paint();
  EXPECT_EQ(Rgb(55, 10), kBlue);
  // Dragging past the end holds the value at max; the capture keeps the slider even outside it.
  in.MouseMove({400, 50});
  EXPECT_EQ(s->GetValue(), 100);
  in.ButtonUp({400, 50});
  EXPECT_EQ(changes, 2);
  in.MouseMove({-50, 10});
  EXPECT_EQ(s->GetValue(), 100);  // no drag without the button
  // The wheel moves by "step" and stops at the ends; no event when nothing changes.
  in.ScrollWheel({50, 10}, -120);
  EXPECT_EQ(s->GetValue(), 93);
  in.ScrollWheel({50, 10}, 120);
  in.ScrollWheel({50, 10}, 120);
  EXPECT_EQ(s->GetValue(), 100);
  EXPECT_EQ(changes, 4);
  // A value set by program code raises it too, as on a progress bar; the same value again does not.
  s->SetValue(20);
  s->SetValue(20);
  EXPECT_EQ(changes, 5);
  // Disabled, the slider ignores the mouse.
  s->SetEnabled(false);
  in.ButtonDown({90, 10});
  in.ButtonUp({90, 10});
  EXPECT_EQ(s->GetValue(), 20);
}

TEST_F(ProgressTest, CircleDrawsTheArcFromTheTopInItsDirection) {
  WritePng("img/dot.png", 6, 6, [](cairo_t* cr) { Fill(cr, 0, 0, 6, 6, kYellow); });
  Build(R"(<HBox>
      <CircleProgress name="cw" width="60" height="60" value="25" circlewidth="6" bgcolor="blue" fgcolor="red"/>
      <CircleProgress name="ccw" width="60" height="60" value="25" circlewidth="6" bgcolor="blue" fgcolor="red"
                      clockwise="false" indicator="img/dot.png"/>
      <CircleProgress name="grad" width="60" height="60" value="100" circlewidth="6" fgcolor="red"
                      gradientcolor="green"/>
      <CircleProgress name="bar" width="60" height="12" circular="false" value="50" progresscolor="green"
                      fgcolor="undefined"/>
    </HBox>)",
        {240, 60});
  auto* ccw = Find<CircleProgress>("ccw");
  ASSERT_TRUE(ccw);
  EXPECT_EQ(ccw->GetIndicatorPath(), Path("img/dot.png"));  // relative to the resource path
  EXPECT_DOUBLE_EQ(ccw->ArcEndDegrees(), -90.0);
  EXPECT_EQ(Find<CircleProgress>("bar")->GetFgColor(), 0u);  // an unknown colour name is 0
  Paint();
  // Ring of radius 27 around (30,30). Clockwise a quarter: the top-right quarter is red, the rest blue.
  const int r = 27;
  EXPECT_EQ(Rgb(30 + 19, 30 - 19), kRed);   // upper right
  EXPECT_EQ(Rgb(30 - 19, 30 - 19), kBlue);  // upper left
  EXPECT_EQ(Rgb(30 + 19, 30 + 19), kBlue);  // lower right
  EXPECT_EQ(Alpha(30, 30), 0);              // a ring, not a disc
  // Anticlockwise: the top-left quarter, and the indicator sits on its end at the left (3, 30).
  EXPECT_EQ(Rgb(60 + 30 - 19, 30 - 19), kRed);
  EXPECT_EQ(Rgb(60 + 30 + 19, 30 - 19), kBlue);
  EXPECT_EQ(Rgb(60 + 30 - r, 30), kYellow);
  // A full arc with a gradient: red near the top-left corner, green near the bottom-right.
  const uint32_t top_left = Rgb(120 + 30 - 19, 30 - 19), bottom_right = Rgb(120 + 30 + 19, 30 + 19);
  EXPECT_GT((top_left >> 16) & 0xFF, (top_left >> 8) & 0xFF);
  EXPECT_GT((bottom_right >> 8) & 0xFF, (bottom_right >> 16) & 0xFF);
  // Not circular: a plain bar.
  EXPECT_EQ(Rgb(180 + 10, 5), kGreen);
  EXPECT_EQ(Alpha(180 + 40, 5), 0);
}

}  // namespace
}  // namespace qvtest
