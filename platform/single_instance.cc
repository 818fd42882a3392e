#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/module_path.h"

namespace platform {

namespace {

constexpr char kLockFileName[] = "lock";
constexpr size_t kMaxStartupId = 256;
constexpr auto kRetry = std::chrono::milliseconds(100);

base::GObjectPtr<GSocketAddress> AbstractAddress(const std::string& name) {
  return base::GObjectPtr<GSocketAddress>::Adopt(
      g_unix_socket_address_new_with_type(name.c_str(), -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT));
}

// A startup id is printable ASCII ("_TIME" and the rest); anything else is dropped.
std::string CleanStartupId(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    if (c == '\n') break;
    if (c > ' ' && c < 127 && out.size() < kMaxStartupId) out.push_back(c);
  }
  return out;
}

enum class Activation {
  kSent,
  kNoAnswer,  // nobody listens, or the line did not go through
  kStranger,  // another user listens on the name: it is told nothing
};

Activation SendActivate(const std::string& address, const std::string& startup_id) {
  auto client = base::GObjectPtr<GSocketClient>::Adopt(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), 2);
  auto addr = AbstractAddress(address);
  GError* raw_error = nullptr;
  auto connection = base::GObjectPtr<GSocketConnection>::Adopt(
      g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(addr.get()), nullptr, &raw_error));
  base::GErrorPtr error(raw_error);
  if (!connection) return Activation::kNoAnswer;
  // Any user of the machine can listen on an abstract name, and can reckon ours out: the startup id goes only to a
  // listener of our own user. The credentials are the listener's, taken by the kernel when it began to listen.
  GError* credentials_error = nullptr;
  auto credentials = base::GObjectPtr<GCredentials>::Adopt(
      g_socket_get_credentials(g_socket_connection_get_socket(connection.get()), &credentials_error));
  base::GErrorPtr credentials_error_holder(credentials_error);
  if (!credentials || g_credentials_get_unix_user(credentials.get(), nullptr) != geteuid()) {
    g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
    return Activation::kStranger;
  }
  std::string line = CleanStartupId(startup_id) + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
  gsize written = 0;
  GError* write_error = nullptr;
  g_output_stream_write_all(out, line.data(), line.size(), &written, nullptr, &write_error);
  base::GErrorPtr write_error_holder(write_error);
  g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
  return written == line.size() ? Activation::kSent : Activation::kNoAnswer;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (service_) g_socket_service_stop(service_.get());
  if (service_) g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  if (lock_fd_ >= 0) close(lock_fd_);
}

std::string SingleInstance::AddressFor(const std::string& data_dir) {
  struct stat st {};
  if (stat(data_dir.c_str(), &st) != 0) return {};
  return "quellvarn-" + std::to_string(geteuid()) + "-" + std::to_string(static_cast<unsigned long long>(st.st_dev)) +
         "-" + std::to_string(static_cast<unsigned long long>(st.st_ino));
}

SingleInstance::Outcome SingleInstance::Claim(const std::string& data_dir, const std::string& startup_id,
                                              std::chrono::milliseconds patience) {
  const std::string lock_path = JoinPath(data_dir, kLockFileName);
  // Never through a link, and never blocking (a FIFO in its place).
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    // Something of another kind, or another user's file, in the lock's place would leave the data unguarded.
    struct stat in_place {};
    return lstat(lock_path.c_str(), &in_place) == 0 ? Outcome::kRefused : Outcome::kUnavailable;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return Outcome::kRefused;
  }
  address_ = AddressFor(data_dir);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock_fd_ = fd;
      return Outcome::kFirst;
    }
    // A stranger on the name means the running client could not take it: it runs on, but cannot be called.
    const Activation activation = address_.empty() ? Activation::kNoAnswer : SendActivate(address_, startup_id);
    if (activation != Activation::kNoAnswer || std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return Outcome::kHandedOver;
    }
    std::this_thread::sleep_for(kRetry);
  }
}

std::string SingleInstance::LockRefusedMessage(const std::string& data_dir) {
  return "数据文件夹中的锁文件无法使用：\n" + JoinPath(data_dir, kLockFileName) + "\n请删除它后重试。";
}

void SingleInstance::Listen(std::function<void(const std::string& startup_id)> on_activate) {
  if (lock_fd_ < 0 || address_.empty() || service_) return;
  on_activate_ = std::move(on_activate);
  service_ = base::GObjectPtr<GSocketService>::Adopt(g_socket_service_new());
  auto addr = AbstractAddress(address_);
  GError* raw_error = nullptr;
  // A name taken by someone else only costs the bringing to the front; the lock still guards the data.
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), addr.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &raw_error)) {
    base::GErrorPtr error(raw_error);
    service_.reset();
    return;
  }
  g_signal_connect(service_.get(), "incoming", G_CALLBACK(OnIncoming), this);
  g_socket_service_start(service_.get());
}

gboolean SingleInstance::OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  GSocket* socket = g_socket_connection_get_socket(connection);
  // Abstract names are open to every user of the machine: only our own user may call us to the front.
  GError* raw_error = nullptr;
  auto credentials = base::GObjectPtr<GCredentials>::Adopt(g_socket_get_credentials(socket, &raw_error));
  base::GErrorPtr error(raw_error);
  if (!credentials || g_credentials_get_unix_user(credentials.get(), nullptr) != geteuid()) return TRUE;

  // The caller writes one short line and closes; a caller that stalls is given up after two seconds.
  g_socket_set_timeout(socket, 2);
  std::string line;
  char buf[128];
  while (line.size() <= kMaxStartupId && line.find('\n') == std::string::npos) {
    GError* read_error = nullptr;
    gssize n = g_socket_receive(socket, buf, sizeof buf, nullptr, &read_error);
    base::GErrorPtr read_error_holder(read_error);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  if (self->on_activate_) self->on_activate_(CleanStartupId(line));
  return TRUE;
}

}  // namespace platform
