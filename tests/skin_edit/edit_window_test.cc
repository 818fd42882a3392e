// The text field in a real window on Xvfb with openbox: typing with xdotool, the real clipboard, masking, filtering,
// the limit, Enter and Tab rules, read-only, focus, and that the field shows the skin under it.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "skin/controls/list_box.h"
#include "skin/controls/rich_edit.h"
#include "tests/skin_window/window_fixture.h"

namespace qvtest {
namespace {

using std::chrono::milliseconds;
using ui::RichEdit;

// The field heights, button included, add up to 320 of the window's 400, which leaves 80 for
// padding and gaps, so the last field fits unscrolled. Tests depend on details here: the 4-pixel
// padding of "plain" gives a click target outside its native widget, and the 10-pixel padding of
// the body gives the pointer a place over no field.
const char kEditXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,400" shadowattached="false">
  <VBox bkcolor="white" name="body" padding="10,10,10,10" childmargin="6">
    <Button name="nofocus" width="100" height="10" nofocus="true" bkcolor="blue"/>
    <RichEdit name="plain" height="30" multiline="false" bkcolor="grey" normaltextcolor="black" padding="4,4,4,4"
              align="vcenter"/>
    <RichEdit name="second" height="30" multiline="false" bkcolor="grey" normaltextcolor="black"/>
    <RichEdit name="pwd" height="30" password="true" bkcolor="grey" normaltextcolor="black"/>
    <RichEdit name="num" height="30" number="true" multiline="false" bkcolor="grey" normaltextcolor="black"/>
    <RichEdit name="ro" height="30" readonly="true" text="fixed" multiline="false" bkcolor="grey"/>
    <RichEdit name="multi" height="60" wantreturnmsg="true" bkcolor="grey" normaltextcolor="black"/>
    <RichEdit name="ctrl" height="60" wantreturnmsg="true" returnmsgwantctrl="true" bkcolor="grey"
              normaltextcolor="black"/>
    <RichEdit name="green" height="40" multiline="false" bkcolor="green" normaltextcolor="white"
              wanttab="false" promptmode="true" prompttext="Prompt" promptcolor="white"/>
  </VBox>
</Window>
)";

// Fields in the rows of a scrolling list, inside a box that can be hidden.
const char kListXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,400" shadowattached="false">
  <VBox bkcolor="white" name="body">
    <VBox name="holder" height="100">
      <VListBox name="list" height="90" vscrollbar="true">
        <ListContainerElement height="30"><RichEdit name="row0" multiline="false" bkcolor="grey" text="zero"/></ListContainerElement>
        <ListContainerElement height="30"><RichEdit name="row1" multiline="false" bkcolor="grey" text="one"/></ListContainerElement>
        <ListContainerElement height="30"><RichEdit name="row2" multiline="false" bkcolor="grey" text="two"/></ListContainerElement>
        <ListContainerElement height="30"><RichEdit name="row3" multiline="false" bkcolor="grey" text="three"/></ListContainerElement>
        <ListContainerElement height="30"><RichEdit name="row4" multiline="false" bkcolor="grey" text="four" normaltextcolor="black"/></ListContainerElement>
        <ListContainerElement height="30"><RichEdit name="row5" multiline="false" bkcolor="grey" text="five"/></ListContainerElement>
      </VListBox>
    </VBox>
    <RichEdit name="centred" height="80" align="vcenter" bkcolor="grey" normaltextcolor="black" text="one line"/>
    <RichEdit name="bottom" height="80" align="bottom" bkcolor="grey" normaltextcolor="black" text="one line"/>
    <Control name="end" height="20"/>
  </VBox>
</Window>
)";

// Left, top, right and bottom on the screen, 420 by 400 like both skins. Clicks and pointer moves
// use screen coordinates, so a window placed elsewhere would make them miss.
constexpr ui::Rect kStart{100, 100, 520, 500};

// Each test runs its body inside RunOnWindowThread, calls Open first and CloseWindow last, and in
// between drives the fields with real mouse and key input. That input takes effect only as events
// are handled, so results are awaited with PumpUntil, while things that must not happen are given
// a fixed time with PumpFor before they are checked.
class EditWindowTest : public ::testing::Test {
 protected:
  // Both skins are registered before a window is opened. They are added under "test/", but Open is
  // given the bare file name.
  void SetUp() override {
    skins_.Add("test/edit.xml", kEditXml);
    skins_.Add("test/list.xml", kListXml);
  }

