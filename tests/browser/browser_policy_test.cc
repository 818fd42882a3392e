// The browser control's pure rules.
#include <gtest/gtest.h>

#include "browser/cef_control_base.h"
#include "browser/quota_policy.h"

namespace {

TEST(StorageQuota, GrantedUpTo20MiBDeniedAbove) {
  struct Case {
    std::int64_t requested;
    bool granted;
  };
  for (const Case& c : {Case{0, true}, Case{20971520, true}, Case{20971521, false}, Case{-1, false},
                        Case{std::int64_t{1} << 40, false}}) {
    EXPECT_EQ(comp::IsStorageQuotaGranted(c.requested), c.granted) << c.requested;
  }
}

TEST(StorageQuota, EngineRatioGivesTheSameByteLimit) {
  const std::uint64_t volume = std::uint64_t{100} * 1024 * 1024 * 1024;
  EXPECT_NEAR(comp::OriginStorageRatioForVolume(volume) * static_cast<double>(volume), 20971520.0, 1.0);
  EXPECT_EQ(comp::OriginStorageRatioForVolume(0), -1.0);                // unknown: the engine's default
  EXPECT_EQ(comp::OriginStorageRatioForVolume(1024), 1.0);               // smaller than the limit: all of it
  EXPECT_EQ(comp::OriginStorageRatioForPath("/nonexistent/qv"), -1.0);
}

TEST(MainUrlChange, OnlyTheAddressBeforeTheFirstHashCounts) {
  struct Case {
    const char* old_url;
    const char* new_url;
    bool differs;
  };
  for (const Case& c : {
           Case{"https://h/page#1", "https://h/page#2", false},
           Case{"https://h/page", "https://h/page#top", false},
           Case{"https://h/a#x", "https://h/b#x", true},
           Case{"", "https://h/page", true},
           Case{"https://h/Page", "https://h/page", true},  // exact, case-sensitive
           Case{"https://h/p?q=1#a#b", "https://h/p?q=1#c", false},
       }) {
    EXPECT_EQ(comp::MainUrlDiffers(c.old_url, c.new_url), c.differs) << c.old_url << " -> " << c.new_url;
  }
}

}  // namespace
