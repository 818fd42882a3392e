// Real skin windows on Xvfb with openbox, driven by xdotool.
#include <gtest/gtest.h>

#include <cstdlib>

#include "skin/controls/label.h"
#include "skin/core/box.h"
#include "skin/gtk/shadow_wnd_base.h"
#include "tests/skin_window/window_fixture.h"

namespace qvtest {
namespace {

using std::chrono::milliseconds;
using ui::Point;
using ui::Rect;

// 372x272 plus the default 14-pixel shadow: a 400x300 window whose visible part starts 14 pixels in.
const char kWindowXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="372,272" caption="0,0,0,32" sizebox="6,6,6,6" mininfo="200,150">
  <VBox bkcolor="white" name="body">
    <HBox height="32" bkcolor="blue" name="titlebar">
      <Label name="title" text="Skin window" width="stretch" normaltextcolor="white" textpadding="8,0,0,0"/>
      <Button name="capbtn" width="32" height="32" bkcolor="green" text="C" normaltextcolor="white"/>
      <Button name="minbtn" width="32" height="32" bkcolor="grey" text="_"/>
      <Button name="maxbtn" width="32" height="32" bkcolor="grey" text="M"/>
      <Button name="restorebtn" width="32" height="32" bkcolor="grey" text="R" visible="false"/>
      <Button name="closebtn" width="32" height="32" bkcolor="red" text="X" normaltextcolor="white"/>
    </HBox>
    <Label name="body_text" text="Quellvarn" normaltextcolor="black" align="center"/>
  </VBox>
</Window>
)";

// Shadow included, so the visible body covers 114 to 486 across and 114 to 386 down on the screen.
constexpr Rect kStart{100, 100, 500, 400};

// Opens one window per test and follows its life through `alive_` and `record_`, both of which
// stay valid after the kit has deleted the window. `skins_` is declared first and so destroyed
// last: the kit shuts down only after the other members are gone.
class SkinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins_.Add("test/window.xml", kWindowXml);
    record_ = std::make_shared<WindowRecord>();
  }

  // Creates the test window at kStart and waits until it is shown and laid out there.
  TestWindow* Open(const std::string& skin = "window.xml") {
    // An empty rectangle means the button has not been laid out yet. A skin passed to Open
    // therefore needs a control named "closebtn", or the wait runs out and the test fails.
    TestWindow* w = OpenTestWindow(skin, record_, kStart, [](TestWindow& w) {
      ui::Control* close = w.FindControl("closebtn");
      return w.GetPos() == kStart && close && !close->GetPos().IsEmpty();
    });
    if (w) alive_ = base::MakeWeakPtr(w);
    return w;
  }

  // Once this is false the raw pointer from Open dangles; what the window saw can still be read
  // from `record_`.
  bool Alive() const { return static_cast<bool>(alive_); }

  SkinFolder skins_;
  std::shared_ptr<WindowRecord> record_;
  base::WeakPtr<ui::WindowImplBase> alive_;
};

TEST_F(SkinWindowTest, CaptionDragMovesTheWindowAndDoubleClickDoesNothing) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // Past the 14 pixels of shadow, then 60 across and 16 down: screen point (174,130), on the
    // title label and halfway down the 32-pixel caption.
    const Point grab{kStart.left + 14 + 60, kStart.top + 14 + 16};
    MouseDrag(grab, {grab.x + 150, grab.y + 80});
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos().left == kStart.left + 150; }));
    EXPECT_EQ(w->GetPos(), kStart.Offset(150, 80));

    const Rect moved = w->GetPos();
    MouseClick({moved.left + 14 + 60, moved.top + 14 + 16}, 2);
    PumpFor(milliseconds(400));
    EXPECT_FALSE(w->IsMaximized());
    EXPECT_EQ(w->GetPos(), moved);
    // No state was recorded at all, which also rules out a quick maximise and restore that the two
    // checks above would miss.
    EXPECT_TRUE(record_->states.empty());
    w->Close();
    // Closing needs the main loop to keep running, so the test pumps until the kit has deleted the
    // window instead of returning right after Close.
    PumpUntil([&]() { return !Alive(); });
  });
}

