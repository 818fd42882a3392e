#include "browser/network_process_watch.h"

#include "base/gobject_ptr.h"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace comp {

namespace {

constexpr guint kLookIntervalMs = 20;
constexpr int kLooks = 500;             // 10 s
constexpr int kLooksPerWanted = 10;     // 200 ms
constexpr guint kPollIntervalMs = 250;  // only where the kernel has no pidfd

// The whole of a /proc file, empty when it cannot be read. The process may end while it is read (the read then
// fails with ESRCH), which is an ordinary outcome here; a stream read through istreambuf_iterator would throw.
std::string ReadFile(const std::string& path) {
  gchar* raw = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), &raw, &size, nullptr)) return std::string();
  const base::GCharPtr owned(raw);
  return std::string(owned.get(), size);
}

// Name, state and parent of a process from /proc/<pid>/stat ("pid (name) state ppid ..."; the name may hold
// spaces and parentheses, so it ends at the last ')').
bool ReadStat(pid_t pid, std::string* name, char* state, pid_t* parent) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 4 > stat.size()) {
    return false;
  }
  *name = stat.substr(open + 1, close - open - 1);
  *state = stat[close + 2];
  *parent = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
  return true;
}

bool IsNetworkProcess(const ChildProcess& child) {
  return child.name.rfind("WebKitNetwork", 0) == 0 ||
         child.command_line.find("WebKitNetworkProcess") != std::string::npos;
}

}  // namespace

std::vector<ChildProcess> ChildProcesses() {
  std::vector<ChildProcess> children;
  const pid_t self = getpid();
  const std::unique_ptr<GDir, decltype(&g_dir_close)> dir(g_dir_open("/proc", 0, nullptr), &g_dir_close);
  if (!dir) return children;
  while (const char* entry = g_dir_read_name(dir.get())) {
    if (!g_ascii_isdigit(entry[0])) continue;
    ChildProcess child;
    child.pid = static_cast<pid_t>(std::atol(entry));
    char state = 0;
    pid_t parent = 0;
    if (!ReadStat(child.pid, &child.name, &state, &parent) || parent != self || state == 'Z' || state == 'X') continue;
    child.command_line = ReadFile("/proc/" + std::string(entry) + "/cmdline");
    for (char& c : child.command_line) {
      if (c == '\0') c = ' ';
    }
    children.push_back(std::move(child));
  }
  return children;
}

NetworkProcessWatch::NetworkProcessWatch(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

NetworkProcessWatch::~NetworkProcessWatch() {
  StopLooking();
  StopWatching();
}

void NetworkProcessWatch::Find() {
  if (pid_ || look_source_) return;
  looks_ = 0;
  look_source_ = g_timeout_add(kLookIntervalMs, &NetworkProcessWatch::OnLook, this);
  OnLook(this);
}

gboolean NetworkProcessWatch::OnLook(gpointer self) {
  auto* watch = static_cast<NetworkProcessWatch*>(self);
  for (const ChildProcess& child : ChildProcesses()) {
    if (child.pid == watch->ended_pid_ || !IsNetworkProcess(child)) continue;
    watch->StopLooking();
    watch->Watch(child.pid);
    if (watch->callbacks_.started) watch->callbacks_.started(child.pid);
    return G_SOURCE_REMOVE;
  }
  if (++watch->looks_ > kLooks) {
    watch->look_source_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (watch->looks_ % kLooksPerWanted == 1 && watch->callbacks_.wanted) watch->callbacks_.wanted();
  return G_SOURCE_CONTINUE;
}

void NetworkProcessWatch::Watch(pid_t pid) {
  pid_ = pid;
  // Through syscall(): this C library's header declares pidfd_open() without C linkage.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd_ >= 0) {
    // Readable once the process has ended.
    end_source_ = g_unix_fd_add(pidfd_, G_IO_IN, &NetworkProcessWatch::OnEnded, this);
  } else {
    end_source_ = g_timeout_add(kPollIntervalMs, &NetworkProcessWatch::OnPoll, this);
  }
}

gboolean NetworkProcessWatch::OnEnded(gint, GIOCondition, gpointer self) {
  auto* watch = static_cast<NetworkProcessWatch*>(self);
  watch->end_source_ = 0;
  watch->Ended();
  return G_SOURCE_REMOVE;
}

gboolean NetworkProcessWatch::OnPoll(gpointer self) {
  auto* watch = static_cast<NetworkProcessWatch*>(self);
  std::string name;
  char state = 0;
  pid_t parent = 0;
  if (ReadStat(watch->pid_, &name, &state, &parent) && state != 'Z' && state != 'X') return G_SOURCE_CONTINUE;
  watch->end_source_ = 0;
  watch->Ended();
  return G_SOURCE_REMOVE;
}

void NetworkProcessWatch::Ended() {
  const pid_t pid = pid_;
  StopWatching();
  ended_pid_ = pid;
  if (callbacks_.ended) callbacks_.ended(pid);
  // The engine learns of the end over its own connection to the process, in a task of its own; asked for something
  // before that task ran, it would still send it to the ended process. Looking starts once pending work is done.
  look_source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer self) {
        auto* watch = static_cast<NetworkProcessWatch*>(self);
        watch->look_source_ = 0;
        watch->Find();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void NetworkProcessWatch::StopLooking() {
  if (look_source_) g_source_remove(look_source_);
  look_source_ = 0;
}

void NetworkProcessWatch::StopWatching() {
  if (end_source_) g_source_remove(end_source_);
  end_source_ = 0;
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  pid_ = 0;
}

}  // namespace comp
