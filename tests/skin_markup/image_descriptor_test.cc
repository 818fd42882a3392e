/*
 * Checks how the text of an image descriptor becomes a set of fields, and how those fields give
 * the rectangles to draw from and to. The parser table compares whole descriptors built by With,
 * so a field set by mistake can fail a case just as a missed one can. When a comparison fails,
 * PrintTo writes out the fields of both sides.
 */
#include "skin/markup/image_descriptor.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace ui::markup {

// The test library finds this by argument-dependent lookup, so it must be a member of ui::markup
// itself and not of the unnamed namespace below.
void PrintTo(const ImageDescriptor& d, std::ostream* os);

namespace {

// An unset rectangle prints as "none", which keeps it apart from one set to 0,0,0,0.
void PrintRect(const std::optional<Rect>& r, std::ostream* os) {
  if (r) {
    *os << r->left << "," << r->top << "," << r->right << "," << r->bottom;
  } else {
    *os << "none";
  }
}

// The parameter is a plain function pointer, so the lambdas in the table cannot capture. Fields
// they leave alone keep their defaults.
ImageDescriptor With(void (*set)(ImageDescriptor&)) {
  ImageDescriptor d;
  set(d);
  return d;
}

TEST(ImageDescriptorTest, ParsesItemsAndStopsAtTheFirstMismatch) {
  struct Case {
    const char* text;
    ImageDescriptor expected;
  };
  const Case cases[] = {
      {"bk.png", With([](ImageDescriptor& d) { d.file = "bk.png"; })},
      {"my image.png", With([](ImageDescriptor& d) { d.file = "my image.png"; })},
      {"", With([](ImageDescriptor& d) { d.file = ""; })},
      {"file='a.png'", With([](ImageDescriptor& d) { d.file = "a.png"; })},
      {"res='a.png'", With([](ImageDescriptor& d) { d.file = "a.png"; })},
      {"file='bk.png' corner='4,4,4,4' fade='200'", With([](ImageDescriptor& d) {
         d.file = "bk.png";
         d.corner = {4, 4, 4, 4};
         d.fade = 200;
       })},
      {"file='a.png'\tdest='10,5,30,25'", With([](ImageDescriptor& d) { d.file = "a.png"; })},  // a tab is no space
      {"file = 'a.png'  dest='10,5,30,25'", With([](ImageDescriptor& d) {  // whitespace before a name is skipped
         d.file = "a.png";
         d.dest = Rect{10, 5, 30, 25};
       })},
      {"  file =\n'a.png' dest='10,5,30,25' source='0,0,8,8' xtiled='true' ytiled='True' playcount='3' other='x'",
       With([](ImageDescriptor& d) {
         d.file = "a.png";
         d.dest = Rect{10, 5, 30, 25};
         d.source = Rect{0, 0, 8, 8};
         // ytiled is missing here because 'True' is not exactly "true", and the unknown name
         // "other" changes no field.
         d.xtiled = true;
         d.play_count = 3;
       })},
      // No space before "fade": the corner is used, the fade is not.
      {"file='a.png' corner='2,2,2,2'fade='100'", With([](ImageDescriptor& d) {
         d.file = "a.png";
         d.corner = {2, 2, 2, 2};
       })},
      {"fade='300'", With([](ImageDescriptor& d) {
         d.file = "fade='300'";
         // The fade wraps at 256 instead of being clamped: 300 - 256 = 44.
         d.fade = 44;
       })},
      {"file='a.png' fade='-1'", With([](ImageDescriptor& d) {
         d.file = "a.png";
         // The same wrap from below: -1 + 256 = 255.
         d.fade = 255;
       })},
      // Items before a fault stay; without file or res the whole text stays the file name.
      {"corner='1,1,1,1' fade=\"9\" file='x.png'", With([](ImageDescriptor& d) {
         // The double quotes around 9 end the parsing, so the file item after them is never
         // reached.
         d.file = "corner='1,1,1,1' fade=\"9\" file='x.png'";
         d.corner = {1, 1, 1, 1};
       })},
      {"file='' corner='1,2,3,4'", With([](ImageDescriptor& d) {  // an empty value is skipped
         // The skipped item does not count as a file name, yet parsing goes on to the corner.
         d.file = "file='' corner='1,2,3,4'";
         d.corner = {1, 2, 3, 4};
       })},
      {"file='a.png' dest='-1,0,10,10' source='0,0,-1,5'", With([](ImageDescriptor& d) { d.file = "a.png"; })},
      {"file='a.png' corner='1,2'", With([](ImageDescriptor& d) { d.file = "a.png"; })},
      {"file='a.png' destscale='false'", With([](ImageDescriptor& d) {
         d.file = "a.png";
         d.dest_scale = false;
       })},
      {"file='a.png' fade='7'x", With([](ImageDescriptor& d) {
         d.file = "a.png";
         // The value was already closed by its quote, so the stray x after it does not undo it.
         d.fade = 7;
       })},
      {"file='a.png", With([](ImageDescriptor& d) { d.file = "file='a.png"; })},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseImageDescriptor(c.text), c.expected) << c.text;
}

TEST(ImageDescriptorTest, DestAndSourceRectangles) {
  const auto d = ParseImageDescriptor("file='a.png' dest='10,5,30,25' source='4,4,100,100'");
  // dest is relative to the control's top-left; right and bottom are positions.
  EXPECT_EQ(d.DestIn(Rect{100, 200, 300, 400}), (Rect{110, 205, 130, 225}));
  // The source is cut to the image size: right 100 becomes 50 and bottom 100 becomes 60.
  EXPECT_EQ(d.SourceIn(Size{50, 60}), (Rect{4, 4, 50, 60}));
  // Without dest the whole control is used, and without source the whole image.
  const auto plain = ParseImageDescriptor("a.png");
  EXPECT_EQ(plain.DestIn(Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(plain.SourceIn(Size{7, 8}), (Rect{0, 0, 7, 8}));
}

TEST(ImageDescriptorTest, KitItemsApplyAfterTheSkinDescriptor) {
  auto d = ParseImageDescriptor("thumb.png");
  // Only the named items change. Unlike a full parse, text without a file item does not replace
  // the file name.
  ApplyImageDescriptorItems("destscale='false' dest='1,2,3,4'", &d);
  EXPECT_EQ(d.file, "thumb.png");
  EXPECT_FALSE(d.dest_scale);
  EXPECT_EQ(d.dest, (Rect{1, 2, 3, 4}));
}

}  // namespace

// The int{} around fade makes it print as a number, where a byte-sized type would be streamed as a
// character.
void PrintTo(const ImageDescriptor& d, std::ostream* os) {
  *os << "{file=" << d.file << " dest=";
  PrintRect(d.dest, os);
  *os << " source=";
  PrintRect(d.source, os);
  *os << " corner=";
  PrintRect(d.corner, os);
  *os << " fade=" << int{d.fade} << " destscale=" << d.dest_scale << " xtiled=" << d.xtiled << " ytiled=" << d.ytiled
      << " playcount=" << d.play_count << "}";
}

}  // namespace ui::markup
