/*
 * Checks the small parsers that turn attribute text into numbers, rectangles, colours, names and
 * attribute lists. They are lenient in different ways: numbers stop at the first character that
 * does not fit, while pairs and rectangles with a missing number give no value at all. The class
 * tests at the end feed their result back into ParseAttributeList, since the exact spacing of the
 * built list decides how many attributes survive.
 */
#include "skin/markup/values.h"

#include <gtest/gtest.h>

#include <climits>

namespace ui::markup {
namespace {

// Leading whitespace and one sign are accepted, then digits up to the first other character, so
// "0x10" stops at x and gives 0. Values out of range are held at INT_MAX or INT_MIN.
TEST(ValuesTest, Integers) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"42", 42},   {"  -7", -7},  {"+3", 3},        {"\t\n12px", 12}, {"", 0},
      {"abc", 0},   {"- 5", 0},    {"1.9", 1},       {"0x10", 0},      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},   {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
}

TEST(ValuesTest, BooleanIsExactlyTrue) {
  EXPECT_TRUE(ParseBool("true"));
  for (const char* text : {"True", "TRUE", "1", "yes", " true", "true ", ""}) EXPECT_FALSE(ParseBool(text)) << text;
}

TEST(ValuesTest, PairsAndRectanglesReadNumbersSeparatedByOneCharacter) {
  EXPECT_EQ(ParseSize("400,300"), (Size{400, 300}));
  EXPECT_EQ(ParsePoint("-3, 4"), (Point{-3, 4}));  // the number after the comma may start with whitespace
  EXPECT_EQ(ParseRect("1,2,3,4"), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(ParseRect("1;2x3 4"), (Rect{1, 2, 3, 4}));  // any one character separates
  EXPECT_EQ(ParseRect("-1,-1,-1,-1"), (Rect{-1, -1, -1, -1}));
  // Text after the last number needed is ignored.
  EXPECT_EQ(ParseRect("1,2,3,4,5"), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(ParseSize("10,20px"), (Size{10, 20}));
  // Missing numbers leave the value unread.
  for (const char* text : {"", "1", "1,", "1,,2", "1 ,2", "a,b"}) EXPECT_EQ(ParseSize(text), std::nullopt) << text;
  // One character is skipped between numbers, so in "1,2,,3,4" the third number would have to
  // start at the second comma, and the read fails.
  for (const char* text : {"1,2,3", "1,2,3,", "1,2,,3,4"}) EXPECT_EQ(ParseRect(text), std::nullopt) << text;
}

TEST(ValuesTest, DecimalFractions) {
  EXPECT_DOUBLE_EQ(ParseDecimal("0.9"), 0.9);
  EXPECT_DOUBLE_EQ(ParseDecimal(" .5x"), 0.5);
  EXPECT_DOUBLE_EQ(ParseDecimal("-1.25"), -1.25);
  EXPECT_DOUBLE_EQ(ParseDecimal("1e-1"), 0.1);
  EXPECT_DOUBLE_EQ(ParseDecimal("abc"), 0.0);
  // Words for infinity are not numbers here, although the C library's strtod would accept this
  // one.
  EXPECT_DOUBLE_EQ(ParseDecimal("inf"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDecimal(""), 0.0);
}

TEST(ValuesTest, ColourValues) {
  struct Case {
    const char* text;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {"#FF102030", 0xFF102030u},  // opaque
      {"#102030", 0x00102030u},    // six digits: alpha 0
      {"#ff102030", 0xFF102030u},
      {"X80ABCDEF", 0x80ABCDEFu},  // the first character is skipped whatever it is
      {"#12G4", 0x12u},            // read up to the first non-hex character
      {"#", 0u},
      {"FF102030", 0x00F102030u & 0xFFFFFFFFu},
      {"#1FFFFFFFFF", 0xFFFFFFFFu},  // too many digits saturate
      {"\xE4\xB8\xAD" "FF000000", 0xFF000000u},
  };
  // Dropping the first character of "FF102030" leaves seven digits, F102030, and so an alpha of
  // 0x0F. In the last row the skipped character is three bytes long; skipping a single byte would
  // leave a non-hex byte in front and give 0.
  for (const Case& c : cases) EXPECT_EQ(ParseColorValue(c.text), c.argb) << c.text;
}

TEST(ValuesTest, AttributeLists) {
  using Pairs = std::vector<XmlAttribute>;
  struct Case {
    const char* list;
    Pairs pairs;
  };
  const Case cases[] = {
      {R"(width="80" height="24" text="OK")", {{"width", "80"}, {"height", "24"}, {"text", "OK"}}},
      {R"(text="a b=c")", {{"text", "a b=c"}}},
      {R"(a="1"  b="2")", {{"a", "1"}, {" b", "2"}}},  // the name runs to "=", spaces included
      {R"(a="1"b="2")", {{"a", "1"}}},                  // no space: the list ends
      {R"(a="1" )", {{"a", "1"}}},
      {R"(a="1" b='2' c="3")", {{"a", "1"}}},
      {R"(a="1" b="2)", {{"a", "1"}}},
      {R"(a="1" b)", {{"a", "1"}}},
      {R"(a = "1")", {}},
      {R"(="x")", {{"", "x"}}},
      {"", {}},
      {R"(a="")", {{"a", ""}}},
  };
  // A pair is a name, "=" and a double-quoted value, and one space leads to the next. The first
  // fault ends the list but keeps the pairs before it; in a = "1" the space after "=" is such a
  // fault, so nothing is read.
  for (const Case& c : cases) EXPECT_EQ(ParseAttributeList(c.list), c.pairs) << c.list;
}

TEST(ValuesTest, SpaceSeparatedNames) {
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(SplitSpaceSeparated("a b"), (Names{"a", "b"}));
  // Runs of spaces and spaces at the ends produce no empty names.
  EXPECT_EQ(SplitSpaceSeparated("  a   b  "), (Names{"a", "b"}));
  EXPECT_EQ(SplitSpaceSeparated(""), Names{});
  EXPECT_EQ(SplitSpaceSeparated("a\tb"), (Names{"a\tb"}));  // only spaces separate
}

// The attributes are passed on in the given order, which the class tests depend on.
XmlElement ClassElement(std::vector<XmlElementAttribute> attributes) {
  return XmlElement{"Class", std::move(attributes), {}};
}

TEST(ValuesTest, ClassDefinitions) {
  // "value" is appended with no separator: written after "width", its pair sticks to the width's closing quote.
  const auto glued = MakeClassDefinition(ClassElement({{"name", "btn"}, {"width", "80"}, {"value", "height=\"24\""}}));
  EXPECT_EQ(glued.name, "btn");
  EXPECT_EQ(glued.attribute_list, "width=\"80\"height=\"24\"");
  // After the closing quote of 80 comes h where a space is needed, so height is lost when the list
  // is applied.
  EXPECT_EQ(ParseAttributeList(glued.attribute_list).size(), 1u);

  // With "value" first, width brings its own separating space and both pairs survive. The name is
  // taken out wherever it stands.
  const auto first = MakeClassDefinition(ClassElement({{"value", "height=\"24\""}, {"width", "80"}, {"name", "b"}}));
  EXPECT_EQ(first.attribute_list, "height=\"24\" width=\"80\"");
  EXPECT_EQ(ParseAttributeList(first.attribute_list).size(), 2u);

  const auto underscore = MakeClassDefinition(ClassElement({{"name", "p"}, {"_value", "30"}, {"text", "a\"b"}}));
  // "_value" is written out as an ordinary attribute called value, while plain "value" is pasted
  // in as ready-made list text.
  EXPECT_EQ(underscore.attribute_list, "value=\"30\" text=\"a\"b\"");
  // The unescaped quote cuts the list when it is applied.
  EXPECT_EQ(ParseAttributeList(underscore.attribute_list), (std::vector<XmlAttribute>{{"value", "30"}, {"text", "a"}}));

  const auto leading = MakeClassDefinition(ClassElement({{"value", " \t\r\n  x=\"1\""}}));
  // A class without a name still yields a definition, with an empty name. The whitespace in front
  // of the pasted text is removed.
  EXPECT_EQ(leading.name, "");
  EXPECT_EQ(leading.attribute_list, "x=\"1\"");
}

}  // namespace
}  // namespace ui::markup
