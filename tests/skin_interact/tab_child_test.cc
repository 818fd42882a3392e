// The tab box's animated switch and the child box filled from another skin file, without a display.
#include <gtest/gtest.h>

#include <string>

#include "skin/controls/child_box.h"
#include "tests/skin_interact/logic_fixture.h"

namespace qvtest {
using namespace ui;
namespace {

constexpr char kTabs[] = R"(<TabBox name="tabs" fadeswitch="true">
    <Control name="a" bkcolor="red"/>
    <Control name="b" bkcolor="green" renderoffset="3,4" alpha="200"/>
    <Control name="c" bkcolor="blue"/>
  </TabBox>)";

class TabSwitchTest : public LogicTest {
 protected:
  // Each child back at its own offset and opacity, and only `shown` visible.
  void ExpectSettled(const std::string& shown) {
  for (const char* name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    Control* c = Find(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->IsVisible(), shown == name);
    const bool b = std::string(name) == "b";
    EXPECT_EQ(c->GetRenderOffset(), b ? (Point{3, 4}) : (Point{0, 0}));
    EXPECT_EQ(c->GetAlpha(), b ? 200 : 255);
  }
  }
};

TEST_F(TabSwitchTest, SwitchSlidesBothChildrenAndFinishesSettled) {
  RunOnUiThread([&] {
    Build(kTabs);
    auto* tabs = Find<TabBox>("tabs");
    int selects = 0;
    tabs->AttachSelect([&](EventArgs&) { return ++selects, true; });
    ASSERT_TRUE(tabs->SelectItem(1));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(selects, 1);
    ASSERT_TRUE(tabs->IsSwitching());
    // At the start the leaving child still covers the box and the new one waits a box width to the right.
    EXPECT_TRUE(Find("a")->IsVisible());
    EXPECT_TRUE(Find("b")->IsVisible());
    EXPECT_EQ(Find("b")->GetRenderOffset(), (Point{3 + 200, 4}));
    Paint();
    EXPECT_EQ(Rgb(100, 50), kRed);
    // Half way: the two share the box.
    PumpUntil([&] { return Find("b")->GetRenderOffset().x < 120; });
    if (tabs->IsSwitching()) {
      EXPECT_LT(Find("a")->GetRenderOffset().x, 0);
      EXPECT_LT(Find("a")->GetAlpha(), 255);
    }
    tabs->FinishAnimations();
    EXPECT_FALSE(tabs->IsSwitching());
    ExpectSettled("b");
    Paint();
    EXPECT_NE(Rgb(100, 50), kRed);
  });
}

TEST_F(TabSwitchTest, SwitchingAgainMidwayEndsOnTheLastChoice) {
  RunOnUiThread([&] {
    Build(kTabs);
    auto* tabs = Find<TabBox>("tabs");
    int selects = 0;
    tabs->AttachSelect([&](EventArgs&) { return ++selects, true; });
    // Forward and on again before the first switch ends.
    tabs->SelectItem(1);
    tabs->SelectItem(2);
    EXPECT_TRUE(PumpUntil([&] { return !tabs->IsSwitching(); }));
    ExpectSettled("c");
    EXPECT_EQ(selects, 2);
    Paint();
    EXPECT_EQ(Rgb(100, 50), kBlue);
    // Back to the first while sliding over to the second: the first one is shown in its place.
    tabs->SelectItem(1);
    PumpUntil([&] { return Find("b")->GetRenderOffset().x < 150; }, std::chrono::milliseconds(500));
    tabs->SelectItem(0);
    EXPECT_TRUE(PumpUntil([&] { return !tabs->IsSwitching(); }));
    ExpectSettled("a");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    Paint();
    EXPECT_EQ(Rgb(100, 50), kRed);
    // Removing a child while a switch runs ends the switch first.
    tabs->SelectItem(2);
    ASSERT_TRUE(tabs->IsSwitching());
    EXPECT_TRUE(tabs->Remove(Find("a")));
    EXPECT_FALSE(tabs->IsSwitching());
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(Find("c")->IsVisible());
    EXPECT_FALSE(Find("b")->IsVisible());
  });
}

TEST_F(TabSwitchTest, ChildrenWithTheirOwnFadeUseIt) {
  RunOnUiThread([&] {
    Build(R"(<TabBox name="tabs" fadeswitch="true">
        <Control name="a" bkcolor="red" fadealpha="true"/><Control name="b" bkcolor="green" fadealpha="true"/>
      </TabBox>)");
    auto* tabs = Find<TabBox>("tabs");
    tabs->SelectItem(1);
    EXPECT_FALSE(tabs->IsSwitching());
    EXPECT_TRUE(Find("a")->IsVisible());  // fading out
    EXPECT_EQ(Find("a")->GetRenderOffset(), (Point{0, 0}));
    tabs->FinishAnimations();
    EXPECT_FALSE(Find("a")->IsVisible());
    EXPECT_TRUE(Find("b")->IsVisible());
    Paint();
    EXPECT_EQ(Rgb(100, 50), kGreen);
  });
}

TEST_F(TabSwitchTest, SwitchIsInstantWithoutFadeSwitchOrWhileHidden) {
  RunOnUiThread([&] {
    Build(R"(<HBox><TabBox name="plain"><Control name="p0"/><Control name="p1"/></TabBox>
        <TabBox name="hidden" fadeswitch="true" visible="false"><Control/><Control name="h1"/></TabBox></HBox>)");
    auto* plain = Find<TabBox>("plain");
    plain->SelectItem(1);
    EXPECT_FALSE(plain->IsSwitching());
    EXPECT_FALSE(Find("p0")->IsVisible());
    auto* hidden = Find<TabBox>("hidden");
    hidden->SelectItem(1);
    EXPECT_FALSE(hidden->IsSwitching());
    EXPECT_TRUE(Find("h1")->IsOwnVisible());
    // Shown and laid out, a switch by attribute list animates like one by program code.
    Build(R"(<TabBox name="t" fadeswitch="true"><Control/><Control name="t1"/></TabBox>)");
    auto* t = Find<TabBox>("t");
    t->ApplyAttributeList(R"(selectedid="1")");
    EXPECT_TRUE(t->IsSwitching());
    t->FinishAnimations();
    EXPECT_TRUE(Find("t1")->IsVisible());
  });
}

// ---- ChildBox ----

class ChildBoxTest : public LogicTest {
 protected:
  void TearDown() override {
    ChildBox::ForgetStoredFiles();
    LogicTest::TearDown();
  }
};

TEST_F(ChildBoxTest, FirstTopLevelControlOfTheFileBecomesTheOnlyChild) {
  // The file's own classes and the window's classes stay out; the global class applies.
  Write("parts/child.xml", R"(<?xml version="1.0"?>
    <Window size="50,50"><Class name="own" width="33"/>
      <HBox name="top" class="short wide own"><Control name="leaf" bkcolor="green"/></HBox>
      <Control name="second"/>
    </Window>)");
  Build(R"(<VBox><ChildBox name="cb" xmlfile="parts/child.xml"><Control name="inline"/></ChildBox></VBox>)",
        {200, 100}, R"(<Class name="wide" width="77"/>)");
  auto* cb = Find<ChildBox>("cb");
  ASSERT_NE(cb, nullptr);
  ASSERT_EQ(cb->GetCount(), 1u);
  Control* top = cb->GetItemAt(0);
  EXPECT_EQ(top->GetName(), "top");
  EXPECT_EQ(top->GetFixedHeight(), 11);
  EXPECT_EQ(top->GetFixedWidth(), kLengthStretch);
  EXPECT_EQ(host_->FindControl("inline"), nullptr);
  EXPECT_EQ(host_->FindControl("second"), nullptr);
  // The built controls belong to the window now.
  Control* leaf = Find("leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetWindow(), host_.get());
  host_->Layout({200, 100});
  Paint();
  EXPECT_EQ(Rgb(100, 5), kGreen);
  EXPECT_EQ(cb->GetChildXmlFile(), "parts/child.xml");
}

TEST_F(ChildBoxTest, FileIsReadOnceAndRebuiltFromItsText) {
  Write("child.xml", "\xEF\xBB\xBF  <Window><Label name=\"first\" text=\"x\"/></Window>");
  Build(R"(<VBox><ChildBox name="one" xmlfile="child.xml"/><ChildBox name="two" xmlfile="child.xml"/></VBox>)");
  // Two boxes, two separate copies of the same description.
  auto* one = Find<ChildBox>("one");
  auto* two = Find<ChildBox>("two");
  ASSERT_EQ(one->GetCount(), 1u);
  ASSERT_EQ(two->GetCount(), 1u);
  EXPECT_NE(one->GetItemAt(0), two->GetItemAt(0));
  EXPECT_EQ(two->GetItemAt(0)->GetName(), "first");
  // The file changed on disk: boxes made afterwards still build the stored text, until it is forgotten.
  Write("child.xml", "<Window><Label name=\"changed\"/></Window>");
  Build(R"(<VBox><ChildBox name="three" xmlfile="child.xml"/></VBox>)");
  ASSERT_EQ(Find<ChildBox>("three")->GetCount(), 1u);
  EXPECT_EQ(Find<ChildBox>("three")->GetItemAt(0)->GetName(), "first");
  ChildBox::ForgetStoredFiles();
  Build(R"(<VBox><ChildBox name="four" xmlfile="child.xml"/></VBox>)");
  ASSERT_EQ(Find<ChildBox>("four")->GetCount(), 1u);
  EXPECT_EQ(Find<ChildBox>("four")->GetItemAt(0)->GetName(), "changed");
}

TEST_F(ChildBoxTest, NothingBuiltEmptiesTheBox) {
  Write("empty.xml", "");
  Write("broken.xml", "<Window><Control name='x'/></Window>");
  Write("no_control.xml", R"(<Window><Font name="DejaVu Sans"/><Class name="k" width="1"/></Window>)");
  Write("self.xml", R"(<Window><ChildBox name="again" xmlfile="self.xml"/></Window>)");
  for (const char* file : {"missing.xml", "empty.xml", "broken.xml", "no_control.xml", "parts"}) {
    SCOPED_TRACE(file);
    Build(std::string(R"(<VBox><ChildBox name="cb" xmlfile=")") + file + R"("><Control name="inline"/></ChildBox></VBox>)");
    EXPECT_EQ(Find<ChildBox>("cb")->GetCount(), 0u);
  }
  // A file that names itself builds a bounded chain and stops.
  Build(R"(<VBox><ChildBox name="cb" xmlfile="self.xml"/></VBox>)");
  int depth = 0;
  for (Box* b = Find<ChildBox>("cb"); b && b->GetCount() == 1; b = dynamic_cast<Box*>(b->GetItemAt(0))) ++depth;
  EXPECT_GT(depth, 1);
  EXPECT_LE(depth, 32);
  // Without "xmlfile" the box keeps what the skin wrote in it.
  Build(R"(<VBox><ChildBox name="cb"><Control name="inline"/></ChildBox></VBox>)");
  EXPECT_EQ(Find<ChildBox>("cb")->GetCount(), 1u);
}

}  // namespace
}  // namespace qvtest
