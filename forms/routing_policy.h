// Where the login window lets an address go: stays in place, is cancelled, or becomes a game window; and which
// pop-ups the system browser may open. Pure functions of the address and the host settings.
#pragma once

#include <string_view>

#include "forms/config.h"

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

struct NavigationRequest {
  std::string_view address;
  // What the engine knows of the navigation. The rules deliberately ignore both: a sub-frame or a redirect that
  // reaches a game address opens the game just as a first main-frame request would.
  bool is_main_frame = true;
  bool is_redirect = false;
};

struct RoutingResult {
  NavigationDecision decision;
  RoutingRule rule;
};

// Each marker is a plain, case-sensitive substring search over the whole address; the first rule that matches
// decides. A marker made of an empty host setting matches nothing. The game marker opens a game window only in an
// http or https address; in any other it cancels the navigation.
RoutingResult RouteLoginNavigation(const NavigationRequest& request, const HostSettings& hosts);

// True for http: and https: addresses (scheme compared without regard to ASCII case).
bool IsWebAddress(std::string_view address);

struct PopupDecision {
  bool open_in_system_browser;  // hand the address to the desktop's default browser
  bool load_in_place;           // load it in the login window (it then passes RouteLoginNavigation)
};

// A pop-up of the login page: a web address goes to the system browser and is also loaded in place; any other
// scheme (file, javascript, data, custom handlers) is dropped entirely, since handing it to the desktop can run
// programs and loading it in place gains nothing.
PopupDecision DecideLoginPopup(std::string_view address);

// A pop-up of the game page replaces the game page, for http and https addresses only; the system browser is never
// involved. Anything else (file:///etc/passwd, a folder listing) is dropped.
PopupDecision DecideGamePopup(std::string_view address);

}  // namespace forms
