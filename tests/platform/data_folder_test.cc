// Where config.ini and cef_temp are found, and how the data folder is made ready (or refused).
#include "platform/data_folder.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using platform::DataEnvironment;
using platform::DataFolderStatus;

namespace {

// Given to chown as both user and group id. The tests that use it run only as root, so the
// folder's owner differs from the user running them.
constexpr uid_t kOtherUser = 65534;  // nobody

// The mask keeps the setuid, setgid and sticky bits beside the permissions, so 01777 and 0777
// compare as different. stat follows links, and if it fails the zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Also after a case removed the folder: made again as private as at first.
    fs::create_directories(root_);
    // create_directories leaves the mode to the umask, so it is narrowed to 0700 explicitly.
    fs::permissions(root_, fs::perms::owner_all);
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "home");
  }

  // Whether the program folder is writable is passed in as a flag and the real permissions stay as
  // they are, so the read-only cases also work as root, whom permission bits would not stop. The
  // XDG fields are left for the test to fill in.
  DataEnvironment Env(bool writable) const {
    DataEnvironment env;
    env.program_folder = (root_ / "prog").string() + "/";
    env.home = (root_ / "home").string();
    env.program_folder_writable = writable;
    return env;
  }
  // Makes the parents as well, so a case can name a file deep in a tree that does not exist yet.
  // Some tests use it just to have some file in a place, whatever its content.
  void Touch(const fs::path& p) const {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "[tavq]\nuid=1\n";
  }
  std::string At(const std::string& rel) const { return (root_ / rel).string(); }

  qvtest::TempDir temp_{"qv-data"};
  const fs::path root_ = temp_.path();
};

