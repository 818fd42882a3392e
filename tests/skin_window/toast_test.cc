// The kit's toast on Xvfb with openbox.
#include "skin/gtk/toast.h"

#include <gtest/gtest.h>

#include "skin/controls/label.h"
#include "tests/skin_window/window_fixture.h"

namespace qvtest {
namespace {

using std::chrono::milliseconds;

const char kToastXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window shadowattached="false" size="240,60">
  <Box bkcolor="black">
    <Label name="content" normaltextcolor="white" align="center"/>
    <Button name="close_btn" width="20" height="20" halign="right" valign="top" bkcolor="red" text="x"/>
  </Box>
</Window>
)";

const char kOwnerXml[] = R"(<Window size="572,372"><Box bkcolor="grey"/></Window>)";

std::string ContentText(ui::Toast* toast) {
  auto* label = dynamic_cast<ui::LabelTemplate<ui::Control>*>(toast->FindControl("content"));
  return label ? label->GetText() : "<no label>";
}

class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins_.Add("toast/toast.xml", kToastXml);
    skins_.Add("test/owner.xml", kOwnerXml);
  }
  // The owner window at (300,200) 600x400, shown, once the X server reports it there.
  static TestWindow* OpenOwner(std::shared_ptr<WindowRecord> record) {
    return OpenTestWindow(
        "owner.xml", std::move(record), {300, 200, 900, 600},
        [](TestWindow& w) { return w.GetPos().left == 300 && w.GetPos().top == 200; }, "Owner");
  }
  // Shows a toast and waits until it is on screen.
  ui::Toast* Show(const std::string& text, int duration_ms, ui::WindowImplBase* owner = nullptr, int slot = 0) {
    ui::Toast* toast = ui::Toast::ShowToast(text, duration_ms, owner, slot);
    EXPECT_TRUE(toast);
    if (toast) {
      EXPECT_TRUE(
          PumpUntil([&]() { return toast->IsWindowVisible() && !toast->FindControl("content")->GetPos().IsEmpty(); }));
      PumpFor(milliseconds(150));
    }
    return toast;
  }
  SkinFolder skins_;
};

TEST_F(ToastTest, CentredOverItsOwnerAndClosesItselfAfterItsTime) {
  RunOnWindowThread([&]() {
    auto record = std::make_shared<WindowRecord>();
    TestWindow* owner = OpenOwner(record);
    ASSERT_TRUE(owner);
    // The owner's first configure events from the X server may still report its place before the move; the toast
    // is centred over wherever the owner is then, so let those arrive first.
    auto placed = [&]() {
      return owner->IsWindowVisible() && owner->GetPos().left == 300 && owner->GetPos().top == 200;
    };
    ASSERT_TRUE(PumpUntil(placed));
    PumpFor(milliseconds(200));
    ASSERT_TRUE(PumpUntil(placed));

    const auto shown = std::chrono::steady_clock::now();
    ui::Toast* toast = Show("Saved.", 800, owner);
    ASSERT_TRUE(toast);
    auto alive = base::MakeWeakPtr(toast);
    EXPECT_EQ(ContentText(toast), "Saved.");
    const ui::Rect pos = toast->GetPos();
    EXPECT_EQ(pos.width(), 240);
    EXPECT_EQ((pos.left + pos.right) / 2, 600);
    EXPECT_EQ((pos.top + pos.bottom) / 2, 400);
    EXPECT_NE(Shell("xdotool search --classname '^Toast$'"), "");

    EXPECT_TRUE(PumpUntil([&]() { return !alive; }, milliseconds(4000)));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, milliseconds(800));
    PumpFor(milliseconds(100));
    EXPECT_EQ(Shell("xdotool search --classname '^Toast$'"), "");
    EXPECT_TRUE(owner->IsWindowVisible());
    owner->Close();
    PumpUntil([&]() { return record->final_message; });
  });
}

TEST_F(ToastTest, CloseButtonShowsWhileTheMouseIsOverIt) {
  RunOnWindowThread([&]() {
    Shell("xdotool mousemove 5 5");
    ui::Toast* toast = Show("Hover me", 0);
    ASSERT_TRUE(toast);
    auto alive = base::MakeWeakPtr(toast);
    ui::Control* close = toast->FindControl("close_btn");
    EXPECT_FALSE(close->IsVisible());
    const ui::Rect pos = toast->GetPos();
    ShellPumping("xdotool mousemove " + std::to_string(pos.left + 40) + " " + std::to_string(pos.top + 30));
    EXPECT_TRUE(PumpUntil([&]() { return close->IsVisible(); }));
    ShellPumping("xdotool mousemove 5 5");
    EXPECT_TRUE(PumpUntil([&]() { return !close->IsVisible(); }));
    // Without a duration it stays until closed.
    PumpFor(milliseconds(300));
    ASSERT_TRUE(alive);
    ShellPumping("xdotool mousemove " + std::to_string(pos.left + 40) + " " + std::to_string(pos.top + 30));
    ASSERT_TRUE(PumpUntil([&]() { return close->IsVisible() && !close->GetPos().IsEmpty(); }));
    PumpFor(milliseconds(100));
    MouseClick(ScreenCenter(*toast, "close_btn"));
    EXPECT_TRUE(PumpUntil([&]() { return !alive; }));
  });
}

