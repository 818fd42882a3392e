// Where the login window lets an address go: stays in place, is cancelled, or becomes a game window; which pop-ups
// the system browser may open; and when a game address may open one more game window. Pure functions of what the
// engine tells of a navigation, the host settings and the windows' state.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "browser/navigation_request.h"
#include "forms/rules/config.h"

namespace forms {

enum class NavigationDecision {
  kProceed,   // the login window shows the address
  kCancel,    // the navigation is dropped; the login page stays
  kOpenGame,  // cancelled here, and the whole address goes to a new game window
};

// The rule of the table that decided, in the order the rules are tested.
enum class RoutingRule {
  kGameMarker,       // "m=game"
  kNewServerMarker,  // "mg/s/new_server/"
  kSupportMarker,    // platform host + "/kefu/"
  kPaymentMarker,    // payment host
  kAboutMarker,      // platform host + "/AboutUs"
  kPasswordMarker,   // platform host + "/index.php?m=mymember&c=forgetPassword"
  kGameHostMarker,   // game host; proceeds only under game host + "/wd/"
  kNoMarker,
};

// What the rules read of a navigation or a pop-up: its address (url), the document that started it (initiator) and
// whether the player's gesture led to it. A navigation is routed alike in any frame and through any redirect: a
// sub-frame or a redirect that reaches a game address opens the game just as a first main-frame request would.
using comp::NavigationRequest;

struct RoutingResult {
  NavigationDecision decision;
  RoutingRule rule;
};

// Each marker is a case-sensitive search over the whole address, at any position; the first rule that matches
// decides. A marker made of a host setting matches only where that host stands whole, not inside a longer host name
// (a game host "example.test" is no marker in "www.example.test"). A marker made of an empty host setting matches
// nothing. The game marker opens a game window only in an
// http or https address started by a trusted document (IsTrustedInitiator); otherwise it cancels the navigation.
RoutingResult RouteLoginNavigation(const NavigationRequest& request, const HostSettings& hosts);

// True for http: and https: addresses (scheme compared without regard to ASCII case).
bool IsWebAddress(std::string_view address);

// True when `address` is an http or https address of a configured host or of a subdomain of one. A host setting with
// a port stands for that port only; one without, for the scheme's default port.
bool IsConfiguredHostAddress(std::string_view address, const HostSettings& hosts);

// True when a document at `initiator` may send the login view to a game or load its pop-ups there: a document of a
// configured host (the login page and the platform's own frames). An embedded frame of another site, or a document
// that hides where it comes from, is not; nor is another site's page that took the login view's place (the engine
// lets a frame of another site navigate the main frame).
bool IsTrustedInitiator(std::string_view initiator, const HostSettings& hosts);

struct PopupDecision {
  bool open_in_system_browser;  // hand the address to the desktop's default browser
  bool load_in_place;           // load it in the login window (it then passes RouteLoginNavigation)
};

// A pop-up of the login page. Only web addresses go anywhere: any other scheme (file, javascript, data, custom
// handlers) is dropped entirely, since handing it to the desktop can run programs. The system browser gets one only
// when the player's gesture led to it, as a browser's pop-up blocker decides (the window also limits their rate).
// It loads in place only when a trusted document asked for it: a frame of another site never replaces the login
// page.
PopupDecision DecideLoginPopup(const NavigationRequest& popup, const HostSettings& hosts);

// A pop-up of the game page replaces the game page, for http and https addresses only; the system browser is never
// involved. Anything else (file:///etc/passwd, a folder listing) is dropped.
PopupDecision DecideGamePopup(std::string_view address);

// At most this many game windows are open at once.
inline constexpr std::size_t kMaxGameWindows = 3;
// For this long after the player closed a game window, only a navigation the player made opens one again.
inline constexpr std::chrono::milliseconds kReopenGrace{5000};

enum class GameOpening {
  kOpen,
  kRefuseTooMany,     // kMaxGameWindows are open already
  kRefuseJustClosed,  // the player closed a game less than kReopenGrace ago, and no gesture of theirs asked again
};

// Whether a game address opens a game window. Past the bound the newest address is refused rather than replacing
// the oldest window's page: the open windows hold the player's running games, which a page must not take away.
GameOpening DecideGameOpening(std::size_t open_game_windows, bool user_gesture,
                              std::optional<std::chrono::steady_clock::duration> since_player_closed_a_game);

}  // namespace forms