TEST_F(SkinWindowTest, SizingBorderResizesAndControlsFollow) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // Right band (6 pixels inside the shadow), then the bottom-right corner.
    MouseDrag({kStart.right - 14 - 3, kStart.top + 150}, {kStart.right - 14 - 3 + 120, kStart.top + 150});
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos().width() == 520; })) << w->GetPos().width();
    // Only the right edge may move: 400 + 120 gives the 520 above, while the left edge and the
    // height stay as they were.
    EXPECT_EQ(w->GetPos().left, kStart.left);
    EXPECT_EQ(w->GetPos().height(), 300);
    // The window now covers 100 to 620 across and 100 to 400 down, so the corner is grabbed at
    // (604,384). Moving it by 30 and 40 gives 550x340.
    MouseDrag({w->GetPos().right - 14 - 2, w->GetPos().bottom - 14 - 2},
              {w->GetPos().right - 14 - 2 + 30, w->GetPos().bottom - 14 - 2 + 40});
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos().height() == 340; })) << w->GetPos().height();
    EXPECT_EQ(w->GetPos().width(), 550);
    // The layout follows the new size: the close button stays at the right end of the title bar.
    EXPECT_TRUE(PumpUntil([&]() { return w->FindControl("closebtn")->GetPos().right == 550 - 14; }));
    // Not below the minimum tracking size (200,150 plus the shadow padding).
    const Point right_band{w->GetPos().right - 14 - 3, w->GetPos().top + 100};
    // The drag asks for 550 - 450 = 100 pixels, and the window stops at 200 + 2 * 14 = 228.
    MouseDrag(right_band, {right_band.x - 450, right_band.y});
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos().width() == 228; })) << w->GetPos().width();
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
}

TEST_F(SkinWindowTest, ButtonInsideTheCaptionStillClicks) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    int clicks = 0;
    w->FindControl("capbtn")->AttachClick([&](ui::EventArgs& e) {
      EXPECT_EQ(e.sender, w->FindControl("capbtn"));
      ++clicks;
      return true;
    });
    MouseClick(ScreenCenter(*w, "capbtn"));
    EXPECT_TRUE(PumpUntil([&]() { return clicks == 1; }));
    // A press and drag that starts on the button does not move the window.
    const Point c = ScreenCenter(*w, "capbtn");
    // The button lies inside the caption area, so this is the same gesture that moves the window
    // when it starts on the title. Here the button has to keep the press.
    MouseDrag(c, {c.x + 60, c.y + 60});
    PumpFor(milliseconds(300));
    EXPECT_EQ(w->GetPos(), kStart);
    EXPECT_EQ(clicks, 1);  // released outside the button: no click
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
}

TEST_F(SkinWindowTest, KeysGoToTheControlThatTookTheFocus) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    ui::Control* button = w->FindControl("capbtn");
    int clicks = 0;
    button->AttachClick([&](ui::EventArgs&) {
      ++clicks;
      return true;
    });
    // xdotool sends keys to whichever window has the keyboard, so the window has to be active
    // first. Otherwise the check that Return does nothing would pass for the wrong reason.
    ASSERT_TRUE(PumpUntil([&]() { return w->IsActive(); }));
    // Nothing has the focus yet: Return does nothing.
    ShellPumping("xdotool key Return");
    PumpFor(milliseconds(100));
    EXPECT_EQ(clicks, 0);
    MouseClick(ScreenCenter(*w, "capbtn"));
    ASSERT_TRUE(PumpUntil([&]() { return clicks == 1; }));
    // The click both raised the handler and gave the button the focus, so the next Return counts
    // as a second click.
    EXPECT_EQ(w->GetFocusControl(), button);
    ShellPumping("xdotool key Return");
    EXPECT_TRUE(PumpUntil([&]() { return clicks == 2; }));
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
}

