// UTF-8: one meaning of valid, repair byte by byte, and counting and cutting that agree with the repair.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace utf8 = base::utf8;

// A std::string, so the tables can join it to literals with +.
const std::string kFFFD(utf8::kReplacement);

TEST(Utf8, ValidityRepairCountAndCutAgree) {
  const struct {
    const char* what;
    // Not a char pointer, because one case contains a NUL: its three bytes are passed with an
    // explicit length.
    std::string in;
    bool valid;
    std::string repaired;
    // Characters after repair, where each byte that belongs to no valid sequence counts as one. E4
    // BD 61 E4 BD A0 gives two replacements, "a" and one three-byte character, so 4.
    std::size_t chars;
  } cases[] = {
      {"empty", "", true, "", 0},
      {"ascii longer than a word", "abcdefghijklmnop", true, "abcdefghijklmnop", 16},
      {"NUL is a character", std::string("a\0b", 3), true, std::string("a\0b", 3), 3},
      {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x8E\xAE", true,
       "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x8E\xAE", 3},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF", 1},
      {"noncharacter U+FFFE", "\xEF\xBF\xBE", true, "\xEF\xBF\xBE", 1},
      {"Latin-1 byte", "caf\xE9!", false, "caf" + kFFFD + "!", 5},
      {"stray continuation bytes", "\x80\xBF", false, kFFFD + kFFFD, 2},
      {"overlong slash", "\xC0\xAF", false, kFFFD + kFFFD, 2},
      {"overlong three bytes", "\xE0\x80\x80", false, kFFFD + kFFFD + kFFFD, 3},
      {"encoded surrogate", "\xED\xA0\x80", false, kFFFD + kFFFD + kFFFD, 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD, 4},
      {"five-byte form", "\xF8\x88\x80\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD + kFFFD, 5},
      {"cut off at the end", "ok\xE4\xBD", false, "ok" + kFFFD + kFFFD, 4},
      {"cut off before ascii", "\xE4\xBD\x61\xE4\xBD\xA0", false, kFFFD + kFFFD + "a\xE4\xBD\xA0", 4},
      {"0xFF between ascii runs", "abcdefgh\xFFijklmnop", false, "abcdefgh" + kFFFD + "ijklmnop", 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::IsValid(c.in), c.valid);
    EXPECT_EQ(utf8::MakeValid(c.in), c.repaired);
    // Checks the table itself: an expected repair must be valid text.
    EXPECT_TRUE(utf8::IsValid(c.repaired));
    EXPECT_EQ(utf8::CountChars(c.in), c.chars);
    EXPECT_EQ(utf8::CountChars(c.repaired), c.chars);
    // UTF-16 repairs the same way.
    EXPECT_EQ(utf8::FromUtf16(utf8::ToUtf16(c.in)), c.repaired);
    // A cut after n characters never splits a sequence: repairing the cut gives the same n characters of the repair.
    for (std::size_t n = 0; n <= c.chars + 1; ++n) {
      // n runs one past the character count, so asking for too many must give the whole text. For
      // "ok" followed by E4 BD, n = 3 should keep three bytes; their repair is "ok" plus one
      // replacement, the first three characters of the full repair.
      const std::size_t cut = utf8::PrefixBytes(c.in, n);
      ASSERT_LE(cut, c.in.size());
      EXPECT_EQ(utf8::MakeValid(c.in.substr(0, cut)), c.repaired.substr(0, utf8::PrefixBytes(c.repaired, n))) << n;
      EXPECT_EQ(utf8::CountChars(c.in.substr(0, cut)), std::min(n, c.chars)) << n;
    }
  }
}

TEST(Utf8, Utf16CodeUnitsAndUnpairedSurrogates) {
  const struct {
    const char* what;
    std::u16string units;
    std::string text;
  } cases[] = {
      {"BMP", u"a\u00E9\u4F60", "a\xC3\xA9\xE4\xBD\xA0"},
      {"pair", u"\U0001F3AE", "\xF0\x9F\x8E\xAE"},
      {"lone high at the end", std::u16string(u"a") + char16_t(0xD83C), "a" + kFFFD},
      {"lone low", std::u16string(1, char16_t(0xDFAE)) + u"b", kFFFD + "b"},
      {"high before a non-surrogate", std::u16string(1, char16_t(0xD83C)) + u"b", kFFFD + "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::FromUtf16(c.units), c.text);
  }
  // 0x1F3AE less 0x10000 is 0xF3AE. Its upper ten bits, 0x3C, give D83C and its lower ten, 0x3AE,
  // give DFAE, the same halves that stand alone in the table above.
  EXPECT_EQ(utf8::ToUtf16("\xF0\x9F\x8E\xAE"), u"\U0001F3AE");  // two code units
  // Both bytes of the cut-off character become a replacement of their own, as in MakeValid.
  EXPECT_EQ(utf8::ToUtf16("\xE4\xBD"), std::u16string(2, char16_t(0xFFFD)));
}

}  // namespace
