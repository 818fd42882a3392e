// The demo platform, started as a real process: its HTTPS sites, its pages and links against the client's routing
// rules, and its request log.
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "forms/rules/config.h"
#include "forms/rules/routing_policy.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns an attribute value from the page into the address that a browser would request:
// "?m=a&amp;c=b" becomes "?m=a&c=b". Just the two entities listed are replaced.
std::string UnescapeHtml(std::string text) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"&amp;", "&"}, {"&quot;", "\""}}) {
    for (size_t pos; (pos = text.find(from)) != std::string::npos;) text.replace(pos, from.size(), to);
  }
  return text;
}

// An HTTP failure such as 404 is a status with a body. When no answer arrives at all, for example
// after a failed TLS handshake, error holds the text instead.
struct Response {
  int status = 0;
  std::string body;
  std::string location;
  std::string error;
};

// One server process, certificate database and session serve all tests of the suite. Its request
// log therefore also collects the requests of tests that ran earlier.
class DemoPlatform : public ::testing::Test {
 protected:
  // The order matters: the process must have started and written its port file before the port can
  // be read and its certificate loaded. A failed ASSERT leaves this function early, the tests are
  // skipped, and TearDownTestSuite still runs, so that one has to cope with a half-finished
  // set-up.
  static void SetUpTestSuite() {
    temp_ = std::make_unique<qvtest::TempDir>("qv-demo");
    dir_ = temp_->path();
    const char* build = std::getenv("QV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string program = std::string(build) + "/demo-platform";
    // These strings are named variables because argv below keeps pointers into them until the
    // process has been spawned.
    const std::string cert_dir = (dir_ / "certs").string(), port_file = (dir_ / "port").string(),
                      log = (dir_ / "requests.log").string(), config = (dir_ / "config.ini").string();
    // Port 0 lets a free port be chosen, so parallel runs do not collide; the port in use comes
    // back through the port file.
    const char* argv[] = {program.c_str(), "--port", "0", "--cert-dir", cert_dir.c_str(), "--port-file",
                          port_file.c_str(), "--request-log", log.c_str(), "--config-out", config.c_str(), nullptr};
    GError* error = nullptr;
    // The child must not be reaped automatically, because the tear-down waits for it by its
    // process id.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &pid_, &error))
        << (error ? error->message : "");
    // Waits up to 200 * 50 ms = 10 s; the port file's appearance is the sign that the server is
    // up.
    for (int i = 0; i < 200 && !fs::exists(port_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(port_file)) << "the demo platform did not start";
    port_ = std::stoi(ReadFile(port_file));

    GError* db_error = nullptr;
    database_ = g_tls_file_database_new((dir_ / "certs" / "cert.pem").c_str(), &db_error);
    ASSERT_NE(database_, nullptr) << (db_error ? db_error->message : "");
    // The session accepts certificates by way of the generated one, in place of the system's trust
    // store. The timeout is in seconds.
    session_ = soup_session_new_with_options("tls-database", database_, "timeout", 20, nullptr);
  }

  static void TearDownTestSuite() {
    if (session_) g_object_unref(session_);
    if (database_) g_object_unref(database_);
    // The id stays 0 when the process never started, and kill with 0 would signal the test's own
    // process group.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      // Waits for the process to end before its folder is removed below, so it cannot write there
      // during the removal.
      waitpid(pid_, &status, 0);
      g_spawn_close_pid(pid_);
    }
    temp_.reset();
  }

  // Blocks until the whole answer is read. Without a session argument the shared one that trusts
  // the demo certificate is used.
  static Response Fetch(const std::string& url, bool follow = true, SoupSession* session = nullptr) {
    Response response;
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    // libsoup returns null for an address that it cannot parse.
    if (!msg) {
      response.error = "bad address " + url;
      return response;
    }
    // With redirects off, the 302 itself and its Location header reach the caller instead of the
    // page behind them.
    if (!follow) soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read(session ? session : session_, msg, nullptr, &error);
    if (error) {
      response.error = error->message;
      g_error_free(error);
    }
    response.status = static_cast<int>(soup_message_get_status(msg));
    if (const char* location = soup_message_headers_get_one(soup_message_get_response_headers(msg), "Location"))
      response.location = location;
    if (body) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
      // An empty body may have a null data pointer, which must not be passed to assign.
      response.body.assign(data ? data : "", size);
      g_bytes_unref(body);
    }
    g_object_unref(msg);
    return response;
  }

