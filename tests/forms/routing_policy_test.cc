// The login window's routing table: every rule, their order, exact case, markers anywhere, and frames/redirects;
// which documents may open games and pop-ups; when a game address opens one more game window.
#include "forms/rules/routing_policy.h"

#include <gtest/gtest.h>

namespace {

using forms::NavigationDecision;
using forms::RoutingRule;

// The login page, which sends the player on to the game in every row of the table.
constexpr char kLoginPage[] = "https://www.plat.test/game/s/wdAccess/?name=tavq&uid=1";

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

TEST(RoutingPolicy, DecidesEveryRowInOrder) {
  const auto hosts = TestHosts();
  for (const auto& c : kCases) {
    const auto result = forms::RouteLoginNavigation({c.address, kLoginPage}, hosts);
    EXPECT_EQ(result.decision, c.decision) << c.address;
    EXPECT_EQ(result.rule, c.rule) << c.address;
  }
}

// A platform whose hosts share one domain: the game on the domain itself, the platform and the payment pages on
// subdomains of it. Host markers match whole hosts only, so the platform's pages (and frames of other subdomains) are
// not taken for the game host, while a host marker still counts anywhere in the address.
TEST(RoutingPolicy, HostMarkersMatchWholeHostsOnly) {
  forms::HostSettings hosts;
  hosts.platform = "www.dom.test";
  hosts.payment = "pay.dom.test";
  hosts.game = "dom.test";
  const RouteCase cases[] = {
      {"https://www.dom.test/game/s/wdAccess/?name=tavq", kProceed, RoutingRule::kNoMarker},
      {"https://www.dom.test/", kProceed, RoutingRule::kNoMarker},
      {"https://s3.dom.test/frame.html", kProceed, RoutingRule::kNoMarker},
      {"https://www.dom.test/wd/", kProceed, RoutingRule::kNoMarker},
      {"https://xpay.dom.test/order", kProceed, RoutingRule::kNoMarker},
      {"https://evil-dom.test/", kProceed, RoutingRule::kNoMarker},
      {"https://dom.test.evil.test/", kProceed, RoutingRule::kNoMarker},
      {"https://x.test/?back=www.dom.test/wd/", kProceed, RoutingRule::kNoMarker},
      {"https://dom.test/wd/news", kProceed, RoutingRule::kGameHostMarker},
      {"https://x.test/?back=dom.test/wd/", kProceed, RoutingRule::kGameHostMarker},
      {"https://dom.test/other", kCancel, RoutingRule::kGameHostMarker},
      {"https://dom.test", kCancel, RoutingRule::kGameHostMarker},
      {"https://DOM.test/", kProceed, RoutingRule::kNoMarker},  // exact case, as every marker
      {"https://dom.test:8443/other", kCancel, RoutingRule::kGameHostMarker},
      {"https://user@dom.test/", kCancel, RoutingRule::kGameHostMarker},
      {"https://x.test/?r=https://dom.test", kCancel, RoutingRule::kGameHostMarker},
      {"https://dom.test/kefu/", kCancel, RoutingRule::kGameHostMarker},
      {"https://www.dom.test/kefu/", kCancel, RoutingRule::kSupportMarker},
      {"https://pay.dom.test/order", kCancel, RoutingRule::kPaymentMarker},
      {"https://x.test/?return=pay.dom.test", kCancel, RoutingRule::kPaymentMarker},
  };
  for (const auto& c : cases) {
    const auto result = forms::RouteLoginNavigation({c.address}, hosts);
    EXPECT_EQ(result.decision, c.decision) << c.address;
    EXPECT_EQ(result.rule, c.rule) << c.address;
  }
}

TEST(RoutingPolicy, HostsWithPortsAndEmptySettings) {
  forms::HostSettings hosts;
  hosts.platform = "127.0.0.1:8443";
  hosts.payment = "127.0.0.2:8443";
  hosts.game = "127.0.0.3:8443";
  const char* login = "https://127.0.0.1:8443/game/s/wdAccess/";
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.3:8443/?m=game", login}, hosts).decision, kOpenGame);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.1:8443/kefu/"}, hosts).rule, RoutingRule::kSupportMarker);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.2:8443/pay"}, hosts).decision, kCancel);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.3:8443/wd/"}, hosts).decision, kProceed);
  // A host:port setting stands whole too: not inside a longer address or port.
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.3:84430/x"}, hosts).rule, RoutingRule::kNoMarker);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://1127.0.0.3:8443/x"}, hosts).rule, RoutingRule::kNoMarker);
  EXPECT_EQ(forms::RouteLoginNavigation({"https://127.0.0.1:8443/game/s/wdAccess/"}, hosts).decision, kProceed);

  // An empty host must not turn into a marker that every address contains.
  hosts.payment = "";
  hosts.game = "";
  hosts.platform = "";
  EXPECT_EQ(forms::RouteLoginNavigation({"https://x.test/kefu/AboutUs"}, hosts).decision, kProceed);
  // Nor can any document be trusted to open a game.
  EXPECT_EQ(forms::RouteLoginNavigation({"https://x.test/?m=game", "https://x.test/a"}, hosts).decision, kCancel);
  EXPECT_FALSE(forms::IsConfiguredHostAddress("https://x.test/", hosts));
}

