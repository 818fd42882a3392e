#include "browser/page_recovery.h"

#include <gio/gio.h>

#include <algorithm>

namespace comp {

namespace {

// The engine's own error domains, by name (their quark functions need the engine's header).
constexpr std::string_view kEngineNetworkError = "WebKitNetworkError";
constexpr std::string_view kEnginePolicyError = "WebKitPolicyError";
constexpr std::string_view kEngineDownloadError = "WebKitDownloadError";
constexpr std::string_view kEnginePluginError = "WebKitPluginError";
constexpr int kEngineNetworkCancelled = 302;  // WEBKIT_NETWORK_ERROR_CANCELLED

}  // namespace

std::optional<PageErrorKind> ClassifyLoadError(std::string_view domain, int code) {
  if (domain == kEnginePolicyError || domain == kEngineDownloadError || domain == kEnginePluginError) {
    return std::nullopt;
  }
  if (domain == kEngineNetworkError) {
    if (code == kEngineNetworkCancelled) return std::nullopt;
    return PageErrorKind::kOther;
  }
  if (domain == g_quark_to_string(G_TLS_ERROR)) {
    // A certificate the client does not trust; any other TLS failure is a connection that broke off.
    return code == G_TLS_ERROR_BAD_CERTIFICATE || code == G_TLS_ERROR_CERTIFICATE_REQUIRED
               ? PageErrorKind::kCertificate
               : PageErrorKind::kConnectionReset;
  }
  if (domain == g_quark_to_string(G_RESOLVER_ERROR)) return PageErrorKind::kNameNotResolved;
  if (domain == g_quark_to_string(G_IO_ERROR)) {
    switch (code) {
      case G_IO_ERROR_CANCELLED:
        // The engine reports loads it or the client stopped or replaced as its own "cancelled" error. This one
        // comes from the network stack (seen now and then when a TLS handshake is refused): the engine would show
        // its bare text for it, and nothing else would load.
        return PageErrorKind::kConnectionReset;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return PageErrorKind::kUnreachable;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return PageErrorKind::kNameNotResolved;
      case G_IO_ERROR_TIMED_OUT:
        return PageErrorKind::kTimeout;
      case G_IO_ERROR_CONNECTION_CLOSED:  // also G_IO_ERROR_BROKEN_PIPE
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PARTIAL_INPUT:
        return PageErrorKind::kConnectionReset;
      default:
        return PageErrorKind::kOther;
    }
  }
  return PageErrorKind::kOther;
}

const char* PageErrorKindName(PageErrorKind kind) {
  switch (kind) {
    case PageErrorKind::kUnreachable: return "unreachable";
    case PageErrorKind::kNameNotResolved: return "name-not-resolved";
    case PageErrorKind::kConnectionReset: return "connection-reset";
    case PageErrorKind::kTimeout: return "timeout";
    case PageErrorKind::kCertificate: return "certificate";
    case PageErrorKind::kCrashed: return "crashed";
    case PageErrorKind::kOther: return "other";
  }
  return "other";
}

PageRecovery::CrashAction PageRecovery::OnProcessEnded(Clock::time_point now) {
  const bool again_soon = last_process_end_ && now - *last_process_end_ < kCrashWindow;
  last_process_end_ = now;
  return again_soon ? CrashAction::kShowError : CrashAction::kReload;
}

std::optional<std::chrono::milliseconds> PageRecovery::OnErrorShown(PageErrorKind kind) {
  if (kind == PageErrorKind::kCrashed) return std::nullopt;
  const std::chrono::milliseconds delay = next_retry_delay_;
  next_retry_delay_ = std::min(next_retry_delay_ * 2, std::chrono::milliseconds(kMaxRetryDelay));
  return delay;
}

}  // namespace comp
