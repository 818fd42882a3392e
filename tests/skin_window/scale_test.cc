// A skin window at a display scale the kit applies itself (1.5, as on a desktop at Xft.dpi 144), on Xvfb with
// openbox: its native geometry, its pixels, pointer input and a change of scale while it is open. At 2, the windows
// the kit opens of its own (the toast, a combo's drop-down) and the window shadow, in device pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "skin/controls/combo.h"
#include "skin/gtk/toast.h"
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
unsigned PixelAt(const ui::WindowImplBase& w, Point native) {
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
    alive_ = base::MakeWeakPtr(w);
    const Rect native = NativeRect(*w);
    EXPECT_EQ(native, (Rect{150, 150, 750, 600}))
        << native.left << "," << native.top << " " << native.width() << "x" << native.height();
    return w;
  }

  void CloseAndWait(TestWindow* w) {
    w->Close();
    PumpUntil([&]() { return !alive_; });
  }

  SkinFolder skins_;
  std::shared_ptr<WindowRecord> record_;
  base::WeakPtr<ui::WindowImplBase> alive_;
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

// Art with a frame one pixel wide: `frame` around `fill`, as a skin author draws it for unscaled screens.
std::string FramedPng(const std::string& path, int w, int h, double frame_rgb, double fill_rgb) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, frame_rgb, frame_rgb, frame_rgb);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, fill_rgb, fill_rgb, fill_rgb);
  cairo_rectangle(cr, 1, 1, w - 2, h - 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

// Native screen rectangle of a kit window.
Rect ScreenRect(const ui::WindowImplBase& w) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.GetNativeWindow()));
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  return {x, y, x + gdk_window_get_width(gw), y + gdk_window_get_height(gw)};
}

// A row of pixels of a window as it is on the screen (0xRRGGBB), from native x0 up to x1.
std::vector<unsigned> ScreenRow(const ui::WindowImplBase& w, int y, int x0, int x1) {
  std::vector<unsigned> row;
  for (int x = x0; x < x1; ++x) row.push_back(PixelAt(w, {x, y}));
  return row;
}

// The window as the kit draws it, shadow included (without a compositor the screen shows none of the shadow).
std::vector<unsigned> DrawnRow(const ui::WindowImplBase& w, int y, int x0, int x1) {
  GtkWidget* widget = GTK_WIDGET(w.GetNativeWindow());
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<unsigned> row;
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                         y * cairo_image_surface_get_stride(surface));
  for (int x = x0; x < x1; ++x) row.push_back(pixels[x] & 0xffffff);
  cairo_surface_destroy(surface);
  return row;
}

std::vector<unsigned> Repeat(std::initializer_list<std::pair<unsigned, int>> runs) {
  std::vector<unsigned> out;
  for (const auto& [rgb, count] : runs) out.insert(out.end(), count, rgb);
  return out;
}

constexpr unsigned kFrame = 0x333333, kFill = 0xcccccc;

// At 2 (a 200% desktop): every window the kit makes is twice its skin size in device pixels, placed where its skin
// geometry puts it, and 1x art is drawn as blocks of two by two pixels: a one-pixel frame stays a hard two-pixel
// line, with no blended pixel on either side.
class DoubleScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::WindowImplBase::SetConfiguredScale(2);
    FramedPng(skins_.theme() + "/test/frame.png", 12, 12, 0.2, 0.8);
  }
  void TearDown() override { ui::WindowImplBase::SetConfiguredScale(0); }

  TestWindow* Open(const std::string& skin, const Rect& pos, const Rect& native) {
    TestWindow* w = OpenTestWindow(
        skin, std::make_shared<WindowRecord>(), pos, [&](TestWindow& opened) { return ScreenRect(opened) == native; },
        "Double");
    if (w) {
      EXPECT_EQ(ScreenRect(*w), native) << ScreenRect(*w).left << "," << ScreenRect(*w).top << " "
                                        << ScreenRect(*w).width() << "x" << ScreenRect(*w).height();
    }
    return w;
  }

  static void CloseAndWait(ui::WindowImplBase* w) {
    auto alive = base::MakeWeakPtr(w);
    w->Close();
    EXPECT_TRUE(PumpUntil([&]() { return !alive; }, kPumpTimeout, "the window gone"));
  }

  SkinFolder skins_;
};

