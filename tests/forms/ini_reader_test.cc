// The INI rules config.ini is read with: names, trimming, comments, quotes, line ends, encodings and the 255 cut.
#include "platform/ini_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using platform::ReadIniString;
using platform::ReadIniStringFromBytes;

// Feeds small INI texts to the reader and compares the one value each lookup returns. Parsing and
// the 255-unit cut are tested on bytes in memory through ReadIniStringFromBytes, so those tests
// need no disk; the last test goes through ReadIniString with real paths. Both calls return a
// plain string, so an absent key, section or file looks the same as an empty value. The tests
// share no state and can run in any order.
struct IniCase {
  const char* what;
  // A std::string rather than a C string because the UTF-16 rows hold zero bytes: "[" is stored as
  // 5B 00, and a C string would end there.
  std::string bytes;
  const char* section;
  const char* key;
  std::string expected;
};

// Writes the FF FE mark, then each code unit low byte first, whatever the host's byte order:
// U+73A9 becomes A9 73.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

TEST(IniReader, FollowsTheRulesOfTheWindowsReader) {
  // Rows that look alike pin different rules. In "only the first section of a name", [S] does
  // match "s", but the search ends with the first [s], so k=2 is not found.
  const IniCase cases[] = {
      {"plain", "[tavq]\nuid=42\n", "tavq", "uid", "42"},
      {"names ignore ASCII case", "[TaVq]\nUID=42\n", "tavq", "Uid", "42"},
      {"blanks around names, = and value", " \t[ \ttavq\t ] \t\n\t uid \t=\t 42 \t\n", "tavq", "uid", "42"},
      {"blanks inside a value stay", "[s]\nk= a \t b \n", "s", "k", "a \t b"},
      {"split at the first =", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"empty value", "[s]\nk=\n", "s", "k", ""},
      {"a line without = is no key", "[s]\nk\nk=v\n", "s", "k", "v"},
      {"comment line", "[s]\n;k=c\n  ;k=d\nk=v\n", "s", "k", "v"},
      {"no inline comments", "[s]\nk=v ; note\n", "s", "k", "v ; note"},
      {"double quotes removed", "[s]\nk=\"v w\"\n", "s", "k", "v w"},
      {"single quotes removed", "[s]\nk='v w'\n", "s", "k", "v w"},
      {"quotes after trimming, blanks inside kept", "[s]\nk= \" v \" \n", "s", "k", " v "},
      {"only one pair of quotes", "[s]\nk=\"\"v\"\"\n", "s", "k", "\"v\""},
      {"unmatched quotes stay", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
      {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "\""},
      {"CRLF", "[s]\r\na=1\r\nk=v\r\n", "s", "k", "v"},
      {"CR alone", "[s]\ra=1\rk=v\r", "s", "k", "v"},
      {"last line without ending", "[s]\nk=v", "s", "k", "v"},
      {"first of duplicate keys wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
      {"only the first section of a name", "[s]\na=1\n[t]\nk=x\n[S]\nk=2\n", "s", "k", ""},
      {"the first section still answers", "[s]\nk=1\n[s]\nk=2\n", "s", "k", "1"},
      {"keys before any section belong to none", "k=0\n[s]\n", "s", "k", ""},
      {"other sections do not leak", "[t]\nk=1\n[s]\nj=2\n", "s", "k", ""},
      {"missing section", "[t]\nk=1\n", "s", "k", ""},
      {"empty file", "", "s", "k", ""},
      {"UTF-8 text", "[s]\nk=玩家\n", "s", "k", "玩家"},
      {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
      {"UTF-16LE with its mark", Utf16Le(u"[s]\r\nk=玩家\r\n"), "s", "k", "玩家"},
      {"UTF-16LE, mixed case names", Utf16Le(u"[S]\nK = 'q'\n"), "s", "k", "q"},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the row's name identifies which
    // rule broke.
    EXPECT_EQ(ReadIniStringFromBytes(c.bytes, c.section, c.key), c.expected) << c.what;
  }
}

// With 254 x's the emoji would need units 255 and 256, so it goes whole and the "y" behind it does
// not move up. With 253 it ends exactly on unit 255 and stays.
TEST(IniReader, CutsValuesTo255Utf16UnitsNeverInsideAPair) {
  const std::string emoji = "\xF0\x9F\x8E\xAE";  // U+1F3AE, two UTF-16 units
  struct {
    const char* what;
    std::string value;
    std::string expected;
  } cases[] = {
      {"255 kept", std::string(255, 'x'), std::string(255, 'x')},
      {"300 cut", std::string(300, 'x'), std::string(255, 'x')},
      {"CJK counts one unit each", [] { std::string s; for (int i = 0; i < 300; ++i) s += "玩"; return s; }(),
       [] { std::string s; for (int i = 0; i < 255; ++i) s += "玩"; return s; }()},
      {"pair straddling the cut is dropped whole", std::string(254, 'x') + emoji + "y", std::string(254, 'x')},
      {"pair ending at the cut is kept", std::string(253, 'x') + emoji + "y", std::string(253, 'x') + emoji},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIniStringFromBytes("[s]\nk=" + c.value + "\n", "s", "k"), c.expected) << c.what;
  }
  // The cut applies after the quotes are removed.
  EXPECT_EQ(ReadIniStringFromBytes("[s]\nk=\"" + std::string(260, 'x') + "\"\n", "s", "k"), std::string(255, 'x'));
}

TEST(IniReader, ReadsFilesAndAnswersEmptyForWhatIsNotThere) {
  const qvtest::TempDir temp("qv-ini");
  const std::filesystem::path dir = temp.path();
  const auto file = temp.Write("config.ini", "[tavq]\r\nuid=7\r\n");

  EXPECT_EQ(ReadIniString(file, "tavq", "uid"), "7");
  EXPECT_EQ(ReadIniString(file, "tavq", "token"), "");
  EXPECT_EQ(ReadIniString((dir / "missing.ini").string(), "tavq", "uid"), "");
  EXPECT_EQ(ReadIniString((dir / "no-folder" / "config.ini").string(), "tavq", "uid"), "");
  // Linux lets a folder be opened for reading and fails only at the read, so a successful open
  // does not prove there is a file.
  EXPECT_EQ(ReadIniString(dir.string(), "tavq", "uid"), "") << "a folder is no file";
}

}  // namespace