TEST_F(SkinWindowTest, MaxAndRestoreButtonsSwapAndUseTheWorkArea) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // Read before maximising, as the rectangle that the maximised window has to fill exactly.
    const Rect work = w->GetWorkArea();
    ASSERT_FALSE(work.IsEmpty());
    ui::Control* max_btn = w->FindControl("maxbtn");
    ui::Control* restore_btn = w->FindControl("restorebtn");
    MouseClick(ScreenCenter(*w, "maxbtn"));
    EXPECT_TRUE(PumpUntil([&]() { return w->IsMaximized() && w->GetPos() == work; }))
        << w->GetPos().left << "," << w->GetPos().top << " " << w->GetPos().width() << "x" << w->GetPos().height();
    EXPECT_FALSE(max_btn->IsVisible());
    EXPECT_TRUE(restore_btn->IsVisible());
    // Maximised, the sizing band is plain client area.
    EXPECT_EQ(w->HitTestPoint({work.width() - 14 - 2, 200}), ui::HitArea::kClient);
    // The restore button takes the place left of the 32-pixel close button. Waiting for that
    // layout matters for the next click too, since ScreenCenter reads the button's current
    // rectangle.
    EXPECT_TRUE(PumpUntil([&]() { return restore_btn->GetPos().right == work.width() - 14 - 32; }));

    MouseClick(ScreenCenter(*w, "restorebtn"));
    EXPECT_TRUE(PumpUntil([&]() { return !w->IsMaximized() && w->GetPos() == kStart; }));
    EXPECT_TRUE(max_btn->IsVisible());
    EXPECT_FALSE(restore_btn->IsVisible());
    // Exactly one report for each change, with no repeats. The assertion also guards the two index
    // reads below.
    ASSERT_EQ(record_->states.size(), 2u);
    EXPECT_EQ(record_->states[0], ui::SizeState::kMaximized);
    EXPECT_EQ(record_->states[1], ui::SizeState::kRestored);
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
}

TEST_F(SkinWindowTest, MinimizeButtonIconifiesAndRestoreBringsItBack) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    MouseClick(ScreenCenter(*w, "minbtn"));
    EXPECT_TRUE(PumpUntil([&]() { return w->IsMinimized(); }));
    w->Restore();
    EXPECT_TRUE(PumpUntil([&]() { return !w->IsMinimized() && w->IsWindowVisible(); }));
    EXPECT_EQ(w->GetPos(), kStart);
    // Iconifying and coming back are reported once each, and the window is back at its old place
    // without a further move or resize.
    ASSERT_EQ(record_->states.size(), 2u);
    EXPECT_EQ(record_->states[0], ui::SizeState::kMinimized);
    EXPECT_EQ(record_->states[1], ui::SizeState::kRestored);
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
}

// Loads the same window.xml as the other tests, but through ShadowWndBase, whose GetShadow tells
// whether a companion shadow window was made.
class ShadowTestWindow : public ui::ShadowWndBase {
 public:
  std::string GetWindowClassName() const override { return "Shadow_test"; }

 protected:
  std::string GetSkinFolder() override { return "test"; }
  std::string GetSkinFile() override { return "window.xml"; }
};

TEST_F(SkinWindowTest, NoCompanionShadowWithoutACompositor) {
  // The shadow window gets a skin of its own here, so a missing skin cannot be the reason that no
  // shadow appears.
  skins_.Add("shadow/shadow.xml", "<Window><Box/></Window>");
  RunOnWindowThread([&]() {
    // This is not a TestWindow, so neither Open nor `record_` serves here and the test keeps a
    // weak pointer of its own.
    auto* w = new ShadowTestWindow();
    ASSERT_TRUE(w->Create(nullptr, "Shadowed"));
    auto alive = base::MakeWeakPtr(w);
    w->ShowWindow();
    ASSERT_TRUE(PumpUntil([&]() { return w->IsWindowVisible(); }));
    PumpFor(milliseconds(200));
    EXPECT_EQ(w->GetShadow(), nullptr);
    EXPECT_EQ(Shell("xdotool search --classname '^ShadowWindow$' 2>/dev/null"), "");
    // The shadow padding is never a sizing border.
    EXPECT_EQ(w->HitTestPoint({3, 150}), ui::HitArea::kClient);
    w->Close();
    PumpUntil([&]() { return !alive; });
  });
}

