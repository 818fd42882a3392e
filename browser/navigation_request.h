// A navigation as the browser's events and the windows' routing rules see it: plain fields, no engine types.
#pragma once

#include <string>

namespace comp {

// A navigation about to happen (before-navigate), or a pop-up that a page asks for (link-click: `url` is its
// target address).
// Every field has a default, so that callers may name only the leading ones.
struct NavigationRequest {
  std::string url = {};
  // The address of the document that started it: the request's referrer, which a page can shorten or withhold but
  // not forge. Empty when unknown (the page asked for no referrer; the client's own loads).
  std::string initiator = {};
  // The player's click or key press led to it.
  bool user_gesture = false;
  std::string method = {};  // the HTTP method; empty when unknown
};

}  // namespace comp
