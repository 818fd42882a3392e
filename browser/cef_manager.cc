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
#include "bridge/bridge_hosts.h"
#include "bridge/protocol.h"
#include "browser/certificate_trust.h"
#include "browser/client_app.h"
#include "browser/quota_policy.h"
#include "platform/message_box.h"
#include "platform/module_path.h"

namespace comp {

namespace {

constexpr char kEngineFolderName[] = "cef";
// Used when PATH is not set at all: an empty entry would put the working directory on the search path.
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

struct EngineState {
  base::GObjectPtr<WebKitWebsiteDataManager> data_manager;
  base::GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<ClientApp> app;
  EngineOptions options;
  std::string engine_dir;
  base::SignalConnection init_extensions;
  std::vector<std::string> bridge_hosts;
  // The stand-in certificate and the hosts it was given for, to give it again to a restarted network process.
  base::GObjectPtr<GTlsCertificate> trusted_certificate;
  std::vector<std::string> trusted_hosts;
  bool sandbox_requested = false;
  bool sandbox_reported = false;
  // StartEngine succeeded; the context follows on first use, with the settings it was given.
  bool started = false;
  EngineSettings settings;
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

void ShowMessage(const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  platform::ShowMessageBox(nullptr, text, "提示", platform::MessageBoxIcon::kNone);
}

void WriteLogLine(const std::string& line) {
  if (g_log_fd < 0) return;
  const std::string text = line + "\n";
  if (write(g_log_fd, text.data(), text.size()) < 0) return;
}

GVariant* NewHostList(const std::vector<std::string>& hosts) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const std::string& host : hosts) g_variant_builder_add(&builder, "s", host.c_str());
  return g_variant_builder_end(&builder);
}

// What the process's children say about the web process: bubblewrap started it ("in effect"), or the engine
// started it itself ("not in effect"); nothing yet while it is being launched.
enum class SandboxSeen { kNothingYet, kInEffect, kNotInEffect };

SandboxSeen LookAtChildren() {
  const std::string self = std::to_string(getpid());
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (!dir) return SandboxSeen::kNothingYet;
  SandboxSeen seen = SandboxSeen::kNothingYet;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_ascii_isdigit(name[0])) continue;
    std::ifstream status(std::string("/proc/") + name + "/status");
    std::string line, comm;
    bool ours = false;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) comm = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("PPid:", 0) == 0) ours = line.substr(line.find_first_not_of(" \t", 5)) == self;
    }
    if (!ours) continue;
    std::ifstream in(std::string("/proc/") + name + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find("WebKitWebProcess") == std::string::npos) continue;
    if (comm == "bwrap") {
      seen = SandboxSeen::kInEffect;
      break;
    }
    seen = SandboxSeen::kNotInEffect;
  }
  g_dir_close(dir);
  return seen;
}

// Writes once, to cef.log, whether the first web process runs in the bubblewrap sandbox. The engine may run it
// without one although it was asked to (it does so inside containers it recognises), so the answer comes from the
// process tree: with the sandbox our child is bwrap, which runs the web process; without it the web process is our
// child itself. Looked at every 100 ms for at most 10 s after the launch begins.
void ReportSandboxOnce() {
  EngineState& state = State();
  if (state.sandbox_reported) return;
  state.sandbox_reported = true;
  auto* tries = new int(0);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        int& n = *static_cast<int*>(data);
        const SandboxSeen seen = LookAtChildren();
        if (seen == SandboxSeen::kNothingYet && ++n < 100) return G_SOURCE_CONTINUE;
        const bool requested = State().sandbox_requested;
        if (seen == SandboxSeen::kInEffect) {
          WriteLogLine("Web process sandbox: in effect (bubblewrap runs the web process).");
        } else if (!requested) {
          WriteLogLine("Web process sandbox: NOT in effect (turned off by QUELLVARN_DISABLE_SANDBOX=1).");
        } else if (seen == SandboxSeen::kNotInEffect) {
          WriteLogLine("Web process sandbox: NOT in effect: the engine started the web process without bubblewrap.");
        } else {
          WriteLogLine("Web process sandbox: unknown (no web process was seen).");
        }
        return G_SOURCE_REMOVE;
      },
      tries, [](gpointer data) { delete static_cast<int*>(data); });
}

void OnInitializeWebExtensions(WebKitWebContext* context, gpointer) {
  const EngineState& state = State();
  const std::string& dir = state.engine_dir;
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(s@as)", dir.c_str(), NewHostList(state.bridge_hosts)));
  ReportSandboxOnce();
}

// Applies the stand-in certificate to every host it was given for that it is valid for now.
void ApplyTrust() {
  EngineState& state = State();
  if (!state.context || !state.trusted_certificate) return;
  const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
  for (const std::string& host : state.trusted_hosts) {
    const std::string name = HostWithoutPort(host);
    if (name.empty()) continue;
    if (CheckStandInCertificate(state.trusted_certificate.get(), host, now) != StandInProblem::kNone) continue;
    webkit_web_context_allow_tls_certificate_for_host(state.context.get(), state.trusted_certificate.get(),
                                                      name.c_str());
  }
}

