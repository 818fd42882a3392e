// The game page's zoom steps and the per-host memory file: steps as a browser takes them, hosts as keys, and a file
// that survives restarts yet never hurts when it is damaged.
#include "forms/rules/zoom_memory.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using forms::NextZoomStep;
using forms::ZoomMemory;

TEST(ZoomSteps, MoveOneBrowserStepAndStopAtTheEnds) {
  struct Case {
    int from, direction, to;
  } cases[] = {
      {100, +1, 110}, {100, -1, 90},  {90, -1, 80},   {67, +1, 75},   {50, -1, 50}, {300, +1, 300},
      {250, +1, 300}, {175, -1, 150}, {105, +1, 110}, {105, -1, 100},  // off-step levels go to the neighbour
      {20, -1, 50},   {999, +1, 300}, {250, 0, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(NextZoomStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
  // From the default, eight steps up reach the top and stay there.
  int level = 100;
  for (int i = 0; i < 20; ++i) level = NextZoomStep(level, +1);
  EXPECT_EQ(level, 300);
}

TEST(ZoomSteps, GamesAreRememberedByHostAndPort) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://Game.Example:8443/wd/?m=game|S|1", "game.example:8443"},
      {"http://127.0.0.3/play/", "127.0.0.3"},
      {"https://user:pw@host.test#frag", "host.test"},
      {"HTTPS://HOST.test?x=1", "host.test"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"https://", ""},
      {"https://bad host/", ""},
      {"https://a=b/", ""},  // would break the file's lines
  };
  for (const auto& [address, host] : cases) EXPECT_EQ(forms::ZoomHostOf(address), host) << address;
}

TEST(ZoomMemoryFile, ParseKeepsSensibleLinesOnly) {
  const auto levels = ZoomMemory::Parse(
      "a.test=125\r\n B.Test = 67 \n\nno-equals\nc.test=123\nd.test=abc\ne.test=150x\n=110\nbad host=110\n"
      "f.test=300\nf.test=50\n\x01\xff=90\ng.test=-50");
  const std::map<std::string, int> expected = {{"a.test", 125}, {"b.test", 67}, {"f.test", 300}};
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(ZoomMemory::Parse(ZoomMemory::Format(expected)), expected);
}

class ZoomMemoryDisk : public ::testing::Test {
 protected:
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  qvtest::TempDir dir_{"qv-zoom"};
  const std::string file_ = dir_.Path("zoom.ini");
};

TEST_F(ZoomMemoryDisk, ALevelIsBackAfterARestartAndTheDefaultIsForgotten) {
  {
    ZoomMemory memory(file_);
    EXPECT_EQ(memory.LevelFor("game.test:443"), 100);  // no file yet
    EXPECT_TRUE(memory.Remember("game.test:443", 150));
    EXPECT_TRUE(memory.Remember("other.test", 80));
    EXPECT_FALSE(memory.Remember("game.test:443", 123));  // not a step
  }
  {
    ZoomMemory restarted(file_);
    EXPECT_EQ(restarted.LevelFor("game.test:443"), 150);
    EXPECT_EQ(restarted.LevelFor("other.test"), 80);
    EXPECT_TRUE(restarted.Remember("game.test:443", 100));
  }
  ZoomMemory again(file_);
  EXPECT_EQ(again.LevelFor("game.test:443"), 100);
  EXPECT_EQ(again.LevelFor("other.test"), 80);
  // The write replaced the file: no temporary file is left beside it.
  GDir* dir = g_dir_open(dir_.Path().c_str(), 0, nullptr);
  int entries = 0;
  while (g_dir_read_name(dir)) ++entries;
  g_dir_close(dir);
  EXPECT_EQ(entries, 1);
}

TEST_F(ZoomMemoryDisk, DamagedOrOversizedFilesAreIgnored) {
  Write(std::string("\0\0\0\ngame.test=150\n", 18));
  EXPECT_EQ(ZoomMemory(file_).LevelFor("game.test"), 150);  // the line after the garbage still counts

  Write("game.test=150\n" + std::string(ZoomMemory::kMaxFileBytes, 'x'));
  EXPECT_EQ(ZoomMemory(file_).LevelFor("game.test"), 100);

  g_remove(file_.c_str());
  ASSERT_EQ(g_mkdir(file_.c_str(), 0700), 0);  // a folder where the file should be
  ZoomMemory blocked(file_);
  EXPECT_EQ(blocked.LevelFor("game.test"), 100);
  EXPECT_FALSE(blocked.Remember("game.test", 150));
  EXPECT_EQ(blocked.LevelFor("game.test"), 150);  // still in effect while the program runs
  g_rmdir(file_.c_str());
}

TEST_F(ZoomMemoryDisk, TheNumberOfHostsIsBounded) {
  ZoomMemory memory(file_);
  for (std::size_t i = 0; i < ZoomMemory::kMaxHosts; ++i) {
    ASSERT_TRUE(memory.Remember("h" + std::to_string(i) + ".test", 150));
  }
  EXPECT_FALSE(memory.Remember("one-more.test", 150));
  EXPECT_TRUE(memory.Remember("h0.test", 200));  // a known host still changes
  EXPECT_EQ(ZoomMemory(file_).LevelFor("h0.test"), 200);
}

}  // namespace
