/*
 * Gives tests a skin folder and a running ui::GlobalManager, which is shut down after each test.
 * Files go in before the step that uses them: global.xml and the language file before Startup,
 * skin.xml before LoadSkin. The headless fixture does the first part in SetUp, and its tests then
 * call Build and examine pixels.
 */
#include "tests/support/skin_test.h"

#include <filesystem>

#include "skin/core/global_manager.h"

namespace qvtest {

std::string GlobalXml(int font_size, const std::string& extra, const std::string& root_attributes) {
  return "<Global " + root_attributes + ">\n" + R"(  <Font id="0" name="DejaVu Sans" size=")" +
         std::to_string(font_size) + R"(" default="true"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="red" value="#FFFF0000"/>
  <TextColor name="green" value="#FF00FF00"/>
  <TextColor name="blue" value="#FF0000FF"/>
  <TextColor name="yellow" value="#FFFFFF00"/>
  <TextColor name="grey" value="#FFE0E0E0"/>
)" + extra +
         "\n</Global>\n";
}

void SkinTest::TearDown() { ui::GlobalManager::Shutdown(); }

void SkinTest::Start(const std::string& global_xml, const std::string& language) {
  if (!global_xml.empty()) Write("global.xml", global_xml);
  if (!language.empty()) Write("lang/gdstrings.ini", language);
  ui::GlobalManager::Startup(dir_, "", "lang");
}

void SkinTest::WritePng(const std::string& rel, int w, int h, const std::function<void(cairo_t*)>& draw) const {
  std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, Path(rel).c_str());
  cairo_surface_destroy(s);
}

// Only the low 24 bits count: 0xFF8000 gives red 1.0, green 128/255 (about 0.5) and blue 0.
void Fill(cairo_t* cr, int x, int y, int w, int h, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void HeadlessSkinTest::SetUp() {
  SkinTest::SetUp();
  // A derived fixture must set font_size_ and extra_global_ before this runs, for example in its
  // constructor.
  Start(GlobalXml(font_size_, extra_global_));
}

ui::HeadlessHost& HeadlessSkinTest::Build(const std::string& body, ui::Size size, const std::string& window_extra) {
  // Replaces the host of an earlier Build, so references returned by that call become invalid.
  host_ = std::make_unique<ui::HeadlessHost>();
  size_ = size;
  Write("skin.xml", "<Window>" + window_extra + body + "</Window>");
  EXPECT_TRUE(host_->LoadSkin(Path("skin.xml")));
  host_->Layout(size);
  return *host_;
}

// Right and bottom are exclusive. All three channels must be below 100, so black text counts but
// pure red (255, 0, 0) does not.
int HeadlessSkinTest::DarkPixels(const ui::Rect& r) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = Rgb(x, y);
      if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++n;
    }
  }
  return n;
}

}  // namespace qvtest
