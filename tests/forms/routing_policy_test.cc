// The login window's routing table: every rule, their order, exact case, markers anywhere, and frames/redirects.
#include "forms/routing_policy.h"

#include <gtest/gtest.h>

namespace {

using forms::NavigationDecision;
using forms::RoutingRule;

forms::HostSettings TestHosts() {
  forms::HostSettings hosts;
  hosts.platform = "www.plat.test";
  hosts.payment = "pay.plat.test";
  hosts.game = "play.quell.test";
  return hosts;
}

struct RouteCase {
  const char* address;
  NavigationDecision decision;
  RoutingRule rule;
};

constexpr auto kProceed = NavigationDecision::kProceed;
constexpr auto kCancel = NavigationDecision::kCancel;
constexpr auto kOpenGame = NavigationDecision::kOpenGame;

const RouteCase kCases[] = {
    // One row of the table each.
    {"https://x.test/login?m=game&sid=3", kOpenGame, RoutingRule::kGameMarker},
    {"https://x.test/mg/s/new_server/list", kCancel, RoutingRule::kNewServerMarker},
    {"https://www.plat.test/kefu/index.html", kCancel, RoutingRule::kSupportMarker},
    {"https://pay.plat.test/order?id=1", kCancel, RoutingRule::kPaymentMarker},
    {"https://www.plat.test/AboutUs", kCancel, RoutingRule::kAboutMarker},
    {"https://www.plat.test/index.php?m=mymember&c=forgetPassword", kCancel, RoutingRule::kPasswordMarker},
    {"https://play.quell.test/wd/news", kProceed, RoutingRule::kGameHostMarker},
    {"https://play.quell.test/other", kCancel, RoutingRule::kGameHostMarker},
    {"https://www.plat.test/game/s/wdAccess/?name=tavq&uid=1", kProceed, RoutingRule::kNoMarker},
    // Order: the game marker beats every service marker; earlier service rules beat later ones.
    {"https://pay.plat.test/?m=game", kOpenGame, RoutingRule::kGameMarker},
    {"https://www.plat.test/kefu/?m=gamelist", kOpenGame, RoutingRule::kGameMarker},
    {"https://play.quell.test/wd/mg/s/new_server/", kCancel, RoutingRule::kNewServerMarker},
    {"https://www.plat.test/kefu/pay.plat.test", kCancel, RoutingRule::kSupportMarker},
    {"https://play.quell.test/wd/?back=pay.plat.test", kCancel, RoutingRule::kPaymentMarker},
    {"https://www.plat.test/AboutUs?ret=play.quell.test/wd/", kCancel, RoutingRule::kAboutMarker},
    // Exact case everywhere.
    {"https://x.test/?M=GAME", kProceed, RoutingRule::kNoMarker},
    {"https://x.test/?m=Game", kProceed, RoutingRule::kNoMarker},
    {"https://x.test/MG/S/NEW_SERVER/", kProceed, RoutingRule::kNoMarker},
    {"https://www.plat.test/KEFU/", kProceed, RoutingRule::kNoMarker},
    {"https://www.plat.test/aboutus", kProceed, RoutingRule::kNoMarker},
    {"https://www.plat.test/index.php?m=mymember&c=forgetpassword", kProceed, RoutingRule::kNoMarker},
    {"https://play.quell.test/WD/", kCancel, RoutingRule::kGameHostMarker},
    // Markers anywhere in the address: path, query, fragment, another host's parameters.
    {"https://x.test/path/m=game", kOpenGame, RoutingRule::kGameMarker},
    {"https://x.test/#m=game", kOpenGame, RoutingRule::kGameMarker},
    {"https://x.test/?return=https://pay.plat.test/", kCancel, RoutingRule::kPaymentMarker},
    {"https://x.test/?q=mg/s/new_server/", kCancel, RoutingRule::kNewServerMarker},
    {"https://x.test/?h=www.plat.test/kefu/", kCancel, RoutingRule::kSupportMarker},
    {"https://x.test/wd/?h=play.quell.test", kCancel, RoutingRule::kGameHostMarker},
    {"https://x.test/?h=play.quell.test/wd/", kProceed, RoutingRule::kGameHostMarker},
    {"https://www.plat.test/kefu", kProceed, RoutingRule::kNoMarker},
    {"about:blank", kProceed, RoutingRule::kNoMarker},
    // Only a web address opens a game window; another scheme carrying the marker is dropped.
    {"data:text/html,<p>m=game</p>", kCancel, RoutingRule::kGameMarker},
    {"about:blank?m=game", kCancel, RoutingRule::kGameMarker},
    {"quellvarn://start?m=game", kCancel, RoutingRule::kGameMarker},
    {"file:///tmp/m=game", kCancel, RoutingRule::kGameMarker},
    {"javascript:location='https://x.test/?m=game'", kCancel, RoutingRule::kGameMarker},
    {"HTTP://x.test/?m=game", kOpenGame, RoutingRule::kGameMarker},
    {"", kProceed, RoutingRule::kNoMarker},
};

TEST(RoutingPolicy, DecidesEveryRowInOrderForFramesAndRedirectsAlike) {
  const auto hosts = TestHosts();
  for (const auto& c : kCases) {
    for (const bool main_frame : {true, false}) {
      for (const bool redirect : {false, true}) {
        const auto result = forms::RouteLoginNavigation({c.address, main_frame, redirect}, hosts);
        EXPECT_EQ(result.decision, c.decision) << c.address << " main_frame=" << main_frame << " redirect=" << redirect;
        EXPECT_EQ(result.rule, c.rule) << c.address;
      }
    }
  }
}

TEST(RoutingPolicy, HostsWithPortsAndEmptySettings) {
  forms::HostSettings hosts;
  hosts.platform = "127.0.0.1:8443";
  hosts.payment = "127.0.0.2:8443";
  hosts.game = "127.0.0.3:8443";
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.1:8443/kefu/"}, hosts).rule, RoutingRule::kSupportMarker);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.2:8443/pay"}, hosts).decision, kCancel);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.3:8443/wd/"}, hosts).decision, kProceed);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.1:8443/game/s/wdAccess/"}, hosts).decision, kProceed);

  // An empty host must not turn into a marker that every address contains.
  hosts.payment = "";
  hosts.game = "";
  hosts.platform = "";
  EXPECT_EQ(forms::RouteLoginNavigation({"https://x.test/kefu/AboutUs"}, hosts).decision, kProceed);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://x.test/?m=game"}, hosts).decision, kOpenGame);
}

TEST(LoginPopup, OnlyWebAddressesLeaveTheClient) {
  const struct {
    const char* address;
    bool web;
  } cases[] = {
      {"http://x.test/", true},
      {"https://x.test/?m=game", true},
      {"HTTPS://X.TEST/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://x.test/", false},
      {"steam://run/1", false},
      {"httpx://x.test/", false},
      {"http:x.test", false},
      {" https://x.test/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto popup = forms::DecideLoginPopup(c.address);
    EXPECT_EQ(popup.open_in_system_browser, c.web) << c.address;
    EXPECT_EQ(popup.load_in_place, c.web) << c.address;
    // The game window loads web pop-ups in place and never hands anything to the desktop.
    const auto game = forms::DecideGamePopup(c.address);
    EXPECT_FALSE(game.open_in_system_browser) << c.address;
    EXPECT_EQ(game.load_in_place, c.web) << c.address;
  }
}

}  // namespace
