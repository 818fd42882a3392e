// One client per data folder: a later start hands its startup id to the running one and ends.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/ui_loop.h"

namespace fs = std::filesystem;
using platform::SingleInstance;
using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Also after a case removed the folder: made again as private as at first.
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::owner_all);
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }

  std::string Dir(const char* name) const { return (root_ / name).string() + "/"; }

  // Runs the default main context until the running client has heard from a later start.
  static std::optional<std::string> WaitForActivation(std::optional<std::string>& got) {
    (void)qvtest::PumpUntil([&] { return got.has_value(); }, 10s);
    return got;
  }

  qvtest::TempDir temp_{"qv-single"};
  const fs::path root_ = temp_.path();
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsStartupIdToTheRunningClient) {
  SingleInstance first;
  ASSERT_EQ(first.Claim(Dir("a"), ""), SingleInstance::Outcome::kFirst);
  std::optional<std::string> got;
  first.Listen([&got](const std::string& id) { got = id; });

  {
    SingleInstance second;
    EXPECT_EQ(second.Claim(Dir("a"), "launcher-42_TIME1234\nstray", 2s), SingleInstance::Outcome::kHandedOver);
  }
  EXPECT_EQ(WaitForActivation(got), std::optional<std::string>("launcher-42_TIME1234"));

  // Another data folder is another client's.
  SingleInstance elsewhere;
  EXPECT_EQ(elsewhere.Claim(Dir("b"), ""), SingleInstance::Outcome::kFirst);
}

TEST_F(SingleInstanceTest, TheLockEndsWithTheClientThatHeldIt) {
  {
    SingleInstance first;
    ASSERT_EQ(first.Claim(Dir("a"), ""), SingleInstance::Outcome::kFirst);
  }
  SingleInstance next;
  EXPECT_EQ(next.Claim(Dir("a"), ""), SingleInstance::Outcome::kFirst);
}

TEST_F(SingleInstanceTest, AClientThatDoesNotAnswerStillKeepsItsData) {
  // Holding the lock but not (yet) listening, as during the running client's start-up.
  SingleInstance first;
  ASSERT_EQ(first.Claim(Dir("a"), ""), SingleInstance::Outcome::kFirst);
  SingleInstance second;
  EXPECT_EQ(second.Claim(Dir("a"), "", 300ms), SingleInstance::Outcome::kHandedOver);
}

TEST_F(SingleInstanceTest, AFolderWithoutRoomForTheLockRunsUnguarded) {
  SingleInstance instance;
  EXPECT_EQ(instance.Claim((root_ / "missing").string() + "/", ""), SingleInstance::Outcome::kUnavailable);
}

// Whatever is in the lock file's place other than a file of ours would leave two clients on one data folder.
TEST_F(SingleInstanceTest, SomethingElseInTheLocksPlaceIsRefusedNotBypassed) {
  const struct {
    const char* name;
    void (*make)(const fs::path& lock, const fs::path& elsewhere);
  } cases[] = {
      {"link to a file",
       [](const fs::path& lock, const fs::path& elsewhere) {
         std::ofstream(elsewhere) << "x";
         fs::create_symlink(elsewhere, lock);
       }},
      {"dangling link", [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); }},
      {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
      // Opening a FIFO for reading waits for a writer unless told not to.
      {"FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    SetUp();
    const fs::path elsewhere = root_ / "b" / "elsewhere";
    c.make(root_ / "a" / "lock", elsewhere);
    {
      SingleInstance instance;
      EXPECT_EQ(instance.Claim(Dir("a"), "", 300ms), SingleInstance::Outcome::kRefused);
    }
    // Nothing was made through a link either.
    EXPECT_FALSE(fs::exists(elsewhere) && fs::file_size(elsewhere) != 1);
    EXPECT_NE(SingleInstance::LockRefusedMessage(Dir("a")).find(Dir("a") + "lock"), std::string::npos);
  }
}

TEST_F(SingleInstanceTest, AnotherUsersLockFileIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  std::ofstream(root_ / "a" / "lock") << "";
  ASSERT_EQ(chown((root_ / "a" / "lock").c_str(), 65534, 65534), 0);
  SingleInstance instance;
  EXPECT_EQ(instance.Claim(Dir("a"), "", 300ms), SingleInstance::Outcome::kRefused);
}

// Another local user who listens on the socket name first (it is no secret) never gets a startup id.
TEST_F(SingleInstanceTest, AStrangerListeningOnTheNameIsToldNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string name = SingleInstance::AddressFor(Dir("a"));
  int ready[2];
  int heard[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(heard), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t stranger = fork();
  ASSERT_GE(stranger, 0);
  if (stranger == 0) {
    // The stranger: listens as "nobody" and passes on everything it is sent. System calls only after fork.
    close(done[1]);
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) _exit(3);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    // Until told that the start is over, every connection waiting (they come first) is read to its end.
    while (true) {
      pollfd watched[2] = {{fd, POLLIN, 0}, {done[0], POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) _exit(5);
      if (watched[0].revents & POLLIN) {
        const int peer = accept(fd, nullptr, nullptr);
        char buf[256];
        ssize_t n;
        while (peer >= 0 && (n = read(peer, buf, sizeof buf)) > 0) {
          if (write(heard[1], buf, static_cast<size_t>(n)) != n) _exit(6);
        }
        if (peer >= 0) close(peer);
        continue;
      }
      if (watched[1].revents) _exit(0);
    }
  }
  close(ready[1]);
  close(heard[1]);
  close(done[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  SingleInstance first;
  ASSERT_EQ(first.Claim(Dir("a"), ""), SingleInstance::Outcome::kFirst);
  first.Listen([](const std::string&) {});  // the name is taken: it cannot listen
  {
    SingleInstance second;
    EXPECT_EQ(second.Claim(Dir("a"), "launcher-42_TIME1234", 2s), SingleInstance::Outcome::kHandedOver);
  }
  close(done[1]);
  int status = 0;
  ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string told;
  char buf[256];
  ssize_t n;
  while ((n = read(heard[0], buf, sizeof buf)) > 0) told.append(buf, static_cast<size_t>(n));
  close(ready[0]);
  close(heard[0]);
  EXPECT_EQ(told, "");
}

}  // namespace