  // The sites share one port and differ by loopback address: 1 is the platform, 2 the payment host
  // and 3 the game host.
  static std::string Site(int n) { return "https://127.0.0." + std::to_string(n) + ":" + std::to_string(port_); }

  static std::string LoginPage() {
    // The uid decodes to "u<b>1", so the page has to escape it, and the token is a text that can
    // be searched for in the request log.
    return Fetch(Site(1) + "/game/s/wdAccess/?name=tavq&uid=u%3Cb%3E1&suid=s-2&token=tok3n-secret").body;
  }

  static inline std::unique_ptr<qvtest::TempDir> temp_;
  static inline fs::path dir_;
  static inline GPid pid_ = 0;
  static inline int port_ = 0;
  static inline GTlsDatabase* database_ = nullptr;
  static inline SoupSession* session_ = nullptr;
};

TEST_F(DemoPlatform, LoginPageShowsTheIdentityItReceivedOverHttps) {
  const std::string page = LoginPage();
  EXPECT_NE(page.find("<dd id=\"uid\">u&lt;b&gt;1</dd>"), std::string::npos) << page;
  EXPECT_NE(page.find("<dd id=\"suid\">s-2</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dd id=\"token\">tok3n-secret</dd>"), std::string::npos);
  EXPECT_NE(page.find("ClientBridge.call('ShowMessageBox'"), std::string::npos);

  // The certificate is checked: without trusting the generated one the same request fails.
  SoupSession* plain = soup_session_new();
  const Response untrusted = Fetch(Site(1) + "/game/s/wdAccess/", true, plain);
  g_object_unref(plain);
  EXPECT_FALSE(untrusted.error.empty());
}

