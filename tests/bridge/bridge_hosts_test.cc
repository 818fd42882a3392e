// Which documents are offered ClientBridge: http and https on an allowed host, the port as the setting says.
#include "bridge/bridge_hosts.h"

#include <gtest/gtest.h>

namespace {

TEST(BridgeHosts, OnlyWebDocumentsOfAllowedHostsAndPorts) {
  const std::vector<std::string> allowed = {"www.plat.test", "Pay.Plat.Test:8443", "127.0.0.3:9000", "[::1]:9000"};
  const struct {
    const char* address;
    bool offered;
  } cases[] = {
      {"https://www.plat.test/login?m=x", true},
      {"http://www.plat.test/", true},
      {"HTTPS://WWW.PLAT.TEST/", true},
      {"https://www.plat.test:443/", true},  // a host without port: the scheme's default port
      {"https://www.plat.test:8443/", false},
      {"http://www.plat.test:443/", false},
      {"https://pay.plat.test:8443/pay", true},
      {"https://pay.plat.test/", false},
      {"https://127.0.0.3:9000/play/", true},
      {"https://127.0.0.4:9000/play/", false},
      {"https://[::1]:9000/", true},
      {"https://evil.test/?h=www.plat.test", false},
      {"https://www.plat.test.evil.test/", false},
      {"https://evil.test#@www.plat.test", false},
      {"https://user@www.plat.test/", true},
      {"file:///www.plat.test/", false},
      {"data:text/html,www.plat.test", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"blob:https://www.plat.test/0b3c", false},
      {"ws://www.plat.test/", false},
      {"", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(comp::IsBridgeAddress(c.address, allowed), c.offered) << c.address;
  EXPECT_FALSE(comp::IsBridgeAddress("https://www.plat.test/", {}));
  EXPECT_FALSE(comp::IsBridgeAddress("https://www.plat.test/", {"", ":", "www.plat.test:", "www.plat.test:x"}));
}

TEST(BridgeHosts, SubdomainsOfConfiguredNamesOnTheSamePort) {
  const std::vector<std::string> configured = {"plat.test", "game.test:8443", "127.0.0.3"};
  const struct {
    const char* address;
    bool offered;
  } cases[] = {
      {"https://s3.plat.test/frame", true}, {"https://a.b.PLAT.test/", true},
      {"https://plat.test/", true},         {"https://s2.game.test:8443/play", true},
      {"https://s2.game.test/play", false},  // the port goes with the name
      {"https://evilplat.test/", false},    {"https://plat.test.evil.test/", false},
      {"https://x.127.0.0.3/", false},  // nothing is below an address literal
      {"https://.plat.test/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(comp::IsBridgeAddress(c.address, configured, true), c.offered) << c.address;
  EXPECT_FALSE(comp::IsBridgeAddress("https://s3.plat.test/", configured)) << "exact unless asked";
}

TEST(BridgeHosts, AGameWindowsHostsCountInThatGamesPagesOnly) {
  comp::BridgeHostList hosts;
  hosts.configured = {"www.plat.test", "game.test"};
  hosts.games = {{"game.test", "s2.server.test"}, {"other.test"}};
  const struct {
    const char* frame;
    const char* top;
    bool offered;
  } cases[] = {
      {"https://s2.server.test/play", "https://s2.server.test/play", true},  // the game, after its redirect
      {"https://s2.server.test/chat", "https://game.test/", true},
      {"https://s2.server.test/chat", "https://www.plat.test/login", false},  // the login view
      {"https://other.test/", "https://www.plat.test/login", false},
      {"https://other.test/", "https://s2.server.test/play", false},  // another game's host
      {"https://other.test/", "https://other.test/", true},
      {"https://s9.game.test/", "https://www.plat.test/login", true},  // below a configured host: everywhere
      {"https://ads.test/", "https://s2.server.test/play", false},
      {"https://ads.test/", "https://ads.test/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(comp::OffersBridge(c.frame, c.top, hosts), c.offered) << c.frame << " in " << c.top;
  }
}

TEST(BridgeHosts, HostOfAnAddress) {
  EXPECT_EQ(comp::BridgeHostOf("https://S1.Game.Test/play?m=game|A"), "s1.game.test");
  EXPECT_EQ(comp::BridgeHostOf("https://127.0.0.3:9000/play/?m=game"), "127.0.0.3:9000");
  EXPECT_EQ(comp::BridgeHostOf("http://[::1]:80/"), "[::1]:80");
  EXPECT_EQ(comp::BridgeHostOf("data:text/html,m=game"), "");
  EXPECT_EQ(comp::BridgeHostOf("file:///etc/passwd"), "");
  // What GLib's parser lets through as a host but no browser would: there is no host to offer the bridge to.
  for (const char* address : {"https://a%20b/", "https://a\\b/", "https://x\nhttps:/y/", "https://[::1%25eth0]/"}) {
    EXPECT_EQ(comp::BridgeHostOf(address), "") << address;
    EXPECT_FALSE(comp::IsBridgeAddress(address, {"a b", "a\\b", "x\nhttps", "::1%eth0", "[::1%eth0]"})) << address;
  }
  // What it gives is allowed for that address and no other.
  for (const char* address : {"https://s1.game.test/x", "https://127.0.0.3:9000/", "http://[::1]:80/"}) {
    EXPECT_TRUE(comp::IsBridgeAddress(address, {comp::BridgeHostOf(address)})) << address;
  }
}

}  // namespace