// Who may send the login view to a game: the documents of the configured hosts and their subdomains. A frame of
// another site may not, however it dresses its address, and neither may another site's page that took the login
// view's place.
TEST(RoutingPolicy, OnlyDocumentsOfTheConfiguredHostsOpenGames) {
  const auto hosts = TestHosts();
  const struct {
    const char* initiator;
    bool opens;
  } cases[] = {
      {kLoginPage, true},
      {"https://pay.plat.test/frame", true},
      {"https://s1.play.quell.test/frame", true},  // a subdomain of a configured host
      {"HTTPS://WWW.PLAT.TEST/x", true},
      {"http://www.plat.test/x", true},  // no port configured: the scheme's own
      {"https://ads.test/frame", false},
      {"", false},  // the frame withheld its referrer
      {"about:blank", false},
      {"data:text/html,x", false},
      {"https://evilplay.quell.test/", false},
      {"https://play.quell.test.evil.test/", false},
      {"https://play.quell.test@evil.test/", false},
      {"https://evil.test/?u=https://www.plat.test/", false},
      {"https://evil.test\\@www.plat.test/", false},
      {"https://www.plat.test:8443/", false},
      {"https://www.plat.test:x/", false},
      {"https://[::1]/", false},
  };
  for (const auto& c : cases) {
    const auto result = forms::RouteLoginNavigation({"https://play.quell.test/s?m=game", c.initiator}, hosts);
    EXPECT_EQ(result.decision, c.opens ? kOpenGame : kCancel) << c.initiator;
    EXPECT_EQ(result.rule, RoutingRule::kGameMarker);
  }

  forms::HostSettings ported = hosts;
  ported.platform = "127.0.0.1:8443";
  EXPECT_TRUE(forms::IsTrustedInitiator("https://127.0.0.1:8443/login", ported));
  EXPECT_FALSE(forms::IsTrustedInitiator("https://127.0.0.1:9443/frame", ported));
  EXPECT_FALSE(forms::IsTrustedInitiator("https://127.0.0.1/frame", ported));
}

// A pop-up loads in place only for a trusted document and reaches the desktop only with the player's gesture.
TEST(LoginPopup, InPlaceForTrustedDocumentsAndToTheDesktopOnlyWithAGesture) {
  const auto hosts = TestHosts();
  const char* foreign = "https://ads.test/frame";
  const struct {
    const char* address;
    const char* initiator;
    bool gesture;
    bool system_browser;
    bool in_place;
  } cases[] = {
      {"https://pay.plat.test/order", kLoginPage, true, true, true},
      {"https://pay.plat.test/order", kLoginPage, false, false, true},
      {"https://lookalike.test/login", foreign, true, true, false},
      {"https://lookalike.test/login", foreign, false, false, false},
      {"https://lookalike.test/login", "", false, false, false},
      {"file:///etc/passwd", kLoginPage, true, false, false},
  };
  for (const auto& c : cases) {
    const auto popup = forms::DecideLoginPopup({c.address, c.initiator, c.gesture}, hosts);
    EXPECT_EQ(popup.open_in_system_browser, c.system_browser) << c.address << " from " << c.initiator;
    EXPECT_EQ(popup.load_in_place, c.in_place) << c.address << " from " << c.initiator;
  }
}

TEST(GameOpening, BoundsTheWindowsAndKeepsAJustClosedGameClosed) {
  using forms::GameOpening;
  using std::chrono::seconds;
  const std::optional<std::chrono::steady_clock::duration> never;
  const struct {
    std::size_t open;
    bool gesture;
    std::optional<std::chrono::steady_clock::duration> since_closed;
    GameOpening expected;
  } cases[] = {
      {0, false, never, GameOpening::kOpen},
      {forms::kMaxGameWindows - 1, false, never, GameOpening::kOpen},
      {forms::kMaxGameWindows, false, never, GameOpening::kRefuseTooMany},
      {forms::kMaxGameWindows, true, never, GameOpening::kRefuseTooMany},
      {0, false, seconds(1), GameOpening::kRefuseJustClosed},
      {0, true, seconds(1), GameOpening::kOpen},
      {0, false, forms::kReopenGrace, GameOpening::kOpen},
      {0, false, seconds(60), GameOpening::kOpen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms::DecideGameOpening(c.open, c.gesture, c.since_closed), c.expected)
        << c.open << " open, gesture " << c.gesture;
  }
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
    const auto popup = forms::DecideLoginPopup({c.address, kLoginPage, true}, TestHosts());
    EXPECT_EQ(popup.open_in_system_browser, c.web) << c.address;
    EXPECT_EQ(popup.load_in_place, c.web) << c.address;
    // The game window loads web pop-ups in place and never hands anything to the desktop.
    const auto game = forms::DecideGamePopup(c.address);
    EXPECT_FALSE(game.open_in_system_browser) << c.address;
    EXPECT_EQ(game.load_in_place, c.web) << c.address;
  }
}

}  // namespace
