#include "skin/markup/language_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace ui::markup {
namespace {

TEST(LanguageTableTest, LineRules) {
  const auto t = LanguageTable::Parse(
      "title=Quellvarn\r\n"
      "k=v=w\n"          // three pieces: dropped
      "k2==v2\n"         // runs of "=" count as one
      "=k3=v3\n"         // empty end pieces dropped
      "k4=v4=\n"
      "k5 = v5\n"        // spaces next to "=" belong to the id and the text
      "  \t k6=v6 \t \r\n"
      ";comment=x\n"
      "a;b=y\n"          // any ";" in the id drops the line
      "noequals\n"
      "\n"
      "dup=first\n"
      "dup=second\n"
      "multi=a\\nb\\rc\\\\n\\t\n"
      "last=no newline");
  struct Case {
    const char* id;
    const char* text;
  };
  const Case cases[] = {
      {"title", "Quellvarn"}, {"k", ""},        {"k2", "v2"},          {"k3", "v3"},
      {"k4", "v4"},           {"k5 ", " v5"},   {"k5", ""},            {"k6", "v6"},
      {";comment", ""},       {"a;b", ""},      {"noequals", ""},      {"dup", "second"},
      {"multi", "a\nb\rc\\\n\\t"},              {"last", "no newline"}, {"", ""},
      {"TITLE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Lookup(c.id), c.text) << "id '" << c.id << "'";
  EXPECT_EQ(t.size(), 9u);
}

TEST(LanguageTableTest, LongLinesAreCutIntoPiecesOf4095Bytes) {
  // The first piece is an unusable line; the second piece starts right at "k=v".
  const std::string long_line = "x=" + std::string(kLanguageLinePieceBytes - 2, 'y') + "k=v";
  // A line of exactly 4,095 bytes stays whole, CR LF included or not.
  const std::string exact = "e=" + std::string(kLanguageLinePieceBytes - 2, 'z');
  const auto t = LanguageTable::Parse(long_line + "\n" + exact + "\r\n");
  EXPECT_EQ(t.Lookup("x"), std::string(kLanguageLinePieceBytes - 2, 'y'));
  EXPECT_EQ(t.Lookup("k"), "v");
  EXPECT_EQ(t.Lookup("e").size(), kLanguageLinePieceBytes - 2);
  EXPECT_EQ(t.size(), 3u);

  // A cut inside a multi-byte character leaves each half as U+FFFD.
  const auto split = LanguageTable::Parse("cut=" + std::string(kLanguageLinePieceBytes - 5, 'x') + "\xE4\xB8\xAD=tail");
  EXPECT_EQ(split.Lookup("cut"), std::string(kLanguageLinePieceBytes - 5, 'x') + "\xEF\xBF\xBD");
  EXPECT_EQ(split.Lookup("\xEF\xBF\xBD\xEF\xBF\xBD"), "tail");
}

TEST(LanguageTableTest, Utf8TextsByteOrderMarkAndInvalidBytes) {
  using namespace std::string_literals;
  const auto t = LanguageTable::Parse(
      "\xEF\xBB\xBF" "first=\xE7\x99\xBB\xE5\xBD\x95\n"
      "bad=a\xFF" "b\n"
      "nul=ab\0cd\n"
      "after=ok\n"s);
  EXPECT_EQ(t.Lookup("first"), "\xE7\x99\xBB\xE5\xBD\x95");
  EXPECT_EQ(t.Lookup("bad"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(t.Lookup("nul"), "ab");  // a NUL ends the line's text
  EXPECT_EQ(t.Lookup("after"), "ok");
}

TEST(LanguageTableTest, LoadReadsAFileAndAMissingFileGivesAnEmptyTable) {
  char tmpl[] = "/tmp/qv-lang-XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  std::ofstream(tmpl) << "hello=world\n";
  const auto t = LanguageTable::Load(tmpl);
  EXPECT_EQ(t.Lookup("hello"), "world");
  std::remove(tmpl);
  EXPECT_TRUE(LanguageTable::Load(tmpl).empty());
  EXPECT_TRUE(LanguageTable::Load("/").empty());
}

}  // namespace
}  // namespace ui::markup
