// Real skin windows on Xvfb with openbox, driven by xdotool: the combo's drop-down window, scrolling a list by wheel
// and by its thumb, list selection by click, and the slider drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "skin/controls/combo.h"
#include "skin/controls/list_box.h"
#include "skin/controls/scrollbar.h"
#include "skin/controls/slider.h"
#include "tests/skin_window/window_fixture.h"

namespace qvtest {
namespace {

using std::chrono::milliseconds;
using ui::Point;
using ui::Rect;

std::string Entries(const std::string& prefix, int count, int height, const char* const* texts = nullptr) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "<ListContainerElement name=\"" + prefix + std::to_string(i) + "\" height=\"" + std::to_string(height) +
           "\" text=\"" + (texts ? texts[i] : prefix + std::to_string(i)) +
           "\" textpadding=\"6,0,0,0\" normaltextcolor=\"black\" hotcolor=\"grey\" selectednormalcolor=\"blue\" selectedtextcolor=\"white\"/>";
  }
  return out;
}

const char* const kGreek[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};

std::string WindowXml() {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="500,320" shadowattached="false">
  <VBox bkcolor="white" padding="10,10,10,10" childmargin="10">
    <HBox height="30" childmargin="20">
      <Combo name="combo" width="150" bkcolor="grey" bordersize="1" bordercolor="black" dropboxsize="0,100"
             dropbox="bkcolor=&quot;white&quot; bordersize=&quot;1&quot; bordercolor=&quot;black&quot;">)" +
         Entries("c", 6, 24, kGreek) + R"(</Combo>
      <Combo name="upcombo" width="120" bkcolor="grey" popuptop="true" dropboxsize="140,60">)" + Entries("u", 2, 24) +
         R"(</Combo>
    </HBox>
    <HBox childmargin="20">
      <VListBox name="scroll" width="150" height="200" vscrollbar="true" vscrollunit="10" holdend="true"
                vscrollbarstyle="width=&quot;12&quot; thumbminlength=&quot;20&quot;">)" +
         Entries("s", 20, 20) + R"(</VListBox>
      <VListBox name="pick" width="120" height="120">)" + Entries("p", 4, 30) + R"(</VListBox>
      <Slider name="slider" width="120" height="20" thumbsize="10,20" min="0" max="100" value="0" bkcolor="grey"
              progresscolor="blue"/>
    </HBox>
  </VBox>
</Window>
)";
}

constexpr Rect kStart{200, 200, 700, 520};

class InteractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins_.Add("test/interact.xml", WindowXml());
    record_ = std::make_shared<WindowRecord>();
  }

  TestWindow* Open() {
    return OpenTestWindow(
        "interact.xml", record_, kStart,
        [](TestWindow& w) {
          ui::Control* c = w.FindControl("slider");
          return w.GetPos() == kStart && c && !c->GetPos().IsEmpty() && w.IsActive();
        },
        "Interact test");
  }

  template <typename T>
  T* Find(TestWindow* w, const std::string& name) {
    T* c = dynamic_cast<T*>(w->FindControl(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Screen point of a client point of a window.
  static Point ToScreen(const ui::WindowImplBase& w, Point p) { return {w.GetPos().left + p.x, w.GetPos().top + p.y}; }
  static Point Center(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // Clicks the combo and waits for its drop-down window to be shown.
  ui::WindowImplBase* OpenDropDown(TestWindow* w, ui::Combo* combo) {
    MouseClick(ScreenCenter(*w, combo->GetName()));
    ui::WindowImplBase* drop = nullptr;
    PumpUntil([&]() {
      drop = dynamic_cast<ui::WindowImplBase*>(combo->GetDropDown());
      return drop && drop->IsWindowVisible() && !combo->GetListBox()->GetPos().IsEmpty();
    });
    EXPECT_NE(drop, nullptr) << "drop-down not open";
    PumpFor(milliseconds(150));
    return drop;
  }

  SkinFolder skins_;
  std::shared_ptr<WindowRecord> record_;
};

// The geometry the X server has for the drop-down window (found by its class name).
Rect XGeometry() {
  std::istringstream in(Shell("xdotool search --classname '^ComboWnd$' getwindowgeometry --shell 2>/dev/null"));
  int x = 0, y = 0, w = 0, h = 0;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int v = std::atoi(line.c_str() + eq + 1);
    if (key == "X") x = v;
    if (key == "Y") y = v;
    if (key == "WIDTH") w = v;
    if (key == "HEIGHT") h = v;
  }
  return {x, y, x + w, y + h};
}

TEST_F(InteractTest, ComboDropDownOpensBelowPicksAnEntryAndCloses) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* combo = Find<ui::Combo>(w, "combo");
    ASSERT_TRUE(combo);
    int selects = 0;
    combo->AttachSelect([&](ui::EventArgs& e) {
      EXPECT_EQ(e.sender, combo);
      return ++selects, true;
    });
    EXPECT_EQ(combo->GetCurSel(), -1);

    ui::WindowImplBase* drop = OpenDropDown(w, combo);
    ASSERT_TRUE(drop);
    // Right below the combo, as wide as it, as high as "dropboxsize" says; a real window of its own.
    const Rect c = combo->GetPos();
    const Rect expected = {kStart.left + c.left, kStart.top + c.bottom, kStart.left + c.right,
                           kStart.top + c.bottom + 100};
    EXPECT_TRUE(PumpUntil([&]() { return drop->GetPos() == expected; })) << drop->GetPos().left;
    EXPECT_EQ(XGeometry(), expected);
    EXPECT_EQ(drop->GetWindowClassName(), "ComboWnd");
    if (const char* shot = std::getenv("QV_COMBO_SCREENSHOT")) {
      PumpFor(milliseconds(300));
      Shell("import -window root '" + std::string(shot) + "'");
    }

    // A click on the third entry: selected, "select" on the combo, closed.
    ui::Control* gamma = combo->GetEntryAt(2);
    ASSERT_TRUE(gamma);
    MouseClick(ToScreen(*drop, Center(gamma->GetPos())));
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), "Gamma");
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(PumpUntil([&]() { return XGeometry().IsEmpty(); })) << "drop-down window still exists";
    if (const char* shot = std::getenv("QV_COMBO_SCREENSHOT")) {
      PumpFor(milliseconds(300));
      Shell("import -window root '" + std::string(shot) + ".picked.png'");
    }

    // Open again: the selected entry is still selected and the same pick changes nothing, but closes.
    drop = OpenDropDown(w, combo);
    ASSERT_TRUE(drop);
    MouseClick(ToScreen(*drop, Center(combo->GetEntryAt(2)->GetPos())));
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    EXPECT_EQ(selects, 1);
    // The window keeps working after the drop-down went.
    EXPECT_TRUE(w->IsWindowVisible());
  });
}

TEST_F(InteractTest, EscapeOrAClickOutsideClosesTheDropDown) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* combo = Find<ui::Combo>(w, "combo");
    auto* pick = Find<ui::VListBox>(w, "pick");
    ASSERT_TRUE(combo && pick);
    int selects = 0;
    combo->AttachSelect([&](ui::EventArgs&) { return ++selects, true; });

    ASSERT_TRUE(OpenDropDown(w, combo));
    ShellPumping("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));

    // The arrow keys move the selection while it stays open; Enter closes it.
    ASSERT_TRUE(OpenDropDown(w, combo));
    ShellPumping("xdotool key Down sleep 0.05 key Down");
    EXPECT_TRUE(PumpUntil([&]() { return combo->GetCurSel() == 1; })) << combo->GetCurSel();
    EXPECT_EQ(selects, 2);
    EXPECT_TRUE(combo->IsDropDownOpen());
    ShellPumping("xdotool key Return");
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    // Fresh entries, none selected, for the cases below.
    combo->RemoveAll();
    for (const char* text : {"Alpha", "Beta"}) {
      auto entry = std::make_unique<ui::ListContainerElement>();
      entry->SetText(text);
      entry->SetFixedHeight(24);
      combo->Add(std::move(entry));
    }
    selects = 0;

    // A press outside closes it and goes no further: the list item under it is not selected.
    ASSERT_TRUE(OpenDropDown(w, combo));
    MouseClick(ScreenCenter(*w, "p3"));
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    EXPECT_EQ(pick->GetCurSel(), -1);
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(combo->GetCurSel(), -1);

    // A press on the combo itself while open closes it too.
    ASSERT_TRUE(OpenDropDown(w, combo));
    MouseClick(ScreenCenter(*w, "combo"));
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    PumpFor(milliseconds(200));
    EXPECT_FALSE(combo->IsDropDownOpen());

    // Once closed, clicks reach the window again.
    MouseClick(ScreenCenter(*w, "p3"));
    EXPECT_TRUE(PumpUntil([&]() { return pick->GetCurSel() == 3; }));
  });
}