// Each row builds a folder tree and checks both answers of LocateData, which are chosen
// independently: in the second row the config comes from the home while the data stays beside the
// writable program. With no config.ini anywhere, as in the first row, config_file still names the
// place beside the program, so the path returned need not exist.
TEST_F(DataFolderTest, LookupOrderOfConfigAndDataFolder) {
  struct Case {
    const char* name;
    bool writable;
    bool program_data_exists;
    const char* config_at;  // "" for none
    bool xdg_set;
    const char* want_config;
    const char* want_data;
  };
  const Case cases[] = {
      {"copied folder", true, false, "", false, "prog/config.ini", "prog/cef_temp/"},
      {"copied folder, config only in the home", true, false, "home/.config/quellvarn/config.ini", false,
       "home/.config/quellvarn/config.ini", "prog/cef_temp/"},
      {"installed, defaults under the home", false, false, "home/.config/quellvarn/config.ini", false,
       "home/.config/quellvarn/config.ini", "home/.local/share/quellvarn/cef_temp/"},
      {"installed, XDG folders set", false, false, "xdg-config/quellvarn/config.ini", true,
       "xdg-config/quellvarn/config.ini", "xdg-data/quellvarn/cef_temp/"},
      {"installed, config beside the program wins", false, false, "prog/config.ini", true, "prog/config.ini",
       "xdg-data/quellvarn/cef_temp/"},
      {"read-only folder holding the player's own cef_temp", false, true, "", false, "prog/config.ini",
       "prog/cef_temp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty tree; a config.ini left by the row before could otherwise win
    // the lookup. SetUp is called by hand because the framework runs it only once per test.
    fs::remove_all(root_);
    SetUp();
    if (c.program_data_exists) fs::create_directories(root_ / "prog/cef_temp");
    if (*c.config_at) Touch(root_ / c.config_at);
    // A config.ini in the home that the XDG variable points away from is not read.
    if (c.xdg_set) Touch(root_ / "home/.config/quellvarn/config.ini");
    DataEnvironment env = Env(c.writable);
    if (c.xdg_set) {
      env.xdg_config_home = At("xdg-config");
      env.xdg_data_home = At("xdg-data");
    }
    const platform::DataLocations got = platform::LocateData(env);
    EXPECT_EQ(got.config_file, At(c.want_config));
    EXPECT_EQ(got.data_dir, At(c.want_data));
  }
}

TEST_F(DataFolderTest, WithoutAHomeThereIsNoPlaceAndPreparingSaysSo) {
  DataEnvironment env = Env(false);
  // With a read-only program folder, no home and no cef_temp beside the program, no candidate is
  // left for the data. The config path does not depend on the home and is still given.
  env.home.clear();
  const platform::DataLocations got = platform::LocateData(env);
  EXPECT_EQ(got.data_dir, "");
  EXPECT_EQ(got.config_file, At("prog/config.ini"));
  const platform::DataFolderResult result = platform::PrepareDataFolder(got.data_dir);
  EXPECT_EQ(result.status, DataFolderStatus::kNoHome);
  EXPECT_NE(platform::DataFolderMessage(got.data_dir, result), "");
}

TEST_F(DataFolderTest, AnotherUsersCefTempInAReadOnlyFolderIsPassedBy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  // The same folder is looked up twice, and only the writable flag differs between the two calls.
  fs::create_directories(root_ / "prog/cef_temp");
  ASSERT_EQ(chown(At("prog/cef_temp").c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(platform::LocateData(Env(false)).data_dir, At("home/.local/share/quellvarn/cef_temp/"));
  // In a writable folder it stays the one to use; preparing it then refuses it.
  EXPECT_EQ(platform::LocateData(Env(true)).data_dir, At("prog/cef_temp/"));
}

// SetUp makes only "home", so .local, share, quellvarn and cef_temp are all created by this one
// call. Checking .local as well shows that the parents get mode 0700 too, not just the last
// folder.
TEST_F(DataFolderTest, PreparingMakesOwnerOnlyFoldersWithTheirParents) {
  const fs::path dir = root_ / "home/.local/share/quellvarn/cef_temp";
  const platform::DataFolderResult result = platform::PrepareDataFolder(dir.string() + "/");
  ASSERT_EQ(result.status, DataFolderStatus::kReady);
  EXPECT_EQ(ModeOf(dir), 0700u);
  EXPECT_EQ(ModeOf(dir.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(root_ / "home/.local"), 0700u);
}

TEST_F(DataFolderTest, AnExistingWideOpenFolderOfOursIsClosedAndKept) {
  const fs::path dir = root_ / "prog/cef_temp";
  fs::create_directories(dir / "CefLocalStorage");
  Touch(dir / "CefLocalStorage/Cookies");
  // Set with chmod because the umask would take bits away from a mode given at creation.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  struct stat before {};
  stat(dir.c_str(), &before);
  ASSERT_EQ(platform::PrepareDataFolder(dir.string() + "/").status, DataFolderStatus::kReady);
  struct stat after {};
  stat(dir.c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0700u);
  // The same inode number means the folder was tightened in place; one deleted and made anew could
  // lose the player's stored data.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(fs::exists(dir / "CefLocalStorage/Cookies"));
}

TEST_F(DataFolderTest, AnotherUsersFolderIsRefusedAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const fs::path dir = root_ / "prog/cef_temp";
  fs::create_directories(dir);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
  const platform::DataFolderResult result = platform::PrepareDataFolder(dir.string() + "/");
  EXPECT_EQ(result.status, DataFolderStatus::kNotOurs);
  // Root could change the mode of this folder, so finding 0777 still there shows that the refusal
  // came before any attempt to tighten it.
  EXPECT_EQ(ModeOf(dir), 0777u);
  const std::string message = platform::DataFolderMessage(dir.string() + "/", result);
  EXPECT_NE(message.find(dir.string()), std::string::npos) << message;
}

// A link where the client's own folders belong is refused and nothing is done through it: a link to /tmp must not
// turn /tmp into a private folder of the client, nor get the client's data. The player's folders above may be links.
TEST_F(DataFolderTest, LinksInPlaceOfTheClientsOwnFoldersAreRefusedAndNotFollowed) {
  // The rows differ in which part of the path is the link. The first four put it at cef_temp or at
  // quellvarn and expect a refusal; the last puts it one level higher, at share, and expects the
  // folder to be made through it.
  struct Case {
    const char* name;
    bool writable;
    const char* link;  // made to point at "target"
    const char* want_data;
    DataFolderStatus want;
  };
  const Case cases[] = {
      {"cef_temp beside the program", true, "prog/cef_temp", "prog/cef_temp/", DataFolderStatus::kSymlink},
      {"cef_temp beside a read-only program", false, "prog/cef_temp", "prog/cef_temp/", DataFolderStatus::kSymlink},
      {"cef_temp in the XDG place", false, "home/.local/share/quellvarn/cef_temp",
       "home/.local/share/quellvarn/cef_temp/", DataFolderStatus::kSymlink},
      {"the client's XDG folder", false, "home/.local/share/quellvarn", "home/.local/share/quellvarn/cef_temp/",
       DataFolderStatus::kSymlink},
      {"the player's own share folder", false, "home/.local/share", "home/.local/share/quellvarn/cef_temp/",
       DataFolderStatus::kReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    SetUp();
    // World-writable and sticky, as /tmp is.
    const fs::path target = root_ / "target";
    fs::create_directories(target);
    ASSERT_EQ(chmod(target.c_str(), 01777), 0);
    // Only the parents are made, since the link itself can be created only where nothing exists
    // yet.
    fs::create_directories((root_ / c.link).parent_path());
    fs::create_directory_symlink(target, root_ / c.link);

    const platform::DataLocations got = platform::LocateData(Env(c.writable));
    // The location is reported by the link's own path, neither resolved to the target nor replaced
    // by another candidate. Refusing it is left to PrepareDataFolder.
    EXPECT_EQ(got.data_dir, At(c.want_data));
    // own_root goes from the lookup to the preparation unchanged, so both work with the same idea
    // of where the client's own folders begin.
    const platform::DataFolderResult result = platform::PrepareDataFolder(got.data_dir, got.own_root);
    EXPECT_EQ(result.status, c.want);
    // In the accepted case the data folder is created inside the target, so the checks that the
    // target is untouched would not hold.
    if (c.want == DataFolderStatus::kReady) continue;
    EXPECT_EQ(ModeOf(target), 01777u);
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_NE(platform::DataFolderMessage(got.data_dir, result).find(got.data_dir), std::string::npos);
  }
}

// "home/file" is a regular file. The first path names it as if it were the data folder, the second
// needs it as a parent, and neither can become a directory.
TEST_F(DataFolderTest, FoldersThatCannotBeMadeAreReportedWithTheReason) {
  Touch(root_ / "home/file");
  for (const std::string& dir : {At("home/file/"), At("home/file/quellvarn/cef_temp/")}) {
    SCOPED_TRACE(dir);
    const platform::DataFolderResult result = platform::PrepareDataFolder(dir);
    EXPECT_EQ(result.status, DataFolderStatus::kCannotCreate);
    EXPECT_NE(result.error, 0);
    EXPECT_NE(platform::DataFolderMessage(dir, result).find(dir), std::string::npos);
  }
}

}  // namespace

namespace {

TEST_F(DataFolderTest, AHomeThatDoesNotExistIsStoodInForByTheDataFolder) {
  const char* saved = g_getenv("HOME");
  // Copied because the pointer from g_getenv may become invalid once the environment changes;
  // after that, saved only tells whether HOME was set at all.
  const std::string old_home = saved ? saved : "";
  const std::string stand_in = At("prog/cef_temp/");
  g_setenv("HOME", At("home").c_str(), TRUE);
  EXPECT_FALSE(platform::EnsureHomeFolderExists(stand_in));
  EXPECT_STREQ(g_getenv("HOME"), At("home").c_str());
  g_setenv("HOME", "/nonexistent", TRUE);
  EXPECT_TRUE(platform::EnsureHomeFolderExists(stand_in));
  // HOME is set without the trailing slash that the folder was passed with.
  EXPECT_EQ(g_getenv("HOME"), At("prog/cef_temp"));
  // The environment belongs to the whole process, so later tests would see the changed HOME. The
  // checks above are EXPECTs, which let a failing run go on to this point.
  if (saved) g_setenv("HOME", old_home.c_str(), TRUE);
  else g_unsetenv("HOME");
}

}  // namespace
