// Fixtures for the window kit's tests without a display: a temporary resource folder, files written into it, PNG
// images drawn with Cairo, the kit's global tables set up and torn down around each test, and skins built into a
// headless window. The skin tests share one <Global> colour table (GlobalXml), whose colours the pixel checks
// name with the constants below.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "skin/core/control.h"
#include "skin/core/headless_host.h"
#include "tests/support/temp_dir.h"

namespace qvtest {

// The shared colours, as RGB. Their names in a skin: black, white, red, green, blue, yellow, grey.
inline constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF,
                          kYellow = 0xFFFF00, kGrey = 0xE0E0E0;

// A global.xml for the kit's tests: DejaVu Sans at `font_size` as the default font (id 0), the shared colour table,
// then `extra` (more fonts, colours, classes). `root_attributes` go on <Global>; by default black is the text's
// colour where a control names none.
std::string GlobalXml(int font_size, const std::string& extra = "",
                      const std::string& root_attributes = R"(defaultfontcolor="black")");

class SkinTest : public ::testing::Test {
 protected:
  void TearDown() override;

  std::string Path(const std::string& rel) const { return temp_.Path(rel); }
  void Write(const std::string& rel, const std::string& text) const { temp_.Write(rel, text); }
  // Starts the kit on the temporary folder with these global resources and language lines.
  void Start(const std::string& global_xml, const std::string& language = "");
  // A PNG of w x h drawn by `draw` (a transparent surface to start with).
  void WritePng(const std::string& rel, int w, int h, const std::function<void(cairo_t*)>& draw) const;

  TempDir temp_{"qv-skin"};
  const std::string dir_ = temp_.Path();
};

// Fills a rectangle of a Cairo context with an opaque RGB colour.
void Fill(cairo_t* cr, int x, int y, int w, int h, uint32_t rgb);

// Skins built into a headless window on the shared <Global> table, painted there and read back pixel by pixel.
class HeadlessSkinTest : public SkinTest {
 protected:
  // Starts the kit with the shared table at this font size and `extra` global lines.
  explicit HeadlessSkinTest(int font_size = 12, std::string extra_global = "")
      : font_size_(font_size), extra_global_(std::move(extra_global)) {}
  void SetUp() override;

  // Builds `body` inside a "Window" root (with `window_extra` before it, e.g. window classes) into a headless
  // host of `size` and lays it out.
  ui::HeadlessHost& Build(const std::string& body, ui::Size size = {200, 100}, const std::string& window_extra = "");
  // Lays out and paints everything again; pixels are then read with Rgb and Alpha.
  void Paint() { host_->PaintAll(); }
  uint32_t Rgb(int x, int y) const { return host_->PixelAt(x, y) & 0xFFFFFF; }
  int Alpha(int x, int y) const { return static_cast<int>(host_->PixelAt(x, y) >> 24); }
  // Dark pixels (text) inside a rectangle of the painted surface.
  int DarkPixels(const ui::Rect& r) const;

  template <typename T = ui::Control>
  T* Find(const std::string& name) const {
    T* c = dynamic_cast<T*>(host_->FindControl(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  std::unique_ptr<ui::HeadlessHost> host_;
  ui::Size size_{200, 100};

 private:
  int font_size_;
  std::string extra_global_;
};

}  // namespace qvtest
