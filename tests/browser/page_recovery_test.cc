// What a failed or crashed page gets, without a display: the error kinds, the crash rule, the retry delays and the
// error page's text.
#include "browser/page_recovery.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "browser/error_page.h"

namespace comp {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(PageRecoveryTest, LoadErrorsAreSortedIntoWhatThePlayerIsTold) {
  // An empty kind means that the load ended without anything to report to the player.
  struct Case {
    GQuark domain;
    int code;
    std::optional<PageErrorKind> kind;
  };
  // Domain and code count together. An early end of a TLS connection, for example, belongs to the
  // TLS domain but is sorted as a reset, not as a certificate problem, and unknown codes of a
  // network domain fall back to kOther.
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, PageErrorKind::kUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, PageErrorKind::kUnreachable},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, PageErrorKind::kUnreachable},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, PageErrorKind::kNameNotResolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, PageErrorKind::kNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, PageErrorKind::kConnectionReset},  // "terminated unexpectedly"
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, PageErrorKind::kConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, PageErrorKind::kTimeout},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, PageErrorKind::kCertificate},
      {G_TLS_ERROR, G_TLS_ERROR_EOF, PageErrorKind::kConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_FAILED, PageErrorKind::kOther},
      {g_quark_from_static_string("WebKitNetworkError"), 399, PageErrorKind::kOther},
      {g_quark_from_static_string("soup-session-error-quark"), 1, PageErrorKind::kOther},
      // The network stack's own "cancelled" (not the engine's, below) breaks the load off like a reset.
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, PageErrorKind::kConnectionReset},
      // No failure of the page: replaced or stopped loads, the client's own blocks, downloads.
      {g_quark_from_static_string("WebKitNetworkError"), 302, std::nullopt},
      {g_quark_from_static_string("WebKitPolicyError"), 103, std::nullopt},
      {g_quark_from_static_string("WebKitPolicyError"), 102, std::nullopt},
      {g_quark_from_static_string("WebKitDownloadError"), 400, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the domain and code in a failure message, since the loop would otherwise not tell
    // which case broke.
    SCOPED_TRACE(std::string(g_quark_to_string(c.domain)) + " " + std::to_string(c.code));
    // The domain is passed as text, so the engine's domains can be tested here by name without
    // loading the engine.
    EXPECT_EQ(ClassifyLoadError(g_quark_to_string(c.domain), c.code), c.kind);
  }
}

TEST(PageRecoveryTest, AProcessEndReloadsOnceThenShowsTheErrorWithin30Seconds) {
  PageRecovery r;
  // The time is passed in by the caller, so the test steps through more than a minute without
  // waiting.
  const auto t0 = PageRecovery::Clock::time_point{} + seconds(1000);
  EXPECT_EQ(r.OnProcessEnded(t0), PageRecovery::CrashAction::kReload);
  EXPECT_EQ(r.OnProcessEnded(t0 + seconds(29)), PageRecovery::CrashAction::kShowError);
  // Counted from the last end: a page that keeps dying every 20 s never reloads by itself again.
  EXPECT_EQ(r.OnProcessEnded(t0 + seconds(49)), PageRecovery::CrashAction::kShowError);
  // The last end was at 49 s, so 31 s have passed and a reload is allowed again. Measured from the
  // reload at 0 s instead, the end at 49 s would already have been granted one.
  EXPECT_EQ(r.OnProcessEnded(t0 + seconds(80)), PageRecovery::CrashAction::kReload);
  // The crash page waits for the player.
  EXPECT_EQ(r.OnErrorShown(PageErrorKind::kCrashed), std::nullopt);
}

TEST(PageRecoveryTest, RetriesWaitLongerAfterEveryFailureUpToAMinuteAndStartOverAfterALoad) {
  PageRecovery r;
  std::vector<long long> delays;
  // The optional is read without a check, so this kind of error must give a delay after every one
  // of the eight failures.
  for (int i = 0; i < 8; ++i) delays.push_back(r.OnErrorShown(PageErrorKind::kUnreachable)->count());
  // The delay doubles from 2 s; after 32 s the next would be 64 s, which is cut to 60 s and stays
  // there.
  EXPECT_EQ(delays, (std::vector<long long>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  // Without this reset the next delay would be 60000 again. The check below uses another kind of
  // error, so it also shows that a certificate error is retried by itself.
  r.OnPageLoaded();
  EXPECT_EQ(r.OnErrorShown(PageErrorKind::kCertificate), milliseconds(2000));
}

TEST(ErrorPageTest, TextsAreEscapedTheRetryLoadsOnlyWebAddressesAndCountsDown) {
  // Title and message carry markup characters on purpose. The fourth text says "retry
  // automatically in # seconds".
  ErrorPageTexts texts{"<b>title</b>", "a & \"b\"", "重试", "# 秒后自动重试", "…"};
  const std::string html =
      BuildErrorPageHtml(PageErrorKind::kUnreachable, texts, "https://p.example/a?x=1&y=\"2\"", milliseconds(4000));
  // Absence of the raw tag alone would also pass if the title were left out altogether, so the
  // escaped form is looked for as well.
  EXPECT_EQ(html.find("<b>title"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;title&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("a &amp; &quot;b&quot;"), std::string::npos);
  // The quotes in the address must be escaped too, or the first one would end the attribute early.
  EXPECT_NE(html.find("data-url=\"https://p.example/a?x=1&amp;y=&quot;2&quot;\""), std::string::npos);
  // The delay goes in as 4000 ms and reaches the page in whole seconds.
  EXPECT_NE(html.find("data-seconds=\"4\""), std::string::npos);
  EXPECT_NE(html.find("data-error=\"unreachable\""), std::string::npos);
  // No way past a certificate, and no address but http and https behind the button.
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x"}) {
    const std::string page = BuildErrorPageHtml(PageErrorKind::kCertificate, texts, url, std::nullopt);
    // A refused address leaves the attribute in place but empty, and a missing delay is written as
    // 0 seconds.
    EXPECT_NE(page.find("data-url=\"\""), std::string::npos) << url;
    EXPECT_NE(page.find("data-seconds=\"0\""), std::string::npos);
  }
}

TEST(ErrorPageTest, EveryTextIsInTheLanguageFile) {
  const char* source = std::getenv("QV_SOURCE_DIR");
  // Stops here when the variable is not set, because building a string from a null pointer is
  // undefined.
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/resources/lang/zh_CN/gdstrings.ini");
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function. If the file could not be opened the text is empty, and every id below is
  // reported.
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> ids = {kErrorPageRetryId, kErrorPageAutoRetryId, kErrorPageWaitingId};
  // The kinds are listed by hand, so a new PageErrorKind has to be added here for its texts to be
  // checked.
  for (PageErrorKind kind : {PageErrorKind::kUnreachable, PageErrorKind::kNameNotResolved,
                             PageErrorKind::kConnectionReset, PageErrorKind::kTimeout, PageErrorKind::kCertificate,
                             PageErrorKind::kCrashed, PageErrorKind::kOther}) {
    ids.push_back(ErrorPageTextIdsFor(kind).title);
    ids.push_back(ErrorPageTextIdsFor(kind).message);
  }
  // The line break and the equals sign make the match a whole key: an id that is just the
  // beginning or end of a longer key does not count. A key on the very first line of the file
  // would not be found.
  for (const std::string& id : ids) EXPECT_NE(file.find("\n" + id + "="), std::string::npos) << id;
}

}  // namespace
}  // namespace comp
