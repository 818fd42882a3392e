/*
 * Checks an address's scheme, then launches the desktop's default handler for it.
 */
#include "platform/shell_open.h"

#include <gio/gio.h>

#include "base/gobject_ptr.h"

namespace platform {

bool OpenInSystemBrowser(const std::string& address) {
  base::GCharPtr scheme(g_uri_parse_scheme(address.c_str()));
  if (!scheme) return false;
  if (g_ascii_strcasecmp(scheme.get(), "http") != 0 && g_ascii_strcasecmp(scheme.get(), "https") != 0) return false;
  GError* raw_error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw_error);
  base::GErrorPtr error(raw_error);
  return ok;
}

}  // namespace platform
