#include "forms/rules/routing_policy.h"

#include <string>

namespace forms {
namespace {

using std::chrono::steady_clock;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// "123" -> 123 when it is a port number; nullopt for anything else, an empty text included.
std::optional<unsigned> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return port;
}

struct HostPort {
  std::string host;              // lower case; an IPv6 literal keeps its brackets
  std::optional<unsigned> port;  // nullopt: none given
};

// Splits "host", "host:port", "[v6]" or "[v6]:port"; nullopt when the host is empty or the port is not a number.
std::optional<HostPort> SplitHostPort(std::string_view text) {
  std::string_view host = text;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(0, close + 1);
    port = text.substr(close + 1);
    if (!port.empty() && port.front() != ':') return std::nullopt;
    if (!port.empty()) port.remove_prefix(1);
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  HostPort out{Lower(host), std::nullopt};
  if (!port.empty()) {
    out.port = ParsePort(port);
    if (!out.port) return std::nullopt;
  }
  return out;
}

// The scheme, host and port of an http or https address, as the engine would reach it.
struct Origin {
  bool https;
  std::string host;
  unsigned port;
};

std::optional<Origin> OriginOf(std::string_view address) {
  if (!IsWebAddress(address)) return std::nullopt;
  const bool https = LowerAscii(address[4]) == 's';
  std::string_view authority = address.substr(https ? 8 : 7);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  auto split = SplitHostPort(authority);
  if (!split) return std::nullopt;
  return Origin{https, std::move(split->host), split->port.value_or(https ? 443u : 80u)};
}

bool IsHostOrSubdomain(std::string_view host, std::string_view configured) {
  if (host == configured) return true;
  return host.size() > configured.size() + 1 && host.substr(host.size() - configured.size()) == configured &&
         host[host.size() - configured.size() - 1] == '.';
}

bool Contains(std::string_view address, std::string_view marker) {
  return !marker.empty() && address.find(marker) != std::string_view::npos;
}

// What a host name (or a host:port setting) is made of; a configured host found inside a longer run of these is
// another host ("www.example.test" is not "example.test", nor is "example.test.evil").
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The host setting followed by `path`, anywhere in the address (scheme, host, path or query alike), where the host
// stands as a whole host: nothing of a host name right before it, and, without a path, nothing right after it but
// what ends a host (a port, a slash, the query, the end).
bool ContainsHostMarker(std::string_view address, const std::string& host, std::string_view path = {}) {
  if (host.empty()) return false;
  const std::string marker = host + std::string(path);
  for (auto at = address.find(marker); at != std::string_view::npos; at = address.find(marker, at + 1)) {
    const bool starts = at == 0 || !IsHostChar(address[at - 1]);
    const auto end = at + host.size();
    const bool ends = end == address.size() || !IsHostChar(address[end]);
    if (starts && ends) return true;
  }
  return false;
}

bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

RoutingResult RouteLoginNavigation(const NavigationRequest& request, const HostSettings& hosts) {
  const std::string_view address = request.url;
  if (Contains(address, "m=game")) {
    // Only a web address becomes a game window; a data:, about: or custom-scheme address with the marker is dropped,
    // and so is one that a frame of another site (or a document that hides its origin) sends.
    const bool opens = IsWebAddress(address) && IsTrustedInitiator(request.initiator, hosts);
    return {opens ? NavigationDecision::kOpenGame : NavigationDecision::kCancel, RoutingRule::kGameMarker};
  }
  if (Contains(address, "mg/s/new_server/")) return {NavigationDecision::kCancel, RoutingRule::kNewServerMarker};
  if (ContainsHostMarker(address, hosts.platform, "/kefu/"))
    return {NavigationDecision::kCancel, RoutingRule::kSupportMarker};
  if (ContainsHostMarker(address, hosts.payment)) return {NavigationDecision::kCancel, RoutingRule::kPaymentMarker};
  if (ContainsHostMarker(address, hosts.platform, "/AboutUs"))
    return {NavigationDecision::kCancel, RoutingRule::kAboutMarker};
  if (ContainsHostMarker(address, hosts.platform, "/index.php?m=mymember&c=forgetPassword"))
    return {NavigationDecision::kCancel, RoutingRule::kPasswordMarker};
  if (ContainsHostMarker(address, hosts.game)) {
    const bool game_site = ContainsHostMarker(address, hosts.game, "/wd/");
    return {game_site ? NavigationDecision::kProceed : NavigationDecision::kCancel, RoutingRule::kGameHostMarker};
  }
  return {NavigationDecision::kProceed, RoutingRule::kNoMarker};
}

bool IsWebAddress(std::string_view address) {
  return StartsWithIgnoreAsciiCase(address, "http://") || StartsWithIgnoreAsciiCase(address, "https://");
}

bool IsConfiguredHostAddress(std::string_view address, const HostSettings& hosts) {
  const auto origin = OriginOf(address);
  if (!origin) return false;
  for (const std::string* setting : {&hosts.platform, &hosts.payment, &hosts.game}) {
    const auto configured = setting->empty() ? std::nullopt : SplitHostPort(*setting);
    if (!configured) continue;
    const unsigned port = configured->port.value_or(origin->https ? 443u : 80u);
    if (origin->port == port && IsHostOrSubdomain(origin->host, configured->host)) return true;
  }
  return false;
}

bool IsTrustedInitiator(std::string_view initiator, const HostSettings& hosts) {
  return IsConfiguredHostAddress(initiator, hosts);
}

PopupDecision DecideLoginPopup(const NavigationRequest& popup, const HostSettings& hosts) {
  if (!IsWebAddress(popup.url)) return {false, false};
  return {popup.user_gesture, IsTrustedInitiator(popup.initiator, hosts)};
}

PopupDecision DecideGamePopup(std::string_view address) { return {false, IsWebAddress(address)}; }

GameOpening DecideGameOpening(std::size_t open_game_windows, bool user_gesture,
                              std::optional<steady_clock::duration> since_player_closed_a_game) {
  if (open_game_windows >= kMaxGameWindows) return GameOpening::kRefuseTooMany;
  if (!user_gesture && since_player_closed_a_game && *since_player_closed_a_game < kReopenGrace) {
    return GameOpening::kRefuseJustClosed;
  }
  return GameOpening::kOpen;
}

}  // namespace forms
