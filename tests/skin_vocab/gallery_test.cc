// The gallery skin of the further controls renders through the preview tool, with each control where it belongs.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Rows are found by the stride, which is in bytes, and pixels by four bytes each: with a stride of
// 3000, point (20, 60) lies at 60 * 3000 + 20 * 4 = 180080. The mask drops the top byte, so alpha
// is not compared. The point must lie inside the image, as nothing here checks it.
uint32_t RgbAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) & 0xFFFFFF;
}

struct Sample {
  const char* what;
  int x, y;
  uint32_t rgb;
};

// Renders one skin of the gallery folder through the preview tool and checks its size and the sampled pixels.
void CheckGallery(const std::string& skin, int width, const std::vector<Sample>& samples) {
  // Without the variable the gallery is looked for under the current directory, so the test must
  // then run from the source root.
  const std::string source = std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".";
  const std::string gallery = source + "/tools/skin-preview/gallery";
  const qvtest::TempDir temp("qv-vocab");
  const std::string out = temp.Path(skin + ".png");
  // The single quotes keep a path with blanks as one argument for the shell.
  const std::string cmd = std::string(QV_SKIN_PREVIEW) + " '" + gallery + "/" + skin + "' '" + out +
                          "' --resources '" + gallery + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  cairo_surface_t* s = cairo_image_surface_create_from_png(out.c_str());
  // Cairo returns a surface in an error state, not null, when the file cannot be loaded, so the
  // status is checked before pixels are read.
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), width);
  for (const auto& sample : samples) EXPECT_EQ(RgbAt(s, sample.x, sample.y), sample.rgb) << sample.what;
  cairo_surface_destroy(s);
}

TEST(GalleryTest, RendersTheFurtherControlsInTheirStates) {
  // The disabled combo and the disabled edit share 0xDDE2E8, while their enabled forms are white,
  // so each pair tells the two states apart.
  CheckGallery("gallery.xml", 750, {
      {"progress filled part", 20, 60, 0x2D6CDF},
      {"progress empty part", 170, 60, 0xDDE2E8},
      {"selected list item", 300, 67, 0xCFDDF8},
      {"tree view without its nodes", 460, 283, 0xFFFFFF},
      {"combo", 700, 46, 0xFFFFFF},
      {"disabled combo", 700, 76, 0xDDE2E8},
      {"edit", 700, 130, 0xFFFFFF},
      {"disabled edit", 700, 236, 0xDDE2E8},
      {"tab box's selected child", 580, 289, 0x9ADBBE},
      {"hidden tab box child", 740, 289, 0xF2F4F7},
      {"control built by the child box", 573, 350, 0x8FB3F0},
  });
}

TEST(GalleryTest, RendersTheCoreControlsInTheirStates) {
  // The two option samples belong together: the earlier one must be white and the later one blue,
  // which shows that selecting one clears the other.
  CheckGallery("basics.xml", 750, {
      {"hot button", 30, 82, 0x5C93F2},
      {"pushed button", 30, 116, 0x1A4598},
      {"disabled button", 30, 150, 0xDDE2E8},
      {"option unselected by a later one of its group", 197, 145, 0xFFFFFF},
      {"option selected last in its group", 197, 171, 0x2D6CDF},
      {"selected check box box", 300, 251, 0xCFDDF8},
      {"auto-sized label", 380, 185, 0xF3C98B},
      {"child placed at the box's bottom right", 725, 228, 0xF3C98B},
      {"child centred in the box", 655, 207, 0x9ADBBE},
  });
}

}  // namespace