TEST_F(SkinWindowTest, CloseButtonFadesThenClosesWithResultOne) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // Kept now for the failure text at the end, when the window can no longer be asked.
    const unsigned long xid = w->GetXid();
    const Point close = ScreenCenter(*w, "closebtn");
    Shell("xdotool mousemove " + std::to_string(close.x) + " " + std::to_string(close.y));
    PumpFor(milliseconds(100));
    // The pointer is already over the button, so the time runs from just before the click. It
    // includes the start of xdotool, which can only lengthen the measured span and never make the
    // fade look too short.
    const auto clicked = std::chrono::steady_clock::now();
    ShellPumping("xdotool click 1");
    // The root hides at once; the window stays until the fade is over.
    EXPECT_TRUE(PumpUntil([&]() { return !w->GetRoot()->IsOwnVisible(); }, milliseconds(200)));
    // The wait looks at the record and not at the window, which may be deleted while the loop is
    // pumped.
    EXPECT_TRUE(PumpUntil([&]() { return record_->final_message; }, milliseconds(3000)));
    EXPECT_FALSE(Alive());
    EXPECT_EQ(record_->close_calls, 1);
    EXPECT_EQ(record_->close_result, 1);
    EXPECT_GE(record_->closed_at - clicked, milliseconds(280));
    // The X window is gone too.
    PumpFor(milliseconds(100));
    EXPECT_EQ(Shell("xdotool search --classname '^Test_window$' 2>/dev/null"), "") << xid;
  });
}

TEST_F(SkinWindowTest, CloseRefusedKeepsTheWindowAndShowsTheRootAgain) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // OnClose answers false while this is set, so the close is refused but still counted with its
    // result.
    record_->keep_open = true;
    // The 7 differs from the 1 of the close button and the 0 of a window manager close, so the
    // record shows that the caller's result is passed on.
    w->Close(7);
    EXPECT_TRUE(PumpUntil([&]() { return record_->close_calls == 1; }));
    EXPECT_EQ(record_->close_result, 7);
    PumpFor(milliseconds(100));
    EXPECT_TRUE(Alive());
    EXPECT_TRUE(w->GetRoot()->IsOwnVisible());
    // A window manager close skips the fade.
    record_->keep_open = false;
    Shell("wmctrl -i -c " + std::to_string(w->GetXid()));
    EXPECT_TRUE(PumpUntil([&]() { return !Alive(); }));
    // The refused attempt is part of the count, and the window manager's close reports 0 where the
    // close button reports 1.
    EXPECT_EQ(record_->close_calls, 2);
    EXPECT_EQ(record_->close_result, 0);
  });
}

// The pointer over a control shows its cursor and tooltip and, resting, raises "mousehover"; closing raises
// "windowclose" on the skin's root before the window decides.
const char kFeedbackXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="372,272">
  <VBox bkcolor="white" name="body">
    <Event type="windowclose" receiver="status" applyattribute="text=&quot;closing&quot;"/>
    <Button name="link" width="120" height="40" bkcolor="green" text="Link" cursortype="hand" tooltiptext="Open it">
      <Event type="mousehover" receiver="status" applyattribute="text=&quot;hovered&quot;"/>
    </Button>
    <Label name="status" text="idle" height="40"/>
    <Button name="closebtn" width="20" height="20" bkcolor="red"/>
  </VBox>
</Window>
)";