  // Opens a skin and remembers the window for the other helpers. `last` must name a control that
  // exists in that skin: "nofocus" is only in edit.xml, so list.xml is opened with "end".
  TestWindow* Open(const std::string& skin = "edit.xml", const std::string& last = "nofocus") {
    TestWindow* w = OpenTestWindow(
        skin, std::make_shared<WindowRecord>(), kStart,
        [&](TestWindow& w) {
          ui::Control* last_control = w.FindControl(last);
          // Ready means active, so keys arrive; at kStart, so screen coordinates hold; and laid
          // out, which a non-empty rectangle of the named control shows. A missing control counts
          // as not ready instead of being dereferenced.
          return w.IsActive() && w.GetPos() == kStart && last_control && !last_control->GetPos().IsEmpty();
        },
        "Edit test");
    if (w) alive_ = base::MakeWeakPtr(w);
    window_ = w;
    return w;
  }

  // Waits until the window object is really gone. Event handlers in the tests capture local
  // counters by reference, so the window should not outlive the test body that owns them. Does
  // nothing if no window was opened or it has already gone.
  void CloseWindow() {
    if (!alive_) return;
    window_->Close();
    PumpUntil([&]() { return !alive_; });
  }

  // Needs a successful Open. Gives null when the name is unknown or belongs to another kind of
  // control, and looks the field up afresh on each call, so it also shows when a field has been
  // removed.
  RichEdit* Edit(const std::string& name) { return dynamic_cast<RichEdit*>(window_->FindControl(name)); }

  // Clicks into an edit and waits until it has the keyboard.
  void Focus(RichEdit* edit) {
    MouseClick(ScreenCenter(*window_, edit->GetName()));
    // GTK's focus follows the click only once events are handled, hence the wait. The widget is
    // tested for null first because a field can be without one.
    EXPECT_TRUE(PumpUntil([&]() { return edit->GetNativeWidget() && gtk_widget_has_focus(edit->GetNativeWidget()); }))
        << edit->GetName();
    // Two focuses are kept, GTK's on the native widget and the kit's on the control. Typing into
    // the field needs them to agree.
    EXPECT_EQ(window_->GetFocusControl(), edit);
  }

  // Keys go to whatever has the keyboard, so call Focus first. The text stands in single quotes in
  // a shell command and so must not contain an apostrophe.
  static void Type(const std::string& text) {
    ShellPumping("xdotool type --delay 30 '" + text + "'");
    PumpFor(milliseconds(100));
  }
  // The string is left unquoted so that the shell splits it: "ctrl+a ctrl+c" is two key presses
  // made one after the other.
  static void Keys(const std::string& keys) {
    ShellPumping("xdotool key --delay 50 " + keys);
    PumpFor(milliseconds(100));
  }

  SkinFolder skins_;
  // Not cleared when the window closes, so whether it may still be used is told by alive_, not by
  // this pointer.
  TestWindow* window_ = nullptr;
  base::WeakPtr<ui::WindowImplBase> alive_;
};

TEST_F(EditWindowTest, TypingClickFocusAndTextChangeEvents) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* plain = Edit("plain");
    ASSERT_TRUE(plain && plain->GetNativeWidget());
    // multiline="false" gives a GtkEntry and the multi-line default a GtkTextView, so code that
    // touches the native widget must handle both.
    EXPECT_TRUE(GTK_IS_ENTRY(plain->GetNativeWidget()));
    EXPECT_TRUE(GTK_IS_TEXT_VIEW(Edit("multi")->GetNativeWidget()));
    int changes = 0;
    plain->AttachEvent(ui::EventType::kTextChange, [&](ui::EventArgs&) { return ++changes, true; });
    Focus(plain);
    Type("Hello world");
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetText() == "Hello world"; })) << plain->GetText();
    // "Hello world" has 11 characters and each raises at least one change. More are allowed, since
    // one keystroke may be reported in several steps.
    EXPECT_GE(changes, 11);
    Keys("BackSpace BackSpace");
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetText() == "Hello wor"; })) << plain->GetText();

    // Clicking another edit moves both the GTK and the kit focus; the first keeps its text.
    Focus(Edit("second"));
    EXPECT_FALSE(gtk_widget_has_focus(plain->GetNativeWidget()));
    Type("x");
    EXPECT_EQ(Edit("second")->GetText(), "x");
    EXPECT_EQ(plain->GetText(), "Hello wor");

    // Program focus reaches the widget too.
    plain->SetFocus();
    EXPECT_TRUE(PumpUntil([&]() { return gtk_widget_has_focus(plain->GetNativeWidget()); }));
    CloseWindow();
  });
}