TEST_F(InteractTest, PopupTopOpensAboveTheCombo) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* combo = Find<ui::Combo>(w, "upcombo");
    ASSERT_TRUE(combo);
    ui::WindowImplBase* drop = OpenDropDown(w, combo);
    ASSERT_TRUE(drop);
    const Rect c = combo->GetPos();
    const Rect expected{kStart.left + c.left, kStart.top + c.top - 60, kStart.left + c.left + 140, kStart.top + c.top};
    EXPECT_TRUE(PumpUntil([&]() { return drop->GetPos() == expected; }));
    EXPECT_EQ(XGeometry(), expected);
    // Its window hidden, the drop-down closes; the entries stay with the combo.
    w->ShowWindow(false);
    EXPECT_TRUE(PumpUntil([&]() { return !combo->IsDropDownOpen(); }));
    EXPECT_EQ(combo->GetEntryCount(), 2u);
    EXPECT_TRUE(PumpUntil([&]() { return XGeometry().IsEmpty(); }));
  });
}

TEST_F(InteractTest, DropDownShowsTheSelectionScrollsAndGoesAwaySafely) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* combo = Find<ui::Combo>(w, "combo");
    ASSERT_TRUE(combo);
    // The last entry selected: the list opens scrolled so that it shows.
    ASSERT_TRUE(combo->SelectItem(5, false));
    ui::WindowImplBase* drop = OpenDropDown(w, combo);
    ASSERT_TRUE(drop);
    ui::VListBox* list = combo->GetListBox();
    const Rect view = list->GetPos();
    const Rect zeta = combo->GetEntryAt(5)->GetPos();
    EXPECT_GE(zeta.top, view.top);
    EXPECT_LE(zeta.bottom, view.bottom);
    EXPECT_GT(list->GetScrollPos().y, 0);
    // The wheel over the drop-down scrolls its list.
    const Point over = ToScreen(*drop, Center(view));
    ShellPumping("xdotool mousemove " + std::to_string(over.x) + " " + std::to_string(over.y) +
                 " sleep 0.1 click --repeat 3 --delay 80 4");
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollPos().y == 0; })) << list->GetScrollPos().y;
    EXPECT_TRUE(combo->IsDropDownOpen());

    // Its native window destroyed from outside: the entries come back to the combo, which opens again.
    gtk_widget_destroy(GTK_WIDGET(drop->GetNativeWindow()));
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_EQ(combo->GetEntryCount(), 6u);
    EXPECT_EQ(combo->GetText(), "Zeta");
    PumpFor(milliseconds(200));
    ASSERT_TRUE(OpenDropDown(w, combo));
    // The window closing while the drop-down is open takes it down too.
    auto alive = base::MakeWeakPtr(w);
    gtk_widget_destroy(GTK_WIDGET(w->GetNativeWindow()));
    EXPECT_TRUE(PumpUntil([&]() { return !alive && XGeometry().IsEmpty(); }));
  });
}

