/*
 * Sorts addresses by their text alone: a login navigation proceeds, is dropped or becomes a game
 * window, and a pop-up is opened or dropped. RouteLoginNavigation tests its markers from top to
 * bottom and returns at the first match, so moving a rule changes the outcome for addresses that
 * carry two markers.
 */
#include "forms/routing_policy.h"

#include <string>

namespace forms {
namespace {

bool Contains(std::string_view address, std::string_view marker) {
  // find() reports an empty marker at position 0, so without the first test a blank payment or
  // game host would match every address.
  return !marker.empty() && address.find(marker) != std::string_view::npos;
}

bool ContainsHostMarker(std::string_view address, const std::string& host, std::string_view path) {
  // The host is tested on its own because host plus path is never empty: a blank host would leave
  // "/kefu/" to match on any site.
  return !host.empty() && Contains(address, host + std::string(path));
}

bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only the text is lowered, so callers must pass the prefix in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

RoutingResult RouteLoginNavigation(const NavigationRequest& request, const HostSettings& hosts) {
  const std::string_view address = request.address;
  if (Contains(address, "m=game")) {
    // Only a web address becomes a game window; a data:, about: or custom-scheme address with the marker is dropped.
    return {IsWebAddress(address) ? NavigationDecision::kOpenGame : NavigationDecision::kCancel,
            RoutingRule::kGameMarker};
  }
  if (Contains(address, "mg/s/new_server/")) return {NavigationDecision::kCancel, RoutingRule::kNewServerMarker};
  if (ContainsHostMarker(address, hosts.platform, "/kefu/"))
    return {NavigationDecision::kCancel, RoutingRule::kSupportMarker};
  if (Contains(address, hosts.payment)) return {NavigationDecision::kCancel, RoutingRule::kPaymentMarker};
  if (ContainsHostMarker(address, hosts.platform, "/AboutUs"))
    return {NavigationDecision::kCancel, RoutingRule::kAboutMarker};
  if (ContainsHostMarker(address, hosts.platform, "/index.php?m=mymember&c=forgetPassword"))
    return {NavigationDecision::kCancel, RoutingRule::kPasswordMarker};
  // Under the game host, "/wd/1" proceeds and "/shop" is cancelled; with "m=game" added, either
  // has already been decided by the first rule.
  if (Contains(address, hosts.game)) {
    const bool game_site = ContainsHostMarker(address, hosts.game, "/wd/");
    return {game_site ? NavigationDecision::kProceed : NavigationDecision::kCancel, RoutingRule::kGameHostMarker};
  }
  return {NavigationDecision::kProceed, RoutingRule::kNoMarker};
}

bool IsWebAddress(std::string_view address) {
  return StartsWithIgnoreAsciiCase(address, "http://") || StartsWithIgnoreAsciiCase(address, "https://");
}

PopupDecision DecideLoginPopup(std::string_view address) {
  const bool web = IsWebAddress(address);
  return {web, web};
}

PopupDecision DecideGamePopup(std::string_view address) { return {false, IsWebAddress(address)}; }

}  // namespace forms
