// Shared fixture for the window kit's tests: a temporary resource folder, files written into it, PNG images drawn
// with Cairo, and the kit's global tables set up and torn down around each test.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "skin/core/global_manager.h"
#include "skin/core/headless_host.h"

namespace ui::test {

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-skin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    GlobalManager::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << text;
  }

  // Starts the kit on the temporary folder with these global resources and language lines.
  void Start(const std::string& global_xml, const std::string& language = "") {
    if (!global_xml.empty()) Write("global.xml", global_xml);
    if (!language.empty()) Write("lang/gdstrings.ini", language);
    GlobalManager::Startup(dir_, "", "lang");
  }

  // A PNG of w x h drawn by `draw` (a transparent surface to start with).
  void WritePng(const std::string& rel, int w, int h, const std::function<void(cairo_t*)>& draw) const {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, Path(rel).c_str());
    cairo_surface_destroy(s);
  }

  std::string dir_;
};

// Fills a rectangle of a Cairo context with an opaque RGB colour.
inline void Fill(cairo_t* cr, int x, int y, int w, int h, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

}  // namespace ui::test