TEST_F(InteractTest, WheelAndThumbScrollTheListAndHoldEndKeepsTheEnd) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* list = Find<ui::VListBox>(w, "scroll");
    ASSERT_TRUE(list);
    const int range = list->GetScrollRange().cy;
    ASSERT_EQ(range, 20 * 20 - 200);
    int scroll_events = 0;
    list->AttachEvent(ui::EventType::kScrollChange, [&](ui::EventArgs&) { return ++scroll_events, true; });

    // The list filled up while at its (empty) end, so "holdend" kept the view at the end.
    EXPECT_EQ(list->GetScrollPos().y, range);
    // One notch up moves by "vscrollunit"; two down end at the end again.
    const Point over = ScreenCenter(*w, "scroll");
    ShellPumping("xdotool mousemove " + std::to_string(over.x - 20) + " " + std::to_string(over.y) +
                 " sleep 0.1 click 4");
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollPos().y == range - 10; })) << list->GetScrollPos().y;
    EXPECT_GE(scroll_events, 1);
    ShellPumping("xdotool click --repeat 2 --delay 80 5");
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollPos().y == range; })) << list->GetScrollPos().y;

    // Dragging the thumb moves the view in proportion: track minus thumb spans the whole range.
    ui::ScrollBar* bar = list->GetVerticalScrollBar();
    ASSERT_TRUE(bar);
    const Rect thumb = bar->ThumbRect();
    const Rect track = bar->TrackRect();
    ASSERT_FALSE(thumb.IsEmpty());
    const int travel = track.height() - thumb.height();
    ASSERT_GT(travel, 40);
    const Point from = ToScreen(*w, Center(thumb));
    MouseDrag(from, {from.x, from.y - 40});
    const int expected = range - 40 * range / travel;
    EXPECT_TRUE(PumpUntil([&]() { return std::abs(list->GetScrollPos().y - expected) <= range / 20 + 2; }))
        << list->GetScrollPos().y << " for " << expected;

    // Dragged past the top: at the top; content that grows there leaves the view alone.
    MouseDrag(ToScreen(*w, Center(bar->ThumbRect())), {from.x, from.y - 400});
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollPos().y == 0; })) << list->GetScrollPos().y;
    auto add_item = [&]() {
      auto more = std::make_unique<ui::ListContainerElement>();
      more->SetFixedHeight(50);
      list->Add(std::move(more));
    };
    add_item();
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollRange().cy == range + 50; }));
    EXPECT_EQ(list->GetScrollPos().y, 0);
    // Dragged past the end: at the end, and it stays there as the content grows.
    MouseDrag(ToScreen(*w, Center(bar->ThumbRect())), {from.x, from.y + 400});
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollPos().y == range + 50; })) << list->GetScrollPos().y;
    add_item();
    EXPECT_TRUE(PumpUntil([&]() { return list->GetScrollRange().cy == range + 100; }));
    EXPECT_EQ(list->GetScrollPos().y, range + 100);
  });
}

TEST_F(InteractTest, ClickingListItemsSelectsOneAtATime) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* pick = Find<ui::VListBox>(w, "pick");
    ASSERT_TRUE(pick);
    std::vector<std::string> events;
    for (int i = 0; i < 4; ++i) {
      ui::Control* item = pick->GetItemAt(i);
      const std::string name = item->GetName();
      item->AttachSelect([&events, name](ui::EventArgs&) { return events.push_back("select " + name), true; });
      item->AttachUnSelect([&events, name](ui::EventArgs&) { return events.push_back("unselect " + name), true; });
    }
    auto selected = [&]() {
      std::string s;
      for (int i = 0; i < 4; ++i) {
        if (static_cast<ui::ListContainerElement*>(pick->GetItemAt(i))->IsSelected()) s += std::to_string(i);
      }
      return s;
    };
    MouseClick(ScreenCenter(*w, "p1"));
    EXPECT_TRUE(PumpUntil([&]() { return selected() == "1"; })) << selected();
    MouseClick(ScreenCenter(*w, "p2"));
    EXPECT_TRUE(PumpUntil([&]() { return selected() == "2"; })) << selected();
    // A selected item clicked again stays selected and raises nothing.
    MouseClick(ScreenCenter(*w, "p2"));
    PumpFor(milliseconds(200));
    EXPECT_EQ(selected(), "2");
    // The new item's "select" and the old one's "unselect", in either order.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"select p1", "select p2", "unselect p1"}));
    EXPECT_EQ(pick->GetCurSel(), 2);
  });
}

TEST_F(InteractTest, DraggingTheSliderThumbSetsTheValue) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    auto* slider = Find<ui::Slider>(w, "slider");
    ASSERT_TRUE(slider);
    int changes = 0;
    slider->AttachEvent(ui::EventType::kValueChange, [&](ui::EventArgs&) { return ++changes, true; });
    const Rect thumb = slider->ThumbRect();
    ASSERT_FALSE(thumb.IsEmpty());
    const Point start = Center(thumb);
    const Point end{start.x + 60, start.y + 3};
    MouseDrag(ToScreen(*w, start), ToScreen(*w, end));
    const int expected = slider->ValueAt(end);
    ASSERT_GT(expected, 30);
    EXPECT_TRUE(PumpUntil([&]() { return slider->GetValue() == expected; })) << slider->GetValue();
    EXPECT_GE(changes, 1);
    // The thumb follows the value; a release elsewhere leaves it there.
    EXPECT_NEAR(Center(slider->ThumbRect()).x, end.x, 2);
    const int after = changes;
    PumpFor(milliseconds(200));
    EXPECT_EQ(slider->GetValue(), expected);
    EXPECT_EQ(changes, after);
  });
}

}  // namespace
}  // namespace qvtest
