// Input through the router: hot and pushed states, clicks, bubbling to the root, check boxes and option groups,
// focus and keys, handlers that remove controls, and the hot fade on a running UI thread.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/thread_manager.h"
#include "skin/controls/button.h"
#include "skin/controls/progress.h"
#include "skin/core/box.h"
#include "tests/support/skin_test.h"
#include "tests/support/ui_loop.h"

namespace qvtest {
using namespace ui;
namespace {

class InputTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Start("");
    ASSERT_TRUE(host_.LoadSkin(R"(<Window><HBox name="root">
        <Button name="btn" width="50" height="20"/>
        <CheckBox name="check" width="50" height="20"/>
        <Option name="o1" group="g" width="50" height="20" selected="true"/>
        <Option name="o2" group="g" width="50" height="20" selected="true"/>
        <Option name="solo" width="50" height="20"/>
        <Button name="off" width="50" height="20" enabled="false"/>
        <ButtonBox name="bbox" width="50" height="20"><Control name="deaf" mouse="false"/></ButtonBox>
        <Button name="nofocus" width="50" height="20" nofocus="true"/>
      </HBox></Window>)"));
    host_.Layout({450, 20});
    root_ = static_cast<Box*>(host_.root());
    root_->AttachBubbledEvent(EventType::kClick, [this](EventArgs& e) {
      clicks_.push_back(e.sender->GetName());
      return true;
    });
  }
  Point Center(const std::string& name) {
    const Rect r = host_.FindControl(name)->GetPos();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(const std::string& name) {
    host_.input().ButtonDown(Center(name));
    host_.input().ButtonUp(Center(name));
  }
  template <typename T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(host_.FindControl(name));
  }

  HeadlessHost host_;
  Box* root_ = nullptr;
  std::vector<std::string> clicks_;
};

TEST_F(InputTest, PressAndReleaseOnAButtonClickAndBubbleToTheRoot) {
  auto* btn = host_.FindControl("btn");
  auto& in = host_.input();
  in.MouseMove(Center("btn"));
  EXPECT_EQ(btn->GetState(), ControlState::kHot);
  in.ButtonDown(Center("btn"));
  EXPECT_EQ(btn->GetState(), ControlState::kPushed);
  EXPECT_EQ(in.capture(), btn);
  // Released outside: no click; the pressed look follows the pointer.
  in.MouseMove(Center("check"));
  EXPECT_EQ(btn->GetState(), ControlState::kNormal);
  in.ButtonUp(Center("check"));
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(in.capture(), nullptr);
  EXPECT_EQ(in.hot(), host_.FindControl("check"));

  Click("btn");
  EXPECT_EQ(clicks_, std::vector<std::string>{"btn"});
  EXPECT_EQ(btn->GetState(), ControlState::kHot);
  in.MouseLeaveWindow();
  EXPECT_EQ(btn->GetState(), ControlState::kNormal);
}

TEST_F(InputTest, DisabledAndMouseFreeControls) {
  Click("off");
  EXPECT_TRUE(clicks_.empty());
  // A control that does not take the mouse leaves it to its container.
  EXPECT_EQ(root_->FindControlAt(Center("deaf")), host_.FindControl("bbox"));
  Click("deaf");
  EXPECT_EQ(clicks_, std::vector<std::string>{"bbox"});
  EXPECT_EQ(root_->FindControlAt({449, 19}), root_);
  EXPECT_EQ(root_->FindControlAt({450, 5}), nullptr);
}

TEST_F(InputTest, CheckBoxTogglesAndOptionsOfAGroupExcludeEachOther) {
  auto* check = Find<CheckBox>("check");
  auto* o1 = Find<Option>("o1");
  auto* o2 = Find<Option>("o2");
  std::vector<std::string> events;
  auto record = [&](const char* what) {
    return [&events, what](EventArgs& e) {
      events.push_back(e.sender->GetName() + ":" + what);
      return true;
    };
  };
  for (const char* name : {"check", "o1", "o2", "solo"}) {
    host_.FindControl(name)->AttachSelect(record("select"));
    host_.FindControl(name)->AttachUnSelect(record("unselect"));
  }
  // Both written selected: the later one stays selected.
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_TRUE(o2->IsSelected());

  Click("check");
  EXPECT_TRUE(check->IsSelected());
  Click("check");
  EXPECT_FALSE(check->IsSelected());
  Click("o1");
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_FALSE(o2->IsSelected());
  Click("o1");  // an option stays selected on a second click
  EXPECT_TRUE(o1->IsSelected());
  Click("solo");
  EXPECT_TRUE(Find<Option>("solo")->IsSelected());
  EXPECT_TRUE(o1->IsSelected());
  const std::vector<std::string> expected = {"check:select", "check:unselect", "o2:unselect", "o1:select",
                                             "solo:select"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"check", "check", "o1", "o1", "solo"}));

  // Program code selects too; the group follows.
  o2->Selected(true);
  EXPECT_FALSE(o1->IsSelected());
}

