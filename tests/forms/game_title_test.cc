// The game window's title from the address suffix: split, narrowing, percent decoding, code pages.
#include "forms/rules/game_title.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(GameTitle, ReadsTheSuffixAfterTheFirstBar) {
  const struct {
    const char* address;
    const char* title;
  } cases[] = {
      {"https://g.test/play?m=game|Alpha|Beta", "Alpha-Beta"},
      {"https://g.test/play?m=game|Alpha", "Alpha-Alpha"},
      {"https://g.test/?m=game|A%41|B+C", "AA-B+C"},
      {"https://g.test/?m=game|A|B|C", "A-B|C"},
      {"https://g.test/?m=game|", "-"},
      {"https://g.test/?m=game||", "-"},
      {"https://g.test/?m=game|%E4%BD%A0%E5%A5%BD|S1", "你好-S1"},
      {"https://g.test/?m=game|a%00b|c", "a"},  // a decoded NUL ends the text, as in a window title
      {"https://g.test/?m=game|%FF|x", "\xEF\xBF\xBD-x"},  // a byte that starts no UTF-8 character
      // Above U+10FFFF and five-byte forms are no UTF-8 either, whatever iconv makes of them.
      {"https://g.test/?m=game|%F4%90%80%80|x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD-x"},
      {"https://g.test/?m=game|%F8%88%80%80%80|x",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD-x"},
  };
  for (const auto& c : cases) {
    const auto title = forms::GameTitleFromAddress(c.address, "UTF-8");
    ASSERT_TRUE(title.has_value()) << c.address;
    EXPECT_EQ(*title, c.title) << c.address;
  }
  EXPECT_FALSE(forms::GameTitleFromAddress("https://g.test/?m=game", "UTF-8").has_value());
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(GameTitle, LongTitlesAreCutOnACharacterBoundaryWithAnEllipsis) {
  const std::size_t limit = forms::kGameTitleLimit;
  const std::string ellipsis = "\u2026";
  const struct {
    std::string suffix;
    std::string title;
  } cases[] = {
      {Repeat("a", limit / 2) + "|" + Repeat("b", limit / 2), Repeat("a", limit / 2) + "-" + Repeat("b", limit / 2)},
      {Repeat("a", limit / 2 + 1) + "|" + Repeat("b", limit / 2),
       Repeat("a", limit / 2 + 1) + "-" + Repeat("b", limit / 2 - 1) + ellipsis},
      {Repeat("%E4%BD%A0", 1000) + "|x", Repeat("你", limit) + ellipsis},
      {Repeat("%F0%9F%98%80", 1000) + "|x", Repeat("\U0001F600", limit) + ellipsis},
      {Repeat("你", 1000) + "|x", Repeat("`", limit) + ellipsis},
      // Tens of megabytes are not decoded: the title is the same as for the first few kilobytes.
      {std::string(40 * 1024 * 1024, 'Z') + "|x", Repeat("Z", limit) + ellipsis},
      {"x|" + Repeat("%zz", 40 * 1024) + "tail", "x-" + ellipsis},
  };
  for (const auto& c : cases) {
    const auto title = forms::GameTitleFromAddress("https://g.test/?m=game|" + c.suffix, "UTF-8");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(*title, c.title) << c.suffix.substr(0, 40);
  }
}

TEST(GameTitle, ConvertsFromTheNamedCodePage) {
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%C4%E3|x", "936"), "你-x");
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%C4%E3|x", "GBK"), "你-x");
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%E9|x", "ISO-8859-1"), "é-x");
  // A cut-off double-byte character and an unknown code page both end in replacement, never in a failure.
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%C4|x", "936"), "\xEF\xBF\xBD-x");
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%C3%A9|x", "no-such-codepage"), "é-x");
  // A decoder that passes code points above U+10FFFF on still gives valid text.
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%00%11%00%00|%00%00%00x", "UCS-4"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD-x");
}

TEST(GameTitle, NarrowsUnitsAboveFFToTheirLowByte) {
  // U+0141 keeps 0x41 "A"; U+4F60 keeps 0x60 "`"; U+00E9 keeps 0xE9, read as Latin-1.
  EXPECT_EQ(forms::DecodeTitlePart("\xC5\x81", "UTF-8"), "A");
  EXPECT_EQ(forms::DecodeTitlePart("你", "UTF-8"), "`");
  EXPECT_EQ(forms::DecodeTitlePart("é", "ISO-8859-1"), "é");
}

TEST(GameTitle, PercentDecodesAsScanfHexReads) {
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"%41%62", "Ab"},
      {"a+b", "a+b"},
      {"%", ""},            // a lone "%" at the end yields nothing
      {"x%", "x"},
      {"%4", "\x04"},       // fewer than two characters at the end
      {"%4g", "\x04"},      // the number ends at "g"; both characters are skipped
      {"%zz!", "!"},        // no number: the "%" yields nothing, "zz" is skipped
      {"%%41", "1"},        // the first "%" takes "%4" and reads nothing
      {"% a", "\x0A"},      // leading white space is skipped
      {"%-1", "\xFF"},      // a sign is read; the low 8 bits remain
      {"%+f", "\x0F"},
      {"%0x", std::string(1, '\0')},
      {"%C4%E3", "\xC4\xE3"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::PercentDecodeTitleBytes(c.in), c.out) << c.in;
}

}  // namespace

namespace {

TEST(GameTitle, DefaultsToTheCodePageOfTheLocale) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(forms::GameTitleFromAddress("https://g.test/?m=game|%E4%BD%A0|x"), "你-x");
  setlocale(LC_ALL, saved.c_str());
}

}  // namespace