TEST_F(SkinWindowTest, PointerFeedbackAndTheCloseEvent) {
  skins_.Add("test/feedback.xml", kFeedbackXml);
  RunOnWindowThread([&]() {
    TestWindow* w = Open("feedback.xml");
    ASSERT_TRUE(w);
    auto* status = dynamic_cast<ui::Label*>(w->FindControl("status"));
    ASSERT_NE(status, nullptr);
    GtkWidget* widget = GTK_WIDGET(w->GetNativeWindow());
    GdkWindow* gw = gtk_widget_get_window(widget);
    auto tooltip = [&]() {
      // GTK returns a copy that has to be freed, or null when no tooltip is set, which becomes an
      // empty string here.
      gchar* t = gtk_widget_get_tooltip_text(widget);
      std::string text = t ? t : "";
      g_free(t);
      return text;
    };

    const Point link = ScreenCenter(*w, "link");
    ShellPumping("xdotool mousemove " + std::to_string(link.x) + " " + std::to_string(link.y));
    // Hovering comes last, once the pointer has rested on the button, so the tooltip and cursor
    // can be checked right after it without waiting again.
    EXPECT_TRUE(PumpUntil([&]() { return status->GetText() == "hovered"; })) << status->GetText();
    EXPECT_EQ(tooltip(), "Open it");
    EXPECT_NE(gdk_window_get_cursor(gw), nullptr);

    const Point plain = ScreenCenter(*w, "status");
    ShellPumping("xdotool mousemove " + std::to_string(plain.x) + " " + std::to_string(plain.y));
    EXPECT_TRUE(PumpUntil([&]() { return tooltip().empty(); }));
    // A null cursor means that the GDK window has none of its own and shows its parent's, so the
    // hand was taken back and not replaced by another shape.
    EXPECT_EQ(gdk_window_get_cursor(gw), nullptr);

    // Refusing the first close keeps the window and its label alive, so the text set by
    // "windowclose" can be read. The second close is let through.
    record_->keep_open = true;
    w->Close(1);
    EXPECT_TRUE(PumpUntil([&]() { return record_->close_calls == 1; }));
    EXPECT_EQ(status->GetText(), "closing");
    record_->keep_open = false;
    w->Close(1);
    EXPECT_TRUE(PumpUntil([&]() { return !Alive(); }));
  });
}

TEST_F(SkinWindowTest, MissingSkinShowsTheMessageBoxAndCreatesNoWindow) {
  RunOnWindowThread([&]() {
    struct Seen {
      std::string by_title, text;
      bool answered = false;
    } seen;
    // The box runs its own loop: look at it from a timer inside that loop, then answer it.
    guint timer = g_timeout_add(100, +[](gpointer data) -> gboolean {
      // The callback has to be a plain function for GLib, so it cannot capture; it reaches the
      // results through the data pointer. `seen` outlives the timer because both ways out remove
      // it before the test body ends.
      auto* seen = static_cast<Seen*>(data);
      GList* tops = gtk_window_list_toplevels();
      GtkWidget* dialog = nullptr;
      for (GList* l = tops; l; l = l->next) {
        // A dialog can be among the toplevels before it is on screen. Only a mapped one is taken,
        // as the search by title below needs a real X window; until then the timer keeps polling.
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
      }
      // Frees the list only; the windows in it belong to GTK.
      g_list_free(tops);
      if (!dialog) return G_SOURCE_CONTINUE;
      seen->by_title = Shell("xdotool search --name '^Skin$' 2>/dev/null");
      gchar* text = nullptr;
      g_object_get(dialog, "text", &text, nullptr);
      seen->text = text ? text : "";
      g_free(text);
      // The title and text are read before this, because the response ends the box and the dialog
      // may be gone afterwards.
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      seen->answered = true;
      return G_SOURCE_REMOVE;
    }, &seen);
    auto* w = new TestWindow("missing.xml", record_);
    // Does not return until the timer above has answered the box.
    EXPECT_FALSE(w->Create(nullptr, "Skin test"));
    EXPECT_EQ(w->GetNativeWindow(), nullptr);
    EXPECT_EQ(w->GetNativeContainer(), nullptr);
    delete w;
    // After an answer the timer has already removed itself, and GLib complains about removing a
    // source that no longer exists.
    if (!seen.answered) g_source_remove(timer);
    EXPECT_NE(seen.by_title, "");
    // The path in the message is the window's skin folder and skin file joined, "test" and
    // "missing.xml".
    EXPECT_EQ(seen.text, "Failed to load xml file test/missing.xml");
    PumpFor(milliseconds(100));
    EXPECT_EQ(Shell("xdotool search --classname '^Test_window$' 2>/dev/null"), "");
    // The failed window was deleted by the test and never went through the closing steps, so it
    // must not have sent its final message.
    EXPECT_FALSE(record_->final_message);
  });
}