TEST_F(DemoPlatform, ItsLinksExerciseEveryRoutingRuleWithTheConfigItWrites) {
  const forms::HostSettings hosts = forms::ReadHostSettings((dir_ / "config.ini").string());
  // These have to hold before any routing is checked, since the rules compare addresses with these
  // hosts, port included.
  ASSERT_EQ(hosts.platform, "127.0.0.1:" + std::to_string(port_));
  ASSERT_EQ(hosts.payment, "127.0.0.2:" + std::to_string(port_));
  ASSERT_EQ(hosts.game, "127.0.0.3:" + std::to_string(port_));
  ASSERT_EQ(hosts.certificate, (dir_ / "certs" / "cert.pem").string());

  const std::string page = LoginPage();
  // Every link is the login page's own: the engine reports the login address as the referrer.
  const std::string login = Site(1) + "/game/s/wdAccess/?name=tavq";
  // Translates the words used in the page's attributes. A word that is missing here makes at()
  // throw, so a new route word in the page needs an entry.
  const std::map<std::string, forms::NavigationDecision> expected_decision = {
      {"proceed", forms::NavigationDecision::kProceed},
      {"cancel", forms::NavigationDecision::kCancel},
      {"open-game", forms::NavigationDecision::kOpenGame}};
  std::set<forms::RoutingRule> rules;
  int links = 0;
  // Every element that names its expected route: <... data-route="X" ... href="Y"> or data-href="Y".
  const std::regex tagged(R"re(<[^>]*data-route="([a-z-]+)"[^>]*(?:data-href|href)="([^"]+)"[^>]*>)re");
  // Group 1 is the expected route and group 2 the address, still escaped as HTML.
  for (std::sregex_iterator it(page.begin(), page.end(), tagged), end; it != end; ++it, ++links) {
    const std::string address = UnescapeHtml((*it)[2]);
    const auto result = forms::RouteLoginNavigation({address, login}, hosts);
    EXPECT_EQ(result.decision, expected_decision.at((*it)[1])) << address;
    rules.insert(result.rule);
    // Whatever the client would keep out still exists on the server, so a routing fault would show in the log.
    const Response response = Fetch(address, false);
    EXPECT_TRUE(response.status == 200 || response.status == 302) << address << " " << response.status;
  }
  // If the pattern stopped matching the page, the loop would check nothing and still pass; this
  // lower bound prevents that.
  EXPECT_GE(links, 10);

  // Redirects: the first hop proceeds, the target is routed like a first request.
  const std::regex redirected(R"re(data-redirect-route="([a-z-]+)" href="([^"]+)")re");
  for (std::sregex_iterator it(page.begin(), page.end(), redirected), end; it != end; ++it) {
    const Response hop = Fetch(UnescapeHtml((*it)[2]), false);
    ASSERT_EQ(hop.status, 302);
    // A Location without a scheme, such as "/path", is completed with the platform site before it
    // is routed.
    const std::string target = hop.location.rfind("https://", 0) == 0 ? hop.location : Site(1) + hop.location;
    const auto result = forms::RouteLoginNavigation({target, login}, hosts);
    EXPECT_EQ(result.decision, expected_decision.at((*it)[1])) << target;
    rules.insert(result.rule);
  }
  // The rules were collected from direct links and redirect targets together, so a rule may be
  // reached by either. A missing one means that the demo page no longer covers it.
  for (auto rule : {forms::RoutingRule::kGameMarker, forms::RoutingRule::kNewServerMarker,
                    forms::RoutingRule::kSupportMarker, forms::RoutingRule::kPaymentMarker,
                    forms::RoutingRule::kAboutMarker, forms::RoutingRule::kPasswordMarker,
                    forms::RoutingRule::kGameHostMarker, forms::RoutingRule::kNoMarker}) {
    EXPECT_EQ(rules.count(rule), 1u) << "no link reaches rule " << static_cast<int>(rule);
  }

  // Pop-ups, clicked by the player: web ones leave for the system browser, the local file is dropped.
  const std::regex popup(R"re(data-popup="(web|dropped)"[^>]*?(?:data-open|href)="([^"#][^"]*)")re");
  // Addresses beginning with # do not match, so a placeholder href is passed over and the address
  // in data-open is taken.
  int popups = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), popup), end; it != end; ++it, ++popups) {
    const auto decision = forms::DecideLoginPopup({UnescapeHtml((*it)[2]), login, true}, hosts);
    EXPECT_EQ(decision.open_in_system_browser, (*it)[1] == "web") << (*it)[2];
  }
  // An exact count, so a pop-up that the pattern misses is noticed as well as one that was added.
  EXPECT_EQ(popups, 4);
}

TEST_F(DemoPlatform, ServesTheGameOnTheGameHost) {
  const Response game = Fetch(Site(3) + "/play/?m=game&server=1|Quellvarn|Server%201");
  EXPECT_EQ(game.status, 200);
  EXPECT_NE(game.body.find("<canvas"), std::string::npos);
  const Response script = Fetch(Site(3) + "/play/game.js");
  EXPECT_NE(script.body.find("ClientBridge.call('ShowMessageBox'"), std::string::npos);
  EXPECT_NE(script.body.find("AudioContext"), std::string::npos);
  EXPECT_EQ(Fetch(Site(2) + "/pay/").status, 200);
  // An unknown path must give 404, otherwise the status checks on the links would prove nothing.
  EXPECT_EQ(Fetch(Site(1) + "/no/such/page").status, 404);
}

TEST_F(DemoPlatform, RequestLogHoldsPathsOnly) {
  // Sends the token in the query, so the checks below have something that could leak into the log.
  LoginPage();
  Fetch(Site(1) + "/index.php?m=mymember&c=forgetPassword");
  const std::string log = ReadFile(dir_ / "requests.log");
  // The line break directly after the path shows that the entry ends there, without the query.
  EXPECT_NE(log.find("/game/s/wdAccess/\n"), std::string::npos) << log;
  EXPECT_NE(log.find("/index.php\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("tok3n"), std::string::npos) << log;
  // The log covers the whole suite, so this holds for the queries of earlier tests too.
  EXPECT_EQ(log.find('?'), std::string::npos) << log;
}

}  // namespace
