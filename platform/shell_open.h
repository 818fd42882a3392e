// Hands an address to the desktop's default handler (normally the web browser).
#pragma once

#include <string>

namespace platform {

// Opens an http or https address with the desktop's default handler. Any other scheme is refused (false): handing
// file, data or custom-scheme addresses to the desktop can run programs. False also when no handler could be
// launched.
bool OpenInSystemBrowser(const std::string& address);

}  // namespace platform