TEST_F(InputTest, FocusFollowsPressesAndKeysActivateButtons) {
  auto& in = host_.input();
  Click("btn");
  EXPECT_EQ(host_.GetFocusControl(), host_.FindControl("btn"));
  clicks_.clear();
  EXPECT_TRUE(in.KeyDown(GDK_KEY_Return));
  EXPECT_TRUE(in.KeyDown(GDK_KEY_space));
  EXPECT_TRUE(in.KeyDown(GDK_KEY_a));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"btn", "btn"}));
  // A control with "nofocus" is clicked but leaves the focus where it was.
  Click("nofocus");
  EXPECT_EQ(host_.GetFocusControl(), host_.FindControl("btn"));
}

TEST_F(InputTest, AHandlerMayRemoveTheControlItRunsFor) {
  Control* btn = host_.FindControl("btn");
  btn->AttachClick([this, btn](EventArgs&) {
    root_->Remove(btn);
    return true;
  });
  Click("btn");
  EXPECT_EQ(host_.FindControl("btn"), nullptr);
  EXPECT_EQ(host_.input().hot(), root_);  // nothing laid out in the gap yet
  EXPECT_EQ(host_.input().capture(), nullptr);
  EXPECT_EQ(host_.GetFocusControl(), nullptr);
  // The removed control's click did not bubble: its handler stopped existing with it.
  EXPECT_TRUE(clicks_.empty());
  host_.input().MouseMove({5, 5});
  host_.Layout({450, 20});
  EXPECT_EQ(root_->GetItemAt(0)->GetName(), "check");
}

TEST_F(InputTest, HotImageFadesInOverTimeAndPlainHotStateDoesNot) {
  std::vector<int> seen;
  RunOnUiThread([&] {
    Button faded, plain;
    faded.SetWindow(&host_, nullptr, false);
    faded.SetAttribute("hotimage", "hot.png");
    plain.SetWindow(&host_, nullptr, false);
    EXPECT_TRUE(faded.IsHotFadeOn());
    EXPECT_FALSE(plain.IsHotFadeOn());
    EventArgs enter;
    enter.type = EventType::kMouseEnter;
    plain.HandleEvent(enter);
    EXPECT_EQ(plain.GetHotAlpha(), 255);
    faded.HandleEvent(enter);
    EXPECT_EQ(faded.GetHotAlpha(), 0);
    for (int i = 0; i < 40 && faded.GetHotAlpha() < 255; ++i) {
      PumpFor(std::chrono::milliseconds(10));
      seen.push_back(faded.GetHotAlpha());
    }
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 255);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int a) { return a > 0 && a < 255; }));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
using namespace ui;
namespace {

TEST_F(InputTest, FadeVisibleRunsTheShowHideAnimationsTheSkinSwitchedOn) {
  Control* faded = host_.FindControl("btn");
  faded->SetAttribute("fadealpha", "true");
  Control* plain = host_.FindControl("check");
  // Without a UI thread the animation ends at once.
  faded->SetFadeVisible(false);
  EXPECT_FALSE(faded->IsVisible());
  faded->SetFadeVisible(true);
  EXPECT_TRUE(faded->IsVisible());

  bool visible_midway = false, hidden_at_end = false, plain_hidden_at_once = false, child_hidden = false;
  RunOnUiThread([&] {
    plain->SetFadeVisible(false);
    plain_hidden_at_once = !plain->IsVisible();
    faded->SetFadeVisible(false);
    PumpFor(std::chrono::milliseconds(60));
    visible_midway = faded->IsVisible();
    for (int i = 0; i < 50 && faded->IsVisible(); ++i) PumpFor(std::chrono::milliseconds(10));
    hidden_at_end = !faded->IsOwnVisible();
    // A container faded out hides what it holds.
    Control* box = host_.FindControl("bbox");
    box->SetAttribute("fadealpha", "true");
    box->SetFadeVisible(false);
    for (int i = 0; i < 50 && box->IsVisible(); ++i) PumpFor(std::chrono::milliseconds(10));
    child_hidden = !host_.FindControl("deaf")->IsVisible();
  });
  EXPECT_TRUE(plain_hidden_at_once);
  EXPECT_TRUE(visible_midway);
  EXPECT_TRUE(hidden_at_end);
  EXPECT_TRUE(child_hidden);
  // Hidden, it no longer takes the mouse, and its siblings close the gap at the next layout.
  host_.Layout({450, 20});
  EXPECT_EQ(host_.FindControl("o1")->GetPos().left, 0);
}

// The pointer's feedback and the events that go with it: "setcursor" on every move, "mousehover" once per rest,
// the cursor and tooltip of the control under the pointer; "syskey" for keys with Alt; "valuechange" from a
// progress bar whose value changes.
class PointerFeedbackTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Start("", "tip.id=From the table\n");
    ASSERT_TRUE(host_.LoadSkin(R"(<Window><HBox name="root">
        <Button name="link" width="50" height="20" cursortype="hand" tooltiptext="Open"/>
        <Label name="byid" width="50" height="20" cursortype="ibeam" tooltiptextid="tip.id"/>
        <Control name="plain" width="50" height="20" cursortype="wait"/>
        <Progress name="bar" width="50" height="20"/>
      </HBox></Window>)"));
    host_.Layout({200, 20});
    static_cast<Box*>(host_.root())->AttachBubbledEvent(EventType::kAll, [this](EventArgs& e) {
      if (e.type == EventType::kSetCursor || e.type == EventType::kMouseHover || e.type == EventType::kSysKey ||
          e.type == EventType::kValueChange) {
        events_.push_back(e.sender->GetName() + ":" + std::to_string(static_cast<int>(e.type)));
      }
      return true;
    });
  }
  std::string Ev(const std::string& name, EventType t) { return name + ":" + std::to_string(static_cast<int>(t)); }

