// What the browser control does when its page fails: the pure rules, with the clock passed in.
//
// A web process that ends unexpectedly gets one reload by itself; a second end within kCrashWindow shows the error
// page instead, so that a page that kills its process at every load cannot loop. A main-frame load that fails (no
// route, refused, reset, name not found, time-out, certificate) shows the error page, and the page is tried again
// after a delay that doubles from kFirstRetryDelay up to kMaxRetryDelay; a load that succeeds starts the delays over.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace comp {

// Why the page area shows the client's error page.
enum class PageErrorKind {
  kUnreachable,       // refused, no route, host or network unreachable
  kNameNotResolved,   // the host name is not known
  kConnectionReset,   // the connection broke before the page arrived
  kTimeout,           // the server took the connection but did not answer in time
  kCertificate,       // the server's certificate is not trusted: never bypassed
  kCrashed,           // the page's process ended twice in a short time
  kOther,             // any other failure to load the page
};

// The kind of a main-frame load error, from the error's domain name (g_quark_to_string) and code; nothing for the
// ones that are no failure of the page: a load cancelled or replaced by another, a navigation the client's own
// rules blocked, a response handed to a download.
std::optional<PageErrorKind> ClassifyLoadError(std::string_view domain, int code);

// The short name of a kind (the inspect dump, the error page's markup).
const char* PageErrorKindName(PageErrorKind kind);

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kCrashWindow{30};
  static constexpr std::chrono::seconds kLoadTimeout{30};
  static constexpr std::chrono::milliseconds kFirstRetryDelay{2000};
  static constexpr std::chrono::milliseconds kMaxRetryDelay{60000};

  enum class CrashAction { kReload, kShowError };
  // The web process ended unexpectedly at `now`.
  CrashAction OnProcessEnded(Clock::time_point now);

  // A load failed and the error page shows: the delay after which to try again (growing with every failure in a
  // row), or nothing when the page should wait for the player (a crash loop).
  std::optional<std::chrono::milliseconds> OnErrorShown(PageErrorKind kind);

  // A page (not the error page) loaded: the next failure waits the first delay again.
  void OnPageLoaded() { next_retry_delay_ = kFirstRetryDelay; }

 private:
  std::optional<Clock::time_point> last_process_end_;
  std::chrono::milliseconds next_retry_delay_ = kFirstRetryDelay;
};

}  // namespace comp
