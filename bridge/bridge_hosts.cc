#include "bridge/bridge_hosts.h"

#include <glib.h>

#include <memory>

namespace comp {

namespace {

struct Parsed {
  std::string host;  // lower case
  int port = -1;     // as written; -1 when the address names none
  int default_port = 0;
};

bool Parse(std::string_view address, Parsed* out) {
  const std::string text(address);
  GUri* raw = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!raw) return false;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(raw, &g_uri_unref);
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  if (!scheme || !host || !*host) return false;
  // GLib's parser lets through, percent-decoded, what no browser takes for a host name (spaces, line breaks,
  // backslashes): such an address has no host to offer the bridge to.
  for (const char* c = host; *c; ++c) {
    if (!g_ascii_isalnum(*c) && *c != '.' && *c != '-' && *c != '_' && *c != ':') return false;
  }
  if (g_ascii_strcasecmp(scheme, "https") == 0) out->default_port = 443;
  else if (g_ascii_strcasecmp(scheme, "http") == 0) out->default_port = 80;
  else return false;
  std::unique_ptr<char, decltype(&g_free)> lower(g_ascii_strdown(host, -1), &g_free);
  out->host = lower.get();
  out->port = g_uri_get_port(uri.get());
  return true;
}

bool IsAddressLiteral(std::string_view host) {
  const std::string text(host);
  return g_hostname_is_ip_address(text.c_str());
}

bool Matches(const Parsed& address, std::string_view allowed, bool subdomains) {
  std::string_view host = allowed;
  int port = -1;
  // An IPv6 literal keeps its colons inside brackets.
  const auto colon = allowed.rfind(':');
  if (colon != std::string_view::npos && allowed.find(']', colon) == std::string_view::npos) {
    host = allowed.substr(0, colon);
    const std::string digits(allowed.substr(colon + 1));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5) {
      return false;
    }
    port = std::stoi(digits);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || host.size() > address.host.size()) return false;
  const std::size_t offset = address.host.size() - host.size();
  if (offset > 0) {
    // "s2.game.test" is below "game.test"; "evilgame.test" is not, and nothing is below an address literal.
    if (!subdomains || offset < 2 || address.host[offset - 1] != '.' || IsAddressLiteral(host) ||
        IsAddressLiteral(address.host)) {
      return false;
    }
  }
  if (g_ascii_strncasecmp(std::string(host).c_str(), address.host.c_str() + offset, host.size()) != 0) return false;
  const int effective = address.port < 0 ? address.default_port : address.port;
  return effective == (port < 0 ? address.default_port : port);
}

}  // namespace

bool IsBridgeAddress(std::string_view address, const std::vector<std::string>& allowed_hosts, bool subdomains) {
  Parsed parsed;
  if (!Parse(address, &parsed)) return false;
  for (const std::string& allowed : allowed_hosts) {
    if (Matches(parsed, allowed, subdomains)) return true;
  }
  return false;
}

bool OffersBridge(std::string_view frame_address, std::string_view top_address, const BridgeHostList& hosts) {
  if (IsBridgeAddress(frame_address, hosts.configured, true)) return true;
  for (const std::vector<std::string>& game : hosts.games) {
    if (IsBridgeAddress(frame_address, game) && IsBridgeAddress(top_address, game)) return true;
  }
  return false;
}

std::string BridgeHostOf(std::string_view address) {
  Parsed parsed;
  if (!Parse(address, &parsed)) return {};
  const bool ipv6 = parsed.host.find(':') != std::string::npos;
  // Appended piece by piece: GCC 12 at -O3 takes `"[" + std::string` for an overlapping copy (-Wrestrict).
  std::string host;
  if (ipv6) host += '[';
  host += parsed.host;
  if (ipv6) host += ']';
  if (parsed.port >= 0) {
    host += ':';
    host += std::to_string(parsed.port);
  }
  return host;
}

}  // namespace comp