  HeadlessHost host_;
  std::vector<std::string> events_;
};

TEST_F(PointerFeedbackTest, CursorTooltipAndHoverFollowTheControlUnderThePointer) {
  auto& in = host_.input();
  struct Case {
    Point at;
    CursorType cursor;
    const char* tooltip;
  } kCases[] = {
      {{10, 10}, CursorType::kHand, "Open"},
      {{60, 10}, CursorType::kIBeam, "From the table"},
      {{110, 10}, CursorType::kArrow, ""},  // "wait" is no keyword: the arrow stays
      {{300, 10}, CursorType::kArrow, ""},  // outside every control
  };
  for (const Case& c : kCases) {
    in.MouseMove(c.at);
    EXPECT_EQ(in.cursor(), c.cursor) << c.at.x;
    EXPECT_EQ(in.tooltip(), c.tooltip) << c.at.x;
  }

  events_.clear();
  in.MouseMove({10, 10});
  in.MouseMove({12, 10});
  in.MouseHover();
  in.MouseHover();  // still resting: no second hover
  in.MouseMove({13, 10});
  in.MouseHover();
  const std::vector<std::string> expected = {Ev("link", EventType::kSetCursor), Ev("link", EventType::kSetCursor),
                                             Ev("link", EventType::kMouseHover), Ev("link", EventType::kSetCursor),
                                             Ev("link", EventType::kMouseHover)};
  EXPECT_EQ(events_, expected);

  // No hover while a press holds the capture, nor once the pointer has left the window.
  events_.clear();
  in.ButtonDown({13, 10});
  in.MouseHover();
  in.ButtonUp({13, 10});
  in.MouseLeaveWindow();
  in.MouseHover();
  EXPECT_EQ(std::count(events_.begin(), events_.end(), Ev("link", EventType::kMouseHover)), 0);
}

TEST_F(PointerFeedbackTest, SystemKeysGoToTheFocusAndProgressValuesRaiseValueChange) {
  auto& in = host_.input();
  EXPECT_FALSE(in.SysKey(GDK_KEY_F4));  // nothing focused
  host_.FindControl("link")->SetFocus();
  EXPECT_TRUE(in.SysKey(GDK_KEY_F4));

  auto* bar = static_cast<Progress*>(host_.FindControl("bar"));
  bar->SetValue(40);
  bar->SetValue(40);  // unchanged: no event
  bar->SetAttribute("value", "41");
  const std::vector<std::string> expected = {Ev("link", EventType::kSysKey), Ev("bar", EventType::kValueChange),
                                             Ev("bar", EventType::kValueChange)};
  EXPECT_EQ(events_, expected);
}

}  // namespace
}  // namespace qvtest
