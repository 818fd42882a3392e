// The client's own page for the page area when the page cannot be shown: what failed, in the player's words, and a
// button that tries again. Drawn in the colours of the login and game windows.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "browser/page_recovery.h"

namespace comp {

// The language-file ids of a kind's heading and explanation.
struct ErrorPageTextIds {
  const char* title;
  const char* message;
};
ErrorPageTextIds ErrorPageTextIdsFor(PageErrorKind kind);

// Language-file ids shared by every kind.
inline constexpr char kErrorPageRetryId[] = "STRID_ERROR_PAGE_RETRY";
// "# " stands for the seconds left; the page counts them down.
inline constexpr char kErrorPageAutoRetryId[] = "STRID_ERROR_PAGE_AUTO_RETRY";
inline constexpr char kErrorPageWaitingId[] = "STRID_ERROR_PAGE_WAITING";

struct ErrorPageTexts {
  std::string title;
  std::string message;
  std::string retry;       // the button
  std::string auto_retry;  // with "#" for the seconds left
  std::string waiting;     // shown once the countdown has run out, until the page comes
};

// The page's HTML. `retry_url` is what the button loads (an http or https address; anything else makes the button
// reload the page instead). `retry_in` shows the countdown of the client's own next try; nothing shows none. Every
// text is escaped.
std::string BuildErrorPageHtml(PageErrorKind kind, const ErrorPageTexts& texts, const std::string& retry_url,
                               std::optional<std::chrono::milliseconds> retry_in);

}  // namespace comp
