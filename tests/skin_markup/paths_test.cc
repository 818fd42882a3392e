/*
 * Checks how skin paths are joined and cleaned up as plain text; the paths used need not exist on
 * disk. A resource folder gets its closing slash first, because file and image references are then
 * appended to it directly.
 */
#include "skin/markup/paths.h"

#include <gtest/gtest.h>

namespace ui::markup {
namespace {

TEST(PathsTest, ResourcePathEndsInASlash) {
  EXPECT_EQ(MakeResourcePath("/opt/qv/resources/", "themes/default"), "/opt/qv/resources/themes/default/");
  EXPECT_EQ(MakeResourcePath("/r/", "themes/default/"), "/r/themes/default/");
  // A closing backslash already counts as the end of a folder, so no slash is added, and
  // backslashes are kept here, unlike in ResolveFileReference.
  EXPECT_EQ(MakeResourcePath("/r/", "themes\\default\\"), "/r/themes\\default\\");
  EXPECT_EQ(WithTrailingSlash("cef"), "cef/");
  // Empty stays empty; a lone "/" would turn a relative path into an absolute one.
  EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(PathsTest, FileReferences) {
  EXPECT_TRUE(IsXmlTextReference("<Window/>"));
  EXPECT_FALSE(IsXmlTextReference(" <Window/>"));
  EXPECT_FALSE(IsXmlTextReference(""));
  EXPECT_EQ(ResolveFileReference("cef/basic.xml", "/r/themes/default/"), "/r/themes/default/cef/basic.xml");
  EXPECT_EQ(ResolveFileReference("cef\\basic.xml", "/r/themes/default/"), "/r/themes/default/cef/basic.xml");
  EXPECT_EQ(ResolveFileReference("/etc/skin.xml", "/r/"), "/etc/skin.xml");
}

TEST(PathsTest, ImagePaths) {
  struct Case {
    const char* image;
    const char* window_folder;
    const char* resolved;
  };
  const Case cases[] = {
      {"../public/bk/bk_shadow.png", "cef/", "/r/t/public/bk/bk_shadow.png"},
      {"..\\public\\\\bk//bk.png", "cef/", "/r/t/public/bk/bk.png"},
      {"./a.png", "cef/", "/r/t/cef/a.png"},
      {"a.png", "", "/r/t/a.png"},
      {"/abs//x/../img.png", "cef/", "/abs/img.png"},
      {"../../../../../a.png", "cef/", "/a.png"},
  };
  // A relative image is joined to both folders before ".." is resolved: /r/t/cef/../public becomes
  // /r/t/public.
  for (const Case& c : cases) EXPECT_EQ(ResolveImagePath(c.image, "/r/t/", c.window_folder), c.resolved) << c.image;
}

TEST(PathsTest, NormalizeKeepsRelativeClimbs) {
  EXPECT_EQ(NormalizePath("../a/./b/../c"), "../a/c");
  // The first ".." cancels a, and the second has nothing left to cancel, so it stays.
  EXPECT_EQ(NormalizePath("a/../.."), "..");
  EXPECT_EQ(NormalizePath("/.."), "/");
  EXPECT_EQ(NormalizePath(""), "");
}

}  // namespace
}  // namespace ui::markup
