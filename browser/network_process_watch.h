// The engine's network process, seen from outside. The engine starts it with its context and again whenever it is
// asked for something after an end (a crash, or its memory limit), and tells about neither; what the process held for
// the client (the trust for the stand-in certificate) is gone with it. The watch finds the process among this
// process's children and learns of its end at once, from a pidfd.
#pragma once

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace comp {

// A direct child of this process: its pid, its short name (/proc/<pid>/comm: "bwrap", "WebKitNetworkPr") and its
// command line, the arguments joined by spaces.
struct ChildProcess {
  pid_t pid = 0;
  std::string name;
  std::string command_line;
};
// The living children of this process (zombies left out).
std::vector<ChildProcess> ChildProcesses();

class NetworkProcessWatch {
 public:
  struct Callbacks {
    // A network process was found: the first one, or the next after an end.
    std::function<void(pid_t)> started;
    // The watched process ended. The watch looks for the next one at once.
    std::function<void(pid_t)> ended;
    // While the watch looks and no process has come yet: right away, then every 200 ms. The engine starts its next
    // network process as soon as it is asked for something.
    std::function<void()> wanted;
  };
  explicit NetworkProcessWatch(Callbacks callbacks);
  ~NetworkProcessWatch();
  NetworkProcessWatch(const NetworkProcessWatch&) = delete;
  NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

  // Looks for a network process other than the one that ended last, every 20 ms for up to 10 s, and watches the one
  // it finds. Does nothing while a process is watched or looked for.
  void Find();
  // The watched process; 0 while none is.
  pid_t pid() const { return pid_; }

 private:
  static gboolean OnLook(gpointer self);
  static gboolean OnEnded(gint fd, GIOCondition, gpointer self);
  static gboolean OnPoll(gpointer self);
  void Watch(pid_t pid);
  void Ended();
  void StopLooking();
  void StopWatching();

  Callbacks callbacks_;
  pid_t pid_ = 0;
  pid_t ended_pid_ = 0;
  int pidfd_ = -1;
  guint look_source_ = 0;
  guint end_source_ = 0;
  int looks_ = 0;
};

}  // namespace comp
