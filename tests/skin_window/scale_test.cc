// A skin window at a display scale the kit applies itself (1.5, as on a desktop at Xft.dpi 144), on Xvfb with
// openbox: its native geometry, its pixels, pointer input and a change of scale while it is open.
#include <gtest/gtest.h>

#include "tests/skin_window/window_fixture.h"

namespace qvtest {
namespace {

using std::chrono::milliseconds;
using ui::Point;
using ui::Rect;

// 372x272 plus the default 14-pixel shadow: 400x300 skin pixels.
const char kWindowXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="372,272" caption="0,0,0,32" sizebox="6,6,6,6" roundcorner="8,8">
  <VBox bkcolor="white" name="body">
    <HBox height="32" bkcolor="blue" name="titlebar">
      <Label name="title" text="Scaled" width="stretch" normaltextcolor="white"/>
      <Button name="capbtn" width="32" height="32" bkcolor="green"/>
      <Button name="maxbtn" width="32" height="32" bkcolor="grey"/>
      <Button name="closebtn" width="32" height="32" bkcolor="red"/>
    </HBox>
  </VBox>
</Window>
)";

constexpr Rect kStart{100, 100, 500, 400};

Rect NativeRect(const TestWindow& w) {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w.GetNativeWindow(), &x, &y);
  gtk_window_get_size(w.GetNativeWindow(), &width, &height);
  return {x, y, x + width, y + height};
}

// The colour of one pixel of the window as it is on the screen, 0xRRGGBB.
unsigned PixelAt(const TestWindow& w, Point native) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.GetNativeWindow()));
  auto pixbuf = base::GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_get_from_window(gw, native.x, native.y, 1, 1));
  if (!pixbuf) return 0xffffffff;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf.get());
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

class ScaledWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins_.Add("test/window.xml", kWindowXml);
    record_ = std::make_shared<WindowRecord>();
    ui::WindowImplBase::SetConfiguredScale(1.5);
  }
  void TearDown() override { ui::WindowImplBase::SetConfiguredScale(0); }

  TestWindow* Open() {
    TestWindow* w = OpenTestWindow(
        "window.xml", record_, kStart,
        [](TestWindow& w) {
          return NativeRect(w) == Rect{150, 150, 750, 600};
        },
        "Scaled");
    if (!w) return nullptr;
    alive_ = w->GetWeakFlag();
    const Rect native = NativeRect(*w);
    EXPECT_EQ(native, (Rect{150, 150, 750, 600}))
        << native.left << "," << native.top << " " << native.width() << "x" << native.height();
    return w;
  }

  void CloseAndWait(TestWindow* w) {
    w->Close();
    PumpUntil([&]() { return alive_.expired(); });
  }

  SkinFolder skins_;
  std::shared_ptr<WindowRecord> record_;
  std::weak_ptr<base::WeakFlag> alive_;
};

TEST_F(ScaledWindowTest, GeometryPixelsAndPointerFollowTheScale) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    // The program sees skin pixels.
    EXPECT_EQ(w->GetPos(), kStart);
    EXPECT_EQ(w->GetClientSize(), (ui::Size{400, 300}));
    EXPECT_EQ(w->FindControl("closebtn")->GetPos(), (Rect{354, 14, 386, 46}));

    // Drawn at 1.5: the close button covers native 531..579 x 21..69, the grey one ends where it starts.
    EXPECT_EQ(PixelAt(*w, {533, 23}), kRed);
    EXPECT_EQ(PixelAt(*w, {577, 67}), kRed);
    EXPECT_EQ(PixelAt(*w, {528, 40}), kGrey);
    // No compositor: the shadow's 21 native pixels are cut away, and so is the rounded corner's tip.
    EXPECT_EQ(PixelAt(*w, {375, 30}), kBlue);
    EXPECT_NE(PixelAt(*w, {21, 21}), kBlue);

    int clicks = 0;
    w->FindControl("capbtn")->AttachClick([&](ui::EventArgs&) { return ++clicks, true; });
    MouseClick(ScreenCenter(*w, "capbtn"));
    EXPECT_TRUE(PumpUntil([&]() { return clicks == 1; }));

    // The sizing band is 6 skin pixels, 9 native ones: a drag 4 native pixels inside the right edge resizes.
    const Rect native = NativeRect(*w);
    MouseDrag({native.right - 21 - 4, native.top + 200}, {native.right - 21 - 4 + 90, native.top + 200});
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos().width() == 460; })) << w->GetPos().width();
    EXPECT_EQ(NativeRect(*w).width(), 690);
    EXPECT_TRUE(PumpUntil([&]() { return w->FindControl("closebtn")->GetPos().right == 460 - 14; }));
    CloseAndWait(w);
  });
}

TEST_F(ScaledWindowTest, AScaleChangeWhileOpenReLaysTheWindowOutInPlace) {
  RunOnWindowThread([&]() {
    TestWindow* w = Open();
    ASSERT_TRUE(w);
    ui::WindowImplBase::SetConfiguredScale(2);
    // What a desktop's settings change sends.
    g_object_notify(G_OBJECT(gtk_widget_get_settings(GTK_WIDGET(w->GetNativeWindow()))), "gtk-xft-dpi");
    EXPECT_TRUE(PumpUntil([&]() {
      return NativeRect(*w) == Rect{200, 200, 1000, 800};
    })) << NativeRect(*w).left
        << "," << NativeRect(*w).top << " " << NativeRect(*w).width();
    EXPECT_TRUE(PumpUntil([&]() { return w->GetPos() == kStart; }));
    EXPECT_TRUE(PumpUntil([&]() { return PixelAt(*w, {(354 + 1) * 2, (14 + 1) * 2}) == kRed; }));
    int clicks = 0;
    w->FindControl("capbtn")->AttachClick([&](ui::EventArgs&) { return ++clicks, true; });
    MouseClick(ScreenCenter(*w, "capbtn"));
    EXPECT_TRUE(PumpUntil([&]() { return clicks == 1; }));
    CloseAndWait(w);
  });
}

}  // namespace
}  // namespace qvtest