// The engine's context and its data manager. Made on first use rather than at start: setting up the cookie storage
// launches the engine's network process, which would otherwise start up beside the start window's first paint.
void CreateContext(EngineState& state) {
  // The engine never asks about single storage requests; its per-origin share of the volume is set so that it
  // lands on the same 20 MiB the quota rule grants.
  state.data_manager = base::GObjectPtr<WebKitWebsiteDataManager>::Adopt(
      webkit_website_data_manager_new("base-data-directory", state.settings.cache_path.c_str(), "base-cache-directory",
                                      state.settings.cache_path.c_str(), "origin-storage-ratio",
                                      OriginStorageRatioForPath(state.settings.cache_path.c_str()), nullptr));
  std::string cookies = platform::JoinPath(state.settings.cache_path, "Cookies");
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(state.data_manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // A page that allocates without end makes its web process end at the limit, instead of growing until the
  // system runs out; the browser control then handles it like any other end of its web process.
  std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
      webkit_memory_pressure_settings_new(), &webkit_memory_pressure_settings_free);
  webkit_memory_pressure_settings_set_memory_limit(memory.get(), CefManager::kWebProcessMemoryLimitMb);
  webkit_memory_pressure_settings_set_kill_threshold(memory.get(), 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), 0.5);
  state.context = base::GObjectPtr<WebKitWebContext>::Adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", state.data_manager.get(),
                                      "memory-pressure-settings", memory.get(), nullptr)));
  webkit_web_context_set_cache_model(state.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  webkit_web_context_set_sandbox_enabled(state.context.get(), !state.settings.no_sandbox);
  webkit_web_context_add_path_to_sandbox(state.context.get(), state.engine_dir.c_str(), TRUE);
  state.init_extensions =
      base::SignalConnection(state.context.get(), g_signal_connect(state.context.get(), "initialize-web-extensions",
                                                                   G_CALLBACK(OnInitializeWebExtensions), nullptr));
  ApplyTrust();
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
    ShowMessage("请解压Cef.rar压缩包");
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
  state.sandbox_requested = !settings.no_sandbox;
  state.sandbox_reported = false;
  WriteLogLine(settings.no_sandbox ? "Web process sandbox: requested off (QUELLVARN_DISABLE_SANDBOX=1)."
                                   : "Web process sandbox: requested; whether it is in effect follows once the "
                                     "first web process runs.");

  state.settings = settings;
  state.started = true;
  return true;
}

void CefManager::FillSettings(const std::string& app_data_dir, EngineSettings& settings) {
  // Readable by its owner only: it holds cookies and local storage. Start-up has made it ready already (and refused
  // another user's); a folder still missing here is made the same way.
  if (!platform::IsDirectory(app_data_dir)) g_mkdir_with_parents(app_data_dir.c_str(), 0700);
  settings.no_sandbox = g_strcmp0(g_getenv("QUELLVARN_DISABLE_SANDBOX"), "1") == 0;
  settings.cache_path = platform::JoinPath(app_data_dir, "CefLocalStorage");
  settings.log_file = platform::JoinPath(app_data_dir, "cef.log");
}

void CefManager::Shutdown() {
  EngineState& state = State();
  state.started = false;
  state.init_extensions.Disconnect();
  state.trusted_certificate.reset();
  state.context.reset();
  state.data_manager.reset();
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

bool CefManager::TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) {
  if (!State().started || pem_file.empty()) return false;
  GError* raw_error = nullptr;
  auto certificate = base::GObjectPtr<GTlsCertificate>::Adopt(g_tls_certificate_new_from_file(pem_file.c_str(), &raw_error));
  base::GErrorPtr error(raw_error);
  if (!certificate) return false;
  EngineState& state = State();
  state.trusted_certificate = std::move(certificate);
  state.trusted_hosts = hosts;
  ApplyTrust();
  return true;
}

bool CefManager::RenewTrustAfterTlsFailure(const std::string& uri, GTlsCertificate* presented) {
  EngineState& state = State();
  if (!state.context || !state.trusted_certificate || !presented) return false;
  if (!g_tls_certificate_is_same(presented, state.trusted_certificate.get())) return false;
  const std::string host = BridgeHostOf(uri);
  const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
  for (const std::string& trusted : state.trusted_hosts) {
    if (HostWithoutPort(trusted) != HostWithoutPort(host)) continue;
    if (CheckStandInCertificate(presented, trusted, now) != StandInProblem::kNone) return false;
    ApplyTrust();
    return true;
  }
  return false;
}

void CefManager::SetBridgeHosts(const std::vector<std::string>& hosts) {
  EngineState& state = State();
  state.bridge_hosts = hosts;
  if (!state.context) return;
  auto message = base::GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(
      bridge_protocol::kBridgeHosts, g_variant_new("(@as)", NewHostList(hosts))));
  webkit_web_context_send_message_to_all_extensions(state.context.get(), message.get());
}

void CefManager::AddBridgeHostOf(const std::string& address) {
  const std::string host = BridgeHostOf(address);
  if (host.empty()) return;
  std::vector<std::string> hosts = State().bridge_hosts;
  for (const std::string& known : hosts) {
    if (known == host) return;
  }
  hosts.push_back(host);
  SetBridgeHosts(hosts);
}

const std::vector<std::string>& CefManager::bridge_hosts() const { return State().bridge_hosts; }

WebKitWebContext* CefManager::GetWebContext() const {
  EngineState& state = State();
  if (!state.context && state.started) CreateContext(state);
  return state.context.get();
}

void CefManager::ApplyBrowserSettings(WebKitSettings* settings) const {
  const EngineOptions& options = State().options;
  webkit_settings_set_enable_webgl(settings, options.enable_webgl);
  // Every pop-up request reaches the browser handler, which decides; none opens a window by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

}  // namespace comp
