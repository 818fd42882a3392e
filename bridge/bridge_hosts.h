// Which frames are offered ClientBridge: those whose document comes, over http or https, from one of the allowed
// hosts (the configured platform, payment and game hosts, and the host of every game address the client opened).
// An embedded frame of another site (advertising, a chat widget, a compromised partner) gets no bridge object.
// Pure functions: the web-process extension decides with them, the UI process builds the list with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace comp {

// An allowed host is "host" or "host:port", compared without regard to ASCII case. Without a port it stands for
// the scheme's default port (443 for https, 80 for http); with one, for exactly that port.
bool IsBridgeAddress(std::string_view address, const std::vector<std::string>& allowed_hosts);

// "host" or "host:port" (when the address names a port) of an http or https address, lower case; empty for any
// other address.
std::string BridgeHostOf(std::string_view address);

}  // namespace comp