TEST_F(SkinWindowTest, SkinWithoutControlsIsAFailedCreationToo) {
  // The file loads, but a Font is not a control, so the window has nothing to use as its root.
  skins_.Add("test/empty.xml", "<Window size=\"100,100\"><Font name=\"x\"/></Window>");
  RunOnWindowThread([&]() {
    // Answers a message box that would otherwise hold up Create. It keeps running whether or not
    // it found one, so it has to be removed by hand after the attempt.
    guint timer = g_timeout_add(50, +[](gpointer) -> gboolean {
      GList* tops = gtk_window_list_toplevels();
      for (GList* l = tops; l; l = l->next) {
        if (GTK_IS_MESSAGE_DIALOG(l->data)) gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_OK);
      }
      g_list_free(tops);
      return G_SOURCE_CONTINUE;
    }, nullptr);
    auto* w = new TestWindow("empty.xml", record_);
    EXPECT_FALSE(w->Create(nullptr, "Skin test"));
    delete w;
    g_source_remove(timer);
  });
}

TEST_F(SkinWindowTest, InspectDumpDescribesWindowAndControls) {
  const std::string folder = skins_.root() + "/inspect";
  // Set before the window is opened and unset at the end, because the environment is shared by the
  // whole process and later tests would write dumps too.
  g_setenv("QUELLVARN_INSPECT", folder.c_str(), TRUE);
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    const std::string file = folder + "/Test_window-" + std::to_string(w->GetXid()) + ".json";
    // The dump is written on layout and visibility changes; check it with a real JSON reader.
    const std::string check = "python3 -c '"
        "import json,sys; d=json.load(open(sys.argv[1]));"
        "f=lambda c: [c]+[x for k in c[\"children\"] for x in f(k)];"
        "b={c[\"name\"]:c for c in f(d[\"root\"])}[\"closebtn\"];"
        "print(d[\"class_name\"], d[\"title\"], d[\"visible\"], d[\"rect\"][\"left\"], d[\"rect\"][\"width\"],"
        " b[\"element\"], b[\"text\"], b[\"visible\"], b[\"enabled\"], b[\"rect\"][\"right\"], b[\"rect\"][\"top\"])' ";
    EXPECT_TRUE(PumpUntil([&]() { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS); }));
    // Control rectangles in the dump are screen coordinates: the close button's right and top are
    // 486 and 114, where GetPos would give 386 and 14 within the window.
    EXPECT_EQ(Shell(check + file),
              "Test_window Skin test True 100 400 Button X True True " + std::to_string(kStart.right - 14) + " " +
                  std::to_string(kStart.top + 14) + "\n");
    w->ShowWindow(false);
    EXPECT_TRUE(PumpUntil([&]() {
      gchar* text = nullptr;
      g_file_get_contents(file.c_str(), &text, nullptr, nullptr);
      // The match includes the "root" key right after the flag, so it finds the window's own
      // visibility and not that of a control. It relies on the dump being written without spaces.
      // A file that cannot be read leaves `text` null and is tried again.
      const bool hidden = text && std::string(text).find("\"visible\":false,\"root\"") != std::string::npos;
      g_free(text);
      return hidden;
    }));
    w->Close();
    PumpUntil([&]() { return !Alive(); });
  });
  g_unsetenv("QUELLVARN_INSPECT");
}

}  // namespace
}  // namespace qvtest