TEST_F(EditWindowTest, TheKeyboardComesBackAfterClicksThatLeaveTheKitFocusOnTheEdit) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* plain = Edit("plain");
    Focus(plain);
    Type("a");
    // A control that takes no focus: the window takes the keyboard from the widget, the kit's focus stays.
    MouseClick(ScreenCenter(*window_, "nofocus"));
    EXPECT_FALSE(gtk_widget_has_focus(plain->GetNativeWidget()));
    EXPECT_EQ(window_->GetFocusControl(), plain);
    // This key reaches the window while the widget is without focus. It must both bring the focus
    // back and be typed itself. The caret has to stay behind "a" with nothing selected: GTK's
    // usual select-all on focusing an entry would let "b" replace the "a".
    Type("b");
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetText() == "ab"; })) << plain->GetText();
    EXPECT_TRUE(gtk_widget_has_focus(plain->GetNativeWidget()));
    // The edit's own padding, outside the widget.
    const ui::Rect r = plain->GetPos();
    const ui::Rect win = window_->GetPos();
    // Adds the window's screen position to the control's position in the window. Two pixels in
    // from the left lies within the 4-pixel padding, so the click hits the control but not its
    // native widget.
    MouseClick({win.left + r.left + 2, win.top + (r.top + r.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&]() { return gtk_widget_has_focus(plain->GetNativeWidget()); }));
    Type("c");
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetText() == "abc"; })) << plain->GetText();
    CloseWindow();
  });
}

TEST_F(EditWindowTest, AHandlerMayRemoveTheEditItIsTypedInto) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* second = Edit("second");
    auto* body = dynamic_cast<ui::Box*>(window_->FindControl("body"));
    ASSERT_TRUE(body);
    int changes = 0;
    second->AttachEvent(ui::EventType::kTextChange, [&](ui::EventArgs&) {
      ++changes;
      // Removes the field while its own change event is still being delivered, so the code that
      // raised the event must not touch the field afterwards. From here on the test looks the
      // field up by name and leaves the old pointer alone.
      body->Remove(second);
      return true;
    });
    Focus(second);
    Type("ab");
    // Only "a" reaches the handler. By the time "b" is typed the field is gone, so the count stays
    // at 1.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(window_->FindControl("second"), nullptr);
    // The others still work.
    RichEdit* plain = Edit("plain");
    Focus(plain);
    Type("c");
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetText() == "c"; }));
    CloseWindow();
  });
}

TEST_F(EditWindowTest, HotStateFollowsThePointerOverTheField) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* plain = Edit("plain");
    RichEdit* second = Edit("second");
    auto move = [&](ui::Point p) {
      ShellPumping("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
      PumpFor(milliseconds(150));
    };
    // The centres lie on the native widgets: the kit still sees the pointer arrive there.
    move({kStart.left - 40, kStart.top - 40});
    // The pointer was first parked at 60,60, outside the window, so this move is a true arrival on
    // the field, wherever an earlier test left the pointer.
    move(ScreenCenter(*window_, "plain"));
    EXPECT_TRUE(PumpUntil([&]() { return plain->GetState() == ui::ControlState::kHot; }));
    move(ScreenCenter(*window_, "second"));
    EXPECT_TRUE(PumpUntil([&]() { return second->GetState() == ui::ControlState::kHot; }));
    EXPECT_EQ(plain->GetState(), ui::ControlState::kNormal);
    // Screen point 103,103 is inside the window but within the body's 10-pixel padding, so the
    // pointer leaves the field without entering another one.
    move({kStart.left + 3, kStart.top + 3});
    EXPECT_TRUE(PumpUntil([&]() { return second->GetState() == ui::ControlState::kNormal; }));
    CloseWindow();
  });
}