TEST_F(DoubleScaleTest, TheShadowIsTwiceItsSkinSizeAroundTheBody) {
  // A shadow of 1x art: 12x12 with a dark frame one pixel wide, corners of 4; 14 skin pixels of it on each side.
  skins_.Add("test/shadowed.xml", R"(<Window size="172,72" shadowimage="file='frame.png' corner='4,4,4,4'">
      <VBox bkcolor="white"/></Window>)");
  RunOnUiThread([&]() {
    TestWindow* w = Open("shadowed.xml", {100, 100, 300, 200}, {200, 200, 600, 400});
    ASSERT_TRUE(w);
    // Across the left shadow at mid height: the frame's two device pixels, the shadow's fill up to 28 device
    // pixels (14 skin pixels), then the body; the same mirrored on the right.
    const auto left = Repeat({{kFrame, 2}, {kFill, 26}, {0xffffff, 4}});
    EXPECT_EQ(DrawnRow(*w, 100, 0, 32), left);
    auto right = left;
    std::reverse(right.begin(), right.end());
    EXPECT_EQ(DrawnRow(*w, 100, 400 - 32, 400), right);
    // The top left corner: the frame's row, then the fill.
    EXPECT_EQ(DrawnRow(*w, 1, 0, 10), Repeat({{kFrame, 10}}));
    EXPECT_EQ(DrawnRow(*w, 2, 0, 10), Repeat({{kFrame, 2}, {kFill, 8}}));
    CloseAndWait(w);
  });
}

TEST_F(DoubleScaleTest, ToastsAreTwiceTheirSkinSizeCentredOverTheirOwner) {
  skins_.Add("toast/toast.xml", R"(<Window shadowattached="false" size="120,40">
      <Box bkimage="file='../test/frame.png' corner='4,4,4,4'">
        <Label name="content" normaltextcolor="black" align="center"/>
      </Box></Window>)");
  skins_.Add("test/owner.xml", R"(<Window size="372,272"><Box bkcolor="grey"/></Window>)");
  RunOnUiThread([&]() {
    // The owner: 400x300 skin pixels at 200,100, its middle at native 800,500.
    TestWindow* owner = Open("owner.xml", {200, 100, 600, 400}, {400, 200, 1200, 800});
    ASSERT_TRUE(owner);
    ui::Toast* toast = ui::Toast::ShowToast("Saved.", 0, owner);
    ASSERT_TRUE(toast);
    // 120x40 skin pixels centred over the owner's middle.
    const Rect expected{800 - 120, 500 - 40, 800 + 120, 500 + 40};
    EXPECT_TRUE(PumpUntil([&]() { return toast->IsWindowVisible() && ScreenRect(*toast) == expected; }))
        << ScreenRect(*toast).left << "," << ScreenRect(*toast).top << " " << ScreenRect(*toast).width() << "x"
        << ScreenRect(*toast).height();
    PumpFor(milliseconds(300));
    EXPECT_EQ(ScreenRow(*toast, 1, 0, 6), Repeat({{kFrame, 6}}));
    EXPECT_EQ(ScreenRow(*toast, 40, 0, 6), Repeat({{kFrame, 2}, {kFill, 4}}));
    EXPECT_EQ(ScreenRow(*toast, 40, 234, 240), Repeat({{kFill, 4}, {kFrame, 2}}));
    CloseAndWait(toast);
    CloseAndWait(owner);
  });
}

TEST_F(DoubleScaleTest, ACombosDropDownIsTwiceItsSkinSizeRightBelowTheCombo) {
  skins_.Add("test/combo.xml", R"(<Window size="372,272" shadowattached="false"><VBox bkcolor="grey">
      <Combo name="combo" width="150" height="24" bkcolor="white" dropboxsize="0,60"
             dropbox="bkimage=&quot;file='frame.png' corner='4,4,4,4'&quot;">
        <ListContainerElement name="a" height="20" text="a"/>
        <ListContainerElement name="b" height="20" text="b"/>
      </Combo></VBox></Window>)");
  RunOnUiThread([&]() {
    TestWindow* w = Open("combo.xml", {100, 100, 472, 372}, {200, 200, 944, 744});
    ASSERT_TRUE(w);
    auto* combo = dynamic_cast<ui::Combo*>(w->FindControl("combo"));
    ASSERT_TRUE(combo);
    const Rect c = combo->GetPos();
    ASSERT_TRUE(combo->ShowDropDown());
    auto* drop = dynamic_cast<ui::WindowImplBase*>(combo->GetDropDown());
    ASSERT_TRUE(drop);
    // The combo's width, 60 skin pixels high, its top at the combo's bottom.
    const Rect expected{200 + 2 * c.left, 200 + 2 * c.bottom, 200 + 2 * c.right, 200 + 2 * c.bottom + 120};
    EXPECT_TRUE(PumpUntil([&]() { return drop->IsWindowVisible() && ScreenRect(*drop) == expected; }))
        << ScreenRect(*drop).left << "," << ScreenRect(*drop).top << " " << ScreenRect(*drop).width() << "x"
        << ScreenRect(*drop).height() << " for the combo at " << c.left << "," << c.top;
    PumpFor(milliseconds(300));
    const int width = expected.width();
    EXPECT_EQ(ScreenRow(*drop, 1, 0, 6), Repeat({{kFrame, 6}}));
    EXPECT_EQ(ScreenRow(*drop, 110, 0, 6), Repeat({{kFrame, 2}, {kFill, 4}}));
    EXPECT_EQ(ScreenRow(*drop, 110, width - 6, width), Repeat({{kFill, 4}, {kFrame, 2}}));
    combo->CloseDropDown();
    CloseAndWait(w);
  });
}

}  // namespace
}  // namespace qvtest
