// One client per data folder: a later start hands its startup id to the running one and ends.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using platform::SingleInstance;
using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-single-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Dir(const char* name) const { return (root_ / name).string() + "/"; }

  // Runs the default main context until the running client has heard from a later start.
  static std::optional<std::string> WaitForActivation(std::optional<std::string>& got) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!got && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return got;
  }

  fs::path root_;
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

}  // namespace