TEST_F(ToastTest, NeverTakesActivationAndADoubleClickClosesIt) {
  RunOnWindowThread([&]() {
    auto record = std::make_shared<WindowRecord>();
    TestWindow* owner = OpenOwner(record);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(PumpUntil([&]() { return owner->IsActive(); })) << "the owner never became active";

    ui::Toast* toast = Show("over the owner", 0, owner);
    ASSERT_TRUE(toast);
    auto alive = base::MakeWeakPtr(toast);
    // The owner stays active while the toast shows, clicked or not: a game under a toast keeps its keys and sound.
    PumpFor(milliseconds(300));
    EXPECT_TRUE(owner->IsActive());
    EXPECT_FALSE(toast->IsActive());
    const ui::Rect pos = toast->GetPos();
    MouseClick({pos.left + 40, pos.top + 40});
    PumpFor(milliseconds(300));
    EXPECT_TRUE(owner->IsActive());
    EXPECT_FALSE(toast->IsActive());

    MouseClick({pos.left + 40, pos.top + 40}, 2);
    EXPECT_TRUE(PumpUntil([&]() { return !alive; }));
    owner->Close();
    EXPECT_TRUE(PumpUntil([&]() { return record->final_message; }));
  });
}

TEST_F(ToastTest, StackedOverTheOwnerAndEscClosesTheToastUnderThePointerOrTheOneClicked) {
  RunOnWindowThread([&]() {
    auto record = std::make_shared<WindowRecord>();
    TestWindow* owner = OpenOwner(record);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(PumpUntil([&]() { return owner->IsActive(); }));
    Shell("xdotool mousemove 5 5");

    ui::Toast* first = Show("first", 0, owner, 0);
    ui::Toast* second = Show("second", 0, owner, 1);
    ASSERT_TRUE(first && second);
    auto first_alive = base::MakeWeakPtr(first);
    auto second_alive = base::MakeWeakPtr(second);
    // Both readable: the second a toast's height and a gap below the first, both centred across the owner.
    const ui::Rect a = first->GetPos(), b = second->GetPos();
    EXPECT_EQ((a.left + a.right) / 2, 600);
    EXPECT_EQ(b.left, a.left);
    EXPECT_EQ(b.top, a.bottom + 8);

    // No toast chosen: Esc is the owner's, and both stay.
    ShellPumping("xdotool key Escape");
    PumpFor(milliseconds(200));
    EXPECT_TRUE(first_alive);
    EXPECT_TRUE(second_alive);

    // The one clicked, with the pointer gone from it; the owner keeps the keyboard all along.
    MouseClick({a.left + 40, a.top + 40});
    Shell("xdotool mousemove 5 5");
    PumpFor(milliseconds(200));
    EXPECT_TRUE(owner->IsActive());
    ShellPumping("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&]() { return !first_alive; }));
    EXPECT_TRUE(second_alive);

    // The one under the pointer.
    ShellPumping("xdotool mousemove " + std::to_string(b.left + 40) + " " + std::to_string(b.top + 30));
    ASSERT_TRUE(PumpUntil([&]() { return second->FindControl("close_btn")->IsVisible(); }));
    ShellPumping("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&]() { return !second_alive; }));
    owner->Close();
    EXPECT_TRUE(PumpUntil([&]() { return record->final_message; }));
  });
}

TEST_F(ToastTest, WindowsLeftAtTheEndAreDestroyedAndFreed) {
  RunOnWindowThread([&]() {
    auto first = std::make_shared<WindowRecord>();
    auto second = std::make_shared<WindowRecord>();
    auto* owner = new TestWindow("owner.xml", first);
    auto* other = new TestWindow("owner.xml", second);
    ASSERT_TRUE(owner->Create(nullptr, "Owner"));
    ASSERT_TRUE(other->Create(nullptr, "Other"));
    owner->ShowWindow();
    ui::Toast* toast = Show("left open", 0, owner);
    ASSERT_TRUE(toast);
    auto toast_alive = base::MakeWeakPtr(toast);
    auto owner_alive = base::MakeWeakPtr(owner);
    // The hidden one and the shown ones alike, the toast with its owner, in one call.
    ui::WindowImplBase::DestroyAllWindows();
    EXPECT_TRUE(first->final_message);
    EXPECT_TRUE(second->final_message);
    EXPECT_FALSE(toast_alive);
    EXPECT_FALSE(owner_alive);
    // Late events of the destroyed windows find nothing.
    PumpFor(milliseconds(200));
  });
}

}  // namespace
}  // namespace qvtest
