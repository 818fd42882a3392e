#include "browser/cef_manager.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/thread_manager.h"
#include "browser/client_app.h"
#include "platform/message_box.h"
#include "platform/module_path.h"

namespace comp {

namespace {

constexpr char kEngineFolderName[] = "cef";
// Used when PATH is not set at all: an empty entry would put the working directory on the search path.
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

// The process type of an engine sub-process launch ("--type=renderer" and the like), empty for the main process.
std::string ReadProcessType() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\0', pos);
    if (end == std::string::npos) end = all.size();
    std::string_view arg(all.data() + pos, end - pos);
    if (arg.rfind("--type=", 0) == 0) {
      std::string type(arg.substr(7));
      return type.empty() ? std::string("unknown") : type;
    }
    pos = end + 1;
  }
  return {};
}

bool HasRenderNode() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) found = true;
  }
  g_dir_close(dir);
  return found;
}

// The engine's messages go to cef.log; the program itself logs nothing.
int g_log_fd = -1;

GLogWriterOutput WriteEngineLog(GLogLevelFlags level, const GLogField* fields, gsize n_fields, gpointer) {
  if (g_log_fd < 0) return G_LOG_WRITER_UNHANDLED;
  const char* domain = nullptr;
  for (gsize i = 0; i < n_fields; ++i) {
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
  }
  // Debug chatter is kept out unless G_MESSAGES_DEBUG asks for it, as on a terminal.
  if (g_log_writer_default_would_drop(level, domain)) return G_LOG_WRITER_HANDLED;
  base::GCharPtr line(g_log_writer_format_fields(level, fields, n_fields, FALSE));
  if (!line) return G_LOG_WRITER_UNHANDLED;
  std::string text(line.get());
  text.push_back('\n');
  ssize_t written = write(g_log_fd, text.data(), text.size());
  return written == static_cast<ssize_t>(text.size()) ? G_LOG_WRITER_HANDLED : G_LOG_WRITER_UNHANDLED;
}

void ShowMessage(const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  platform::ShowMessageBox(nullptr, text, "提示", platform::MessageBoxIcon::kNone);
}

}  // namespace

CefManager& CefManager::Instance() {
  static CefManager* manager = new CefManager();  // lives until the process ends
  return *manager;
}

bool CefManager::IsEngineSubProcess() { return !ReadProcessType().empty(); }

void CefManager::ShowNotice(const std::string& text) { ShowMessage(text); }

CefManager::CefManager() = default;
CefManager::~CefManager() = default;

void CefManager::PrepareLibraryPath() {
  engine_dir_ = platform::JoinPath(platform::GetProgramFolder(), kEngineFolderName);
  if (!platform::IsDirectory(engine_dir_)) {
    ShowMessage(kEngineMissingText);
    std::exit(0);
  }
  const char* old_path = g_getenv("PATH");
  std::string path = engine_dir_ + ":" + (old_path ? old_path : kDefaultSearchPath);
  g_setenv("PATH", path.c_str(), TRUE);
}

bool CefManager::StartEngine(const std::string& app_data_dir, EngineSettings& settings) {
  client_app_ = std::make_unique<ClientApp>();
  std::string process_type = ReadProcessType();
  client_app_->OnBeforeCommandLineProcessing(process_type);
  // The engine runs its own helper processes; a launch of ours with a sub-process switch has nothing to do.
  if (!process_type.empty()) return false;

  FillSettings(app_data_dir, settings);
  options_ = client_app_->options();
  if (engine_dir_.empty()) engine_dir_ = platform::JoinPath(platform::GetProgramFolder(), kEngineFolderName);

  // Without a GPU the DMA-BUF renderer paints late and costs CPU and memory; keep it where a GPU exists.
  if (!HasRenderNode()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) return false;

  if (!settings.cache_path.empty()) g_mkdir_with_parents(settings.cache_path.c_str(), 0700);
  if (g_log_fd < 0 && !settings.log_file.empty()) {
    // Only a plain file: a FIFO in its place would hold up the start, a link would lead the writes elsewhere.
    g_log_fd =
        open(settings.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (g_log_fd >= 0 && (fstat(g_log_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      close(g_log_fd);
      g_log_fd = -1;
    }
    g_log_set_writer_func(WriteEngineLog, nullptr, nullptr);
  }
  WriteLogLine(settings.no_sandbox ? "Web process sandbox: requested off (QUELLVARN_DISABLE_SANDBOX=1)."
                                   : "Web process sandbox: requested; whether it is in effect follows once the "
                                     "first web process runs.");

  settings_ = settings;
  started_ = true;
  return true;
}

void CefManager::FillSettings(const std::string& app_data_dir, EngineSettings& settings) {
  // Readable by its owner only: it holds cookies and local storage. Start-up has made it ready already (and refused
  // another user's); a folder still missing here is made the same way.
  data_dir_ = app_data_dir;
  settings.no_sandbox = g_strcmp0(g_getenv("QUELLVARN_DISABLE_SANDBOX"), "1") == 0;
  // No data folder: the engine keeps everything in memory and writes no log.
  if (app_data_dir.empty()) return;
  if (!platform::IsDirectory(app_data_dir)) g_mkdir_with_parents(app_data_dir.c_str(), 0700);
  settings.cache_path = platform::JoinPath(app_data_dir, "CefLocalStorage");
  settings.log_file = platform::JoinPath(app_data_dir, "cef.log");
}

std::uint64_t CefManager::WebProcessMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  const std::uint64_t machine_mb =
      pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) >> 20 : 0;
  return WebProcessMemoryLimitMb(machine_mb);
}

void CefManager::WriteLogLine(const std::string& line) {
  if (g_log_fd < 0) return;
  const std::string text = line + "\n";
  if (write(g_log_fd, text.data(), text.size()) < 0) return;
}

void CefManager::RequestQuit(int) {
  // The exit code is always 0; the request only waits for the browsers.
  if (browser_count_ == 0) {
    base::ThreadManager::PostQuit(base::kUiThreadId);
    return;
  }
  quit_requested_ = true;
}

void CefManager::IncrementBrowserCount() { ++browser_count_; }

void CefManager::DecrementBrowserCount() {
  if (browser_count_ == 0) return;
  if (--browser_count_ == 0 && quit_requested_) {
    quit_requested_ = false;
    base::ThreadManager::PostQuit(base::kUiThreadId);
  }
}

const std::vector<std::string>& CefManager::bridge_hosts() const { return bridge_hosts_; }

}  // namespace comp