TEST_F(EditWindowTest, SelectionCopyAndPasteGoThroughTheRealClipboard) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* plain = Edit("plain");
    RichEdit* second = Edit("second");
    RichEdit* num = Edit("num");
    plain->SetText("copy a1b2 me");
    Focus(plain);
    Keys("ctrl+a ctrl+c");
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // GTK returns a newly allocated string that the caller must free, which the smart pointer
    // does; each later reset frees the previous copy.
    base::GCharPtr copied(gtk_clipboard_wait_for_text(clipboard));
    ASSERT_TRUE(copied);
    EXPECT_STREQ(copied.get(), "copy a1b2 me");

    Focus(second);
    Keys("ctrl+v ctrl+v");
    // Two pastes in a row give the text twice, so the caret must end up behind the pasted text
    // with nothing left selected.
    EXPECT_TRUE(PumpUntil([&]() { return second->GetText() == "copy a1b2 mecopy a1b2 me"; })) << second->GetText();

    // Pasted into a number field only the digits stay.
    Focus(num);
    Keys("ctrl+v");
    EXPECT_TRUE(PumpUntil([&]() { return num->GetText() == "12"; })) << num->GetText();

    // Program selection and cut; the clipboard holds what was cut.
    second->SetSel(0, 4);
    EXPECT_EQ(second->GetSelText(), "copy");
    second->Cut();
    // Positions 0 to 4 cover "copy", the end not included, so the space after it stays as the
    // first character.
    EXPECT_EQ(second->GetText(), " a1b2 mecopy a1b2 me");
    copied.reset(gtk_clipboard_wait_for_text(clipboard));
    EXPECT_STREQ(copied.get(), "copy");

    // A masked field gives nothing to the clipboard.
    RichEdit* pwd = Edit("pwd");
    pwd->SetText("hidden");
    Focus(pwd);
    Keys("ctrl+a ctrl+c");
    copied.reset(gtk_clipboard_wait_for_text(clipboard));
    // The clipboard still holds "copy" from the cut above. Had the masked field given out either
    // its text or its mask characters, they would have replaced it.
    EXPECT_STREQ(copied.get(), "copy");
    CloseWindow();
  });
}

TEST_F(EditWindowTest, PasswordNumberLimitAndReadOnly) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* pwd = Edit("pwd");
    Focus(pwd);
    Type("s3cret");
    EXPECT_TRUE(PumpUntil([&]() { return pwd->GetText() == "s3cret"; })) << pwd->GetText();
    // What the widget lays out and draws is the mask.
    GtkWidget* entry = pwd->GetNativeWidget();
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
    // Reads the layout GTK draws from, which belongs to the entry and is not freed here. It must
    // equal the kit's own mask, so the field looks the same whether GTK or the kit draws it.
    EXPECT_STREQ(pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(entry))), ui::MaskEditText("s3cret").c_str());
    EXPECT_EQ(pwd->GetDisplayText(), ui::MaskEditText("s3cret"));

    RichEdit* num = Edit("num");
    Focus(num);
    Type("a1b2-3c");
    EXPECT_TRUE(PumpUntil([&]() { return num->GetText() == "123"; })) << num->GetText();

    RichEdit* second = Edit("second");
    second->SetLimitText(5);
    Focus(second);
    Type("abcdefgh");
    EXPECT_TRUE(PumpUntil([&]() { return second->GetText() == "abcde"; }));
    // The text already reads "abcde" when the fifth key arrives, so this extra time lets a wrongly
    // accepted "f", "g" or "h" show up before the second check.
    PumpFor(milliseconds(200));
    EXPECT_EQ(second->GetText(), "abcde");
    // Room made by deleting takes typing again, up to the limit.
    Keys("BackSpace BackSpace");
    Type("XYZ");
    // Two deletions leave "abc", and the limit of 5 has room for two more: "X" and "Y" go in, "Z"
    // is dropped.
    EXPECT_TRUE(PumpUntil([&]() { return second->GetText() == "abcXY"; })) << second->GetText();

    RichEdit* ro = Edit("ro");
    int changes = 0;
    ro->AttachEvent(ui::EventType::kTextChange, [&](ui::EventArgs&) { return ++changes, true; });
    Focus(ro);
    Type("typed");
    Keys("BackSpace ctrl+v");
    PumpFor(milliseconds(200));
    EXPECT_EQ(ro->GetText(), "fixed");
    EXPECT_EQ(changes, 0);

    // Disabled while focused: the keyboard leaves it, and a click does not bring it back.
    Focus(second);
    second->SetEnabled(false);
    // Checked without pumping: disabling must take the keyboard away at once, not at some later
    // event.
    EXPECT_FALSE(gtk_widget_has_focus(second->GetNativeWidget()));
    EXPECT_FALSE(gtk_widget_is_sensitive(second->GetNativeWidget()));
    MouseClick(ScreenCenter(*window_, "second"));
    Type("q");
    EXPECT_EQ(second->GetText(), "abcXY");
    EXPECT_NE(window_->GetFocusControl(), second);
    second->SetEnabled(true);
    Focus(second);
    Keys("BackSpace");
    EXPECT_TRUE(PumpUntil([&]() { return second->GetText() == "abcX"; })) << second->GetText();
    CloseWindow();
  });
}

