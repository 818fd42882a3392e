// One running client per data folder: two would share and damage each other's cookies and local storage.
//
// The first client holds a lock on a file in its data folder and listens on an abstract local socket named after
// that folder. A later start finds the lock taken, hands the running client its startup id over the socket (so the
// desktop lets it take the focus) and ends; the running client then brings its visible window to the front. A lock
// and a socket work alike on X11, XWayland and native Wayland, and two displays cannot hide one client from another.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/gobject_ptr.h"

namespace platform {

class SingleInstance {
 public:
  enum class Outcome {
    kFirst,        // this process holds the lock and listens
    kHandedOver,   // another client runs on this data folder and was asked to come to the front
    kUnavailable,  // the lock file cannot be made (no room for it): run without the guard
    kRefused,      // something else is in the lock file's place (a link, a folder, another user's file)
  };

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // `data_dir` must exist. A running client that does not answer within `patience` (it may be starting or
  // ending) still counts as running: this start is handed over all the same. The startup id is handed only to a
  // listener of this user; another user's on the name is told nothing, and this start ends.
  Outcome Claim(const std::string& data_dir, const std::string& startup_id,
                std::chrono::milliseconds patience = std::chrono::seconds(10));

  // After kFirst: every later start of the same user calls `on_activate` on the main loop with its startup id.
  void Listen(std::function<void(const std::string& startup_id)> on_activate);

  // What the player is told after kRefused.
  static std::string LockRefusedMessage(const std::string& data_dir);

  // The socket name of a data folder (for tests).
  static std::string AddressFor(const std::string& data_dir);

 private:
  static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self);

  int lock_fd_ = -1;
  std::string address_;
  base::GObjectPtr<GSocketService> service_;
  std::function<void(const std::string&)> on_activate_;
};

}  // namespace platform
