// Which frames are offered ClientBridge: those whose document comes, over http or https, from a configured host
// (the platform, payment and game hosts) or one of its subdomains, in every page; and, in the pages of a game
// window only, from the hosts that window was given (its game address's host and the hosts that address was
// redirected to). An embedded frame of another site (advertising, a chat widget, a compromised partner) gets no
// bridge object.
// Pure functions: the web-process extension decides with them, the UI process builds the lists with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace comp {

struct BridgeHostList {
  // Offered in every page, with their subdomains.
  std::vector<std::string> configured;
  // One list per game window, exact hosts only. A list counts in the pages whose top document comes from one of
  // its hosts: those are the pages of that game window (the login view's top document is on a configured host,
  // and every game address it meets opens a game window instead of loading in place).
  std::vector<std::vector<std::string>> games;
};

// An allowed host is "host" or "host:port", compared without regard to ASCII case. Without a port it stands for
// the scheme's default port (443 for https, 80 for http); with one, for exactly that port. With `subdomains`, a
// host name (not an address literal) also stands for every name below it, on the same port.
bool IsBridgeAddress(std::string_view address, const std::vector<std::string>& allowed_hosts, bool subdomains = false);

// Whether a frame showing `frame_address`, in a page whose top document shows `top_address`, is offered the bridge.
bool OffersBridge(std::string_view frame_address, std::string_view top_address, const BridgeHostList& hosts);

// "host" or "host:port" (when the address names a port) of an http or https address, lower case; empty for any
// other address.
std::string BridgeHostOf(std::string_view address);

}  // namespace comp