TEST_F(EditWindowTest, EnterRaisesReturnOrIsTypedAndTabFollowsWantTab) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* multi = Edit("multi");
    RichEdit* ctrl = Edit("ctrl");
    int multi_returns = 0, ctrl_returns = 0;
    multi->AttachEvent(ui::EventType::kReturn, [&](ui::EventArgs&) { return ++multi_returns, true; });
    ctrl->AttachEvent(ui::EventType::kReturn, [&](ui::EventArgs&) { return ++ctrl_returns, true; });

    Focus(multi);
    Type("a");
    Keys("Return");
    Type("b");
    Keys("ctrl+Return");
    Type("c");
    // Plain Return raises the event and types nothing; with Ctrl it types a break. So "a", Return,
    // "b", Ctrl+Return, "c" gives "ab\nc" and one event.
    EXPECT_TRUE(PumpUntil([&]() { return multi->GetText() == "ab\nc"; })) << multi->GetText();
    EXPECT_EQ(multi_returns, 1);

    Focus(ctrl);
    Type("a");
    Keys("Return");
    Type("b");
    Keys("ctrl+Return");
    Type("c");
    // With returnmsgwantctrl the roles swap: the same keys put the break after "a", and
    // Ctrl+Return raises the event.
    EXPECT_TRUE(PumpUntil([&]() { return ctrl->GetText() == "a\nbc"; })) << ctrl->GetText();
    EXPECT_EQ(ctrl_returns, 1);

    // Tab is typed where it is wanted (the default) ...
    Keys("Tab");
    EXPECT_TRUE(PumpUntil([&]() { return ctrl->GetText() == "a\nbc\t"; })) << ctrl->GetText();

    // ... and elsewhere raises "tab" and moves the focus on, the kit's focus with it.
    RichEdit* green = Edit("green");
    int tabs = 0;
    green->AttachEvent(ui::EventType::kTab, [&](ui::EventArgs&) { return ++tabs, true; });
    Focus(green);
    Keys("Tab");
    EXPECT_EQ(tabs, 1);
    // Neither the Tab nor the prompt counts as text, so the field still reads as empty.
    EXPECT_EQ(green->GetText(), "");
    EXPECT_TRUE(PumpUntil([&]() { return !gtk_widget_has_focus(green->GetNativeWidget()); }));
    EXPECT_NE(window_->GetFocusControl(), green);
    // "green" is the last field in the skin, so moving on from it means going round to an earlier
    // one. Any other field is accepted.
    EXPECT_NE(dynamic_cast<RichEdit*>(window_->GetFocusControl()), nullptr);
    CloseWindow();
  });
}

