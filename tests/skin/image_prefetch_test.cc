// Decoding a window's art ahead, on a thread of its own: the first Get of each image takes what the worker decoded.
// Prefetch works once per process, so this binary holds one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skin/core/image.h"
#include "tests/support/skin_test.h"

namespace qvtest {
using namespace ui;
namespace {

class ImagePrefetchTest : public SkinTest {};

uint32_t FirstPixel(const ImageData& data) {
  cairo_surface_t* surface = data.frame(0);
  cairo_surface_flush(surface);
  return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
}

TEST_F(ImagePrefetchTest, TheFirstGetTakesTheDecodedArtAndWhatIsDroppedIsReadAgain) {
  WritePng("win/a.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, 0xFF0000); });
  WritePng("pub/b.png", 2, 2, [](cairo_t* cr) { Fill(cr, 0, 0, 2, 2, 0x0000FF); });
  WritePng("win/unnamed.png", 3, 3, [](cairo_t* cr) { Fill(cr, 0, 0, 3, 3, 0x00FF00); });
  Write("win/skin.xml", R"(<Window><Box bkimage="a.png">
      <Control normalimage="file='../pub/b.png' corner='1,1,1,1'"/><Label text="no image here"/>
      <Control bkimage="missing.png"/></Box></Window>)");
  const std::string root = dir_ + "/";
  ImageCache::Prefetch("win/skin.xml", root, "win/");

  // The worker goes in the file's order: once the last one is answered (a file that is not there), all are.
  EXPECT_EQ(ImageCache::Get(root + "win/missing.png"), nullptr);
  // From here on the files are gone: what Get returns was decoded ahead.
  std::filesystem::remove(Path("win/a.png"));
  std::filesystem::remove(Path("pub/b.png"));
  std::filesystem::remove(Path("win/unnamed.png"));
  auto a = ImageCache::Get(root + "win/a.png");
  auto b = ImageCache::Get(root + "pub/b.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(FirstPixel(*a), 0xFFFF0000u);
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(FirstPixel(*b), 0xFF0000FFu);
  EXPECT_EQ(ImageCache::Get(root + "win/a.png"), a) << "taken once, then shared from the cache";
  // An image the skin does not name is read when asked for, as always.
  EXPECT_EQ(ImageCache::Get(root + "win/unnamed.png"), nullptr);

  // Once let go, nothing is taken from ahead any more: a released image is read from its file again.
  ImageCache::DropPrefetched();
  a.reset();
  EXPECT_EQ(ImageCache::Get(root + "win/a.png"), nullptr);
  WritePng("win/a.png", 5, 5, [](cairo_t* cr) { Fill(cr, 0, 0, 5, 5, 0x00FF00); });
  auto again = ImageCache::Get(root + "win/a.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width(), 5);
}

}  // namespace
}  // namespace qvtest
