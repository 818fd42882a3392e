// How the login and game windows reach the start window: messages posted to the UI thread, bound weakly to the
// start window, each carrying what it needs. A message whose target has gone is dropped with its payload.
#pragma once

#include <string>

#include "base/weak_ptr.h"

namespace forms {

class StartRules;

class StartWindowHandle {
 public:
  StartWindowHandle() = default;
  explicit StartWindowHandle(base::WeakPtr<StartRules> window) : window_(std::move(window)) {}

  // Open a game window for this address (the receiver owns the copy); user_gesture: the player's click or key
  // press led to the navigation.
  void PostOpenGame(std::string address, bool user_gesture) const;
  // Back to the login view: reload the login page, show the start window and dock the login window over it.
  void PostBackToLogin() const;
  // Dock the login window again at its place over the start window (and show it when the start window is
  // visible).
  void PostRedock() const;

 private:
  base::WeakPtr<StartRules> window_;
};

}  // namespace forms