TEST_F(EditWindowTest, FieldsFollowScrollingAndHiddenParents) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open("list.xml", "end"));
    auto* list = dynamic_cast<ui::VListBox*>(window_->FindControl("list"));
    ASSERT_TRUE(list);
    // Shown exactly where its control is, or not at all: a native widget cannot be cut by the list's edge.
    auto shown_at_place = [&](const std::string& name) {
      RichEdit* e = Edit(name);
      GtkWidget* w = e->GetNativeWidget();
      if (!gtk_widget_is_drawable(w)) return false;
      GtkAllocation a;
      gtk_widget_get_allocation(w, &a);
      const ui::Rect area = e->GetTextArea();
      // Position and width must match exactly, but the widget may be lower than the text area. GTK
      // gives allocations relative to the window drawn on, not to the parent widget, so they
      // compare directly with the kit's rectangles.
      return a.x == area.left && a.y == area.top && a.width == area.width() && a.height <= area.height();
    };
    auto hidden = [&](const std::string& name) { return !gtk_widget_is_drawable(Edit(name)->GetNativeWidget()); };
    // The list is 90 high and its rows 30 each, so at scroll position 0 exactly rows 0 to 2 fit.
    EXPECT_TRUE(PumpUntil([&]() { return shown_at_place("row0") && shown_at_place("row2"); }));
    EXPECT_TRUE(hidden("row3"));
    EXPECT_TRUE(hidden("row5"));

    list->SetScrollPos({0, 45});  // row1 half out at the top, row4 half in at the bottom
    // At 45, row N starts at 30 * N - 45 in the list: row1 spans -15 to 15, row2 15 to 45, row3 45
    // to 75 and row4 75 to 105. Only rows 2 and 3 lie wholly within 0 to 90.
    EXPECT_TRUE(PumpUntil([&]() { return hidden("row0") && shown_at_place("row2") && shown_at_place("row3"); }));
    EXPECT_TRUE(hidden("row1"));
    EXPECT_TRUE(hidden("row4"));
    // The kit draws the text of a field whose widget is away, cut at the list's edge.
    PumpFor(milliseconds(200));
    // Of row4 the upper 15 pixels remain, 75 to 90 in the list. Its position already includes the
    // scrolling, otherwise the two rectangles would not meet.
    const ui::Rect visible = Edit("row4")->GetPos().Intersect(list->GetPos());
    ASSERT_FALSE(visible.IsEmpty());
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_->GetNativeWindow()));
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, visible.left, visible.top, visible.width(), visible.height());
    ASSERT_TRUE(pb);
    int dark = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(pb); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(pb); ++x) {
        // Steps by the row stride and channel count the pixbuf reports, since rows may be padded
        // and an alpha channel may be present.
        const guchar* p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
        dark += p[0] < 100 && p[1] < 100 && p[2] < 100;
      }
    }
    g_object_unref(pb);
    EXPECT_GT(dark, 10);
    list->SetScrollPos({0, 90});
    // 90 is the end of the range, six rows of 30 less the 90 that are visible, so rows 3 to 5 fit
    // exactly.
    EXPECT_TRUE(PumpUntil([&]() { return shown_at_place("row3") && shown_at_place("row5") && hidden("row2"); }));

    // A hidden ancestor hides every field inside; shown again, they come back at their places.
    window_->FindControl("holder")->SetVisible(false);
    EXPECT_TRUE(PumpUntil([&]() { return hidden("row3") && hidden("row4") && hidden("row5"); }));
    window_->FindControl("holder")->SetVisible(true);
    EXPECT_TRUE(PumpUntil([&]() { return shown_at_place("row3") && shown_at_place("row5"); }));
    CloseWindow();
  });
}

