#include "browser/cef_manager.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/gobject_ptr.h"
#include "base/thread_manager.h"
#include "browser/client_app.h"
#include "browser/quota_policy.h"
#include "platform/module_path.h"

namespace comp {

namespace {

constexpr char kEngineFolderName[] = "cef";
constexpr auto kQuitRecheck = std::chrono::milliseconds(500);
// Used when PATH is not set at all: an empty entry would put the working directory on the search path.
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

struct EngineState {
  base::GObjectPtr<WebKitWebsiteDataManager> data_manager;
  base::GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<ClientApp> app;
  EngineOptions options;
  std::string engine_dir;
  base::SignalConnection init_extensions;
};

EngineState& State() {
  static EngineState state;
  return state;
}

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

void ShowMissingEngineMessage() {
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                             "请解压Cef.rar压缩包");
  gtk_window_set_title(GTK_WINDOW(dialog), "提示");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void OnInitializeWebExtensions(WebKitWebContext* context, gpointer) {
  const std::string& dir = State().engine_dir;
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(dir.c_str()));
}

}  // namespace

CefManager& CefManager::Instance() {
  static CefManager* manager = new CefManager();  // lives until the process ends
  return *manager;
}

CefManager::CefManager() = default;
CefManager::~CefManager() = default;

void CefManager::PrepareLibraryPath() {
  engine_dir_ = platform::JoinPath(platform::GetProgramFolder(), kEngineFolderName);
  if (!platform::IsDirectory(engine_dir_)) {
    ShowMissingEngineMessage();
    std::exit(0);
  }
  const char* old_path = g_getenv("PATH");
  std::string path = engine_dir_ + ":" + (old_path ? old_path : kDefaultSearchPath);
  g_setenv("PATH", path.c_str(), TRUE);
}

bool CefManager::StartEngine(const std::string& app_data_dir, EngineSettings& settings) {
  EngineState& state = State();
  state.app = std::make_unique<ClientApp>();
  client_app_ = state.app.get();
  std::string process_type = ReadProcessType();
  state.app->OnBeforeCommandLineProcessing(process_type);
  // The engine runs its own helper processes; a launch of ours with a sub-process switch has nothing to do.
  if (!process_type.empty()) return false;

  FillSettings(app_data_dir, settings);
  state.options = state.app->options();
  state.engine_dir = engine_dir_.empty()
                         ? platform::JoinPath(platform::GetProgramFolder(), kEngineFolderName)
                         : engine_dir_;
  engine_dir_ = state.engine_dir;

  if (state.options.force_device_scale_factor_one) {
    g_setenv("GDK_SCALE", "1", TRUE);
    g_setenv("GDK_DPI_SCALE", "1", TRUE);
  }
  // Without a GPU the DMA-BUF renderer paints late and costs CPU and memory; keep it where a GPU exists.
  if (!HasRenderNode()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) return false;

  g_mkdir_with_parents(settings.cache_path.c_str(), 0700);
  if (g_log_fd < 0 && !settings.log_file.empty()) {
    g_log_fd = open(settings.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    g_log_set_writer_func(WriteEngineLog, nullptr, nullptr);
  }

  // The engine never asks about single storage requests; its per-origin share of the volume is set so that it
  // lands on the same 20 MiB the quota rule grants.
  state.data_manager = base::GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
      "base-data-directory", settings.cache_path.c_str(), "base-cache-directory", settings.cache_path.c_str(),
      "origin-storage-ratio", OriginStorageRatioForPath(settings.cache_path.c_str()), nullptr));
  std::string cookies = platform::JoinPath(settings.cache_path, "Cookies");
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(state.data_manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  state.context = base::GObjectPtr<WebKitWebContext>::Adopt(
      webkit_web_context_new_with_website_data_manager(state.data_manager.get()));
  webkit_web_context_set_cache_model(state.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  webkit_web_context_set_sandbox_enabled(state.context.get(), !settings.no_sandbox);
  webkit_web_context_add_path_to_sandbox(state.context.get(), state.engine_dir.c_str(), TRUE);
  state.init_extensions = base::SignalConnection(
      state.context.get(),
      g_signal_connect(state.context.get(), "initialize-web-extensions", G_CALLBACK(OnInitializeWebExtensions), nullptr));
  return true;
}

void CefManager::FillSettings(const std::string& app_data_dir, EngineSettings& settings) {
  // Created readable by its owner only: it holds cookies and local storage. An existing folder is left as it is.
  if (!platform::IsDirectory(app_data_dir)) g_mkdir_with_parents(app_data_dir.c_str(), 0700);
  settings.no_sandbox = g_strcmp0(g_getenv("QUELLVARN_DISABLE_SANDBOX"), "1") == 0;
  settings.cache_path = platform::JoinPath(app_data_dir, "CefLocalStorage");
  settings.log_file = platform::JoinPath(app_data_dir, "cef.log");
}

void CefManager::Shutdown() {
  EngineState& state = State();
  state.init_extensions.Disconnect();
  state.context.reset();
  state.data_manager.reset();
}

void CefManager::RequestQuit(int exit_code) {
  if (browser_count_ == 0) {
    base::ThreadManager::PostQuit(base::kUiThreadId);
    return;
  }
  base::ThreadManager::PostWeakDelayedTask(
      base::kUiThreadId, *this, [this, exit_code]() { RequestQuit(exit_code); }, kQuitRecheck);
}

void CefManager::IncrementBrowserCount() { ++browser_count_; }

void CefManager::DecrementBrowserCount() {
  if (browser_count_ > 0) --browser_count_;
}

bool CefManager::TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) {
  WebKitWebContext* context = GetWebContext();
  if (!context || pem_file.empty()) return false;
  GError* raw_error = nullptr;
  auto certificate = base::GObjectPtr<GTlsCertificate>::Adopt(g_tls_certificate_new_from_file(pem_file.c_str(), &raw_error));
  base::GErrorPtr error(raw_error);
  if (!certificate) return false;
  for (const std::string& host : hosts) {
    std::string name = host.substr(0, host.find(':'));
    if (!name.empty()) webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), name.c_str());
  }
  return true;
}

WebKitWebContext* CefManager::GetWebContext() const { return State().context.get(); }

void CefManager::ApplyBrowserSettings(WebKitSettings* settings) const {
  const EngineOptions& options = State().options;
  webkit_settings_set_enable_webgl(settings, options.enable_webgl);
  // Every pop-up request reaches the browser handler, which decides; none opens a window by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

}  // namespace comp