TEST_F(EditWindowTest, MultiLineTextIsPlacedByTheVerticalAlignment) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open("list.xml", "end"));
    auto place = [&](const std::string& name) {
      GtkAllocation a;
      // Measures the text view's parent, not the view itself, and turns x, y, width and height
      // into the edges that ui::Rect holds.
      gtk_widget_get_allocation(gtk_widget_get_parent(Edit(name)->GetNativeWidget()), &a);
      return ui::Rect{a.x, a.y, a.x + a.width, a.y + a.height};
    };
    RichEdit* centred = Edit("centred");
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(centred->GetNativeWidget()));
    const ui::Rect area = centred->GetTextArea();
    ui::Rect r = place("centred");
    EXPECT_LT(r.height(), area.height() / 2);
    // The gaps above and below may differ by one pixel, because an odd remainder cannot be halved:
    // 63 spare pixels split into 31 and 32.
    EXPECT_LE(std::abs((r.top - area.top) - (area.bottom - r.bottom)), 1) << r.top << " " << r.bottom;
    const ui::Rect bottom_area = Edit("bottom")->GetTextArea();
    EXPECT_EQ(place("bottom").bottom, bottom_area.bottom);
    EXPECT_GT(place("bottom").top, bottom_area.top);

    // Typed lines grow it from the middle until it fills the area.
    Focus(centred);
    // The click in Focus may set the caret anywhere in the line, so End comes first; otherwise
    // Return could split "one line".
    Keys("End Return");
    Type("two");
    EXPECT_TRUE(PumpUntil([&]() { return centred->GetText() == "one line\ntwo"; })) << centred->GetText();
    const ui::Rect two = place("centred");
    EXPECT_GT(two.height(), r.height());
    EXPECT_LE(std::abs((two.top - area.top) - (area.bottom - two.bottom)), 1);
    centred->SetText("1\n2\n3\n4\n5\n6\n7");
    // Seven lines are too tall for the field, so the box stops growing at the text area instead of
    // running past it. This is checked without pumping, so SetText must place it right away.
    EXPECT_EQ(place("centred"), area);
    CloseWindow();
  });
}

TEST_F(EditWindowTest, TheFieldShowsTheSkinUnderIt) {
  RunOnWindowThread([&]() {
    ASSERT_TRUE(Open());
    RichEdit* green = Edit("green");
    PumpFor(milliseconds(200));
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_->GetNativeWindow()));
    auto pixel = [&](int x, int y) -> uint32_t {
      GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, x, y, 1, 1);
      if (!pb) return 0;
      const guchar* p = gdk_pixbuf_get_pixels(pb);
      // Packs the colour as 0xRRGGBB without alpha. It is copied out before the pixbuf is
      // released, because `p` points into the pixbuf's memory.
      const uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
      g_object_unref(pb);
      return rgb;
    };
    // The text area's corners show the skin's green, not a GTK background, while the prompt is drawn in white.
    const ui::Rect area = green->GetTextArea();
    EXPECT_EQ(pixel(area.left + 1, area.top + 1), kGreen);
    // The right and bottom edges are exclusive, so -2 is one pixel in from the last one, matching
    // the +1 at the opposite corner.
    EXPECT_EQ(pixel(area.right - 2, area.bottom - 2), kGreen);
    auto white_pixels = [&]() {
      GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, area.left, area.top, area.width(), area.height());
      int n = 0;
      const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
      const guchar* px = gdk_pixbuf_get_pixels(pb);
      for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
          const guchar* p = px + y * stride + x * channels;
          // Counts near-white as well as pure white, since the edges of letters are blended with
          // the green behind them.
          n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
      }
      g_object_unref(pb);
      return n;
    };
    EXPECT_GT(white_pixels(), 20) << "prompt not drawn";
    Focus(green);
    Type("ok");
    EXPECT_TRUE(PumpUntil([&]() { return green->GetText() == "ok"; }));
    PumpFor(milliseconds(200));
    EXPECT_EQ(pixel(area.right - 2, area.bottom - 2), kGreen);
    // Prompt and typed text are both white, so the count alone cannot tell them apart; the wait
    // for "ok" above shows that the field now holds text.
    EXPECT_GT(white_pixels(), 20) << "typed text not drawn in the skin's colour";

    // Hidden with its control, and back.
    green->SetVisible(false);
    // Hiding must work at once, while showing again may take a few events and is awaited.
    EXPECT_FALSE(gtk_widget_is_drawable(green->GetNativeWidget()));
    green->SetVisible(true);
    EXPECT_TRUE(PumpUntil([&]() { return gtk_widget_is_drawable(green->GetNativeWidget()); }));
    // Optional picture for a person to look at, taken while the window is still open. The variable
    // holds the output path, which goes into the shell command unquoted and so must not contain
    // spaces.
    if (const char* shot = std::getenv("QV_EDIT_SCREENSHOT")) ShellPumping(std::string("import -window root ") + shot);
    CloseWindow();
  });
}

}  // namespace
}  // namespace qvtest
