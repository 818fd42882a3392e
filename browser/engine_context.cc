// The engine's context, made on first use, and what drives it: the bridge hosts every web process gets, the trust
// for a stand-in certificate, the settings of each view, and the report on the web-process sandbox.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/gobject_ptr.h"
#include "bridge/bridge_hosts.h"
#include "bridge/protocol.h"
#include "browser/cef_manager.h"
#include "browser/certificate_trust.h"
#include "browser/network_process_watch.h"
#include "browser/quota_policy.h"
#include "platform/bounded_file.h"
#include "platform/module_path.h"

namespace comp {

namespace {

// A PEM certificate, even with its chain, is a few KiB.
constexpr std::size_t kMaxCertificateFileBytes = 1024 * 1024;

// A file name as one line of the log: a line break or other control character in it cannot start a line of its own.
std::string LoggablePath(const std::string& path) {
  std::string out = path;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

struct ContextState {
  base::GObjectPtr<WebKitWebsiteDataManager> data_manager;
  base::GObjectPtr<WebKitWebContext> context;
  base::SignalConnection init_extensions;
  std::unique_ptr<NetworkProcessWatch> network_watch;
  bool sandbox_reported = false;
};

ContextState& State() {
  static ContextState state;
  return state;
}

GVariant* NewHostList(const std::vector<std::string>& hosts) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const std::string& host : hosts) g_variant_builder_add(&builder, "s", host.c_str());
  return g_variant_builder_end(&builder);
}

GVariant* NewGameHostLists(const std::map<int, std::vector<std::string>>& grants) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("aas"));
  for (const auto& [grant, hosts] : grants) g_variant_builder_add_value(&builder, NewHostList(hosts));
  return g_variant_builder_end(&builder);
}

// What the process's children say about the web process: bubblewrap started it ("in effect"), or the engine
// started it itself ("not in effect"); nothing yet while it is being launched.
enum class SandboxSeen { kNothingYet, kInEffect, kNotInEffect };

SandboxSeen LookAtChildren() {
  SandboxSeen seen = SandboxSeen::kNothingYet;
  for (const ChildProcess& child : ChildProcesses()) {
    if (child.command_line.find("WebKitWebProcess") == std::string::npos) continue;
    if (child.name == "bwrap") return SandboxSeen::kInEffect;
    seen = SandboxSeen::kNotInEffect;
  }
  return seen;
}

// Writes once, to cef.log, whether the first web process runs in the bubblewrap sandbox. The engine may run it
// without one although it was asked to (it does so inside containers it recognises), so the answer comes from the
// process tree: with the sandbox our child is bwrap, which runs the web process; without it the web process is our
// child itself. Looked at every 100 ms for at most 10 s after the launch begins.
void ReportSandboxOnce(bool requested) {
  ContextState& state = State();
  if (state.sandbox_reported) return;
  state.sandbox_reported = true;
  struct Watch {
    int tries = 0;
    bool requested;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        Watch& watch = *static_cast<Watch*>(data);
        const SandboxSeen seen = LookAtChildren();
        if (seen == SandboxSeen::kNothingYet && ++watch.tries < 100) return G_SOURCE_CONTINUE;
        CefManager& manager = CefManager::Instance();
        if (seen == SandboxSeen::kInEffect) {
          manager.WriteLogLine("Web process sandbox: in effect (bubblewrap runs the web process).");
        } else if (!watch.requested) {
          manager.WriteLogLine("Web process sandbox: NOT in effect (turned off by QUELLVARN_DISABLE_SANDBOX=1).");
        } else if (seen == SandboxSeen::kNotInEffect) {
          manager.WriteLogLine(
              "Web process sandbox: NOT in effect: the engine started the web process without bubblewrap.");
        } else {
          manager.WriteLogLine("Web process sandbox: unknown (no web process was seen).");
        }
        return G_SOURCE_REMOVE;
      },
      new Watch{0, requested}, [](gpointer data) { delete static_cast<Watch*>(data); });
}

}  // namespace

// The context's signal handlers reach the manager's private state through these.
struct EngineContextAccess {
  static void OnInitializeWebExtensions(WebKitWebContext* context, gpointer) {
    const CefManager& manager = CefManager::Instance();
    const std::string& dir = manager.engine_dir_;
    webkit_web_context_set_web_extensions_directory(context, dir.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(s@as@aas)", dir.c_str(), NewHostList(manager.bridge_hosts_),
                               NewGameHostLists(manager.bridge_grants_)));
    ReportSandboxOnce(!manager.settings_.no_sandbox);
  }

  // Applies the stand-in certificate to every host it was given for that it is valid for now.
  static void ApplyTrust(const CefManager& manager) {
    ContextState& state = State();
    if (!state.context || !manager.trusted_certificate_) return;
    const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
    for (const std::string& host : manager.trusted_hosts_) {
      const std::string name = HostWithoutPort(host);
      if (name.empty()) continue;
      if (CheckStandInCertificate(manager.trusted_certificate_.get(), host, now) != StandInProblem::kNone) continue;
      webkit_web_context_allow_tls_certificate_for_host(state.context.get(), manager.trusted_certificate_.get(),
                                                        name.c_str());
    }
  }

  // The engine's context and its data manager. Made on first use rather than at start: setting up the cookie
  // storage launches the engine's network process, which would otherwise start up beside the start window's first
  // paint.
  static void CreateContext(const CefManager& manager) {
    ContextState& state = State();
    const EngineSettings& settings = manager.settings_;
    // The network process keeps what pages hand it (blobs above all) for every page at once: it gets a limit too,
    // at which it ends. The engine starts the next one when it is needed; the watch below gives it the trust.
    // Set before the data manager exists, so that its network process starts with it.
    {
      std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> network(
          webkit_memory_pressure_settings_new(), &webkit_memory_pressure_settings_free);
      webkit_memory_pressure_settings_set_memory_limit(network.get(), CefManager::kNetworkProcessMemoryLimitMb);
      webkit_memory_pressure_settings_set_kill_threshold(network.get(), 1.0);
      webkit_memory_pressure_settings_set_poll_interval(network.get(), 0.5);
      webkit_website_data_manager_set_memory_pressure_settings(network.get());
    }
    // The engine never asks about single storage requests; its per-origin share of the volume is set so that it
    // lands on the same 20 MiB the quota rule grants.
    if (settings.cache_path.empty()) {
      // No data folder could be made: cookies and storage last for this run only.
      state.data_manager =
          base::GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new_ephemeral());
    } else {
      state.data_manager = base::GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
          "base-data-directory", settings.cache_path.c_str(), "base-cache-directory", settings.cache_path.c_str(),
          "origin-storage-ratio", OriginStorageRatioForPath(settings.cache_path.c_str()), nullptr));
      std::string cookies = platform::JoinPath(settings.cache_path, "Cookies");
      webkit_cookie_manager_set_persistent_storage(
          webkit_website_data_manager_get_cookie_manager(state.data_manager.get()), cookies.c_str(),
          WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // A page that allocates without end makes its web process end at the limit, instead of growing until the
    // system runs out; the browser control then handles it like any other end of its web process.
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
        webkit_memory_pressure_settings_new(), &webkit_memory_pressure_settings_free);
    const unsigned limit_mb = static_cast<unsigned>(CefManager::WebProcessMemoryLimit());
    webkit_memory_pressure_settings_set_memory_limit(memory.get(), limit_mb);
    // Each threshold must stay below the next one at every step: the higher ones first.
    webkit_memory_pressure_settings_set_strict_threshold(memory.get(), kMemoryStrictThreshold);
    webkit_memory_pressure_settings_set_conservative_threshold(memory.get(), kMemoryConservativeThreshold);
    webkit_memory_pressure_settings_set_kill_threshold(memory.get(), kMemoryKillThreshold);
    webkit_memory_pressure_settings_set_poll_interval(memory.get(), kMemoryPollSeconds);
    CefManager::Instance().WriteLogLine("Web process memory limit: " + std::to_string(limit_mb) + " MB.");
    state.context = base::GObjectPtr<WebKitWebContext>::Adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", state.data_manager.get(),
                                        "memory-pressure-settings", memory.get(), nullptr)));
    webkit_web_context_set_cache_model(state.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    webkit_web_context_set_sandbox_enabled(state.context.get(), !settings.no_sandbox);
    webkit_web_context_add_path_to_sandbox(state.context.get(), manager.engine_dir_.c_str(), TRUE);
    state.init_extensions = base::SignalConnection(
        state.context.get(),
        g_signal_connect(state.context.get(), "initialize-web-extensions", G_CALLBACK(OnInitializeWebExtensions),
                         nullptr));
    ApplyTrust(manager);
    WatchNetworkProcess();
  }

  // A network process that ends takes the trust for the stand-in certificate with it, and the engine does not give
  // it to the next one: pages already shown would fail every request to the configured hosts until they navigate.
  // The next process is started at once, and gets the trust before the pages ask it for anything.
  static void WatchNetworkProcess() {
    NetworkProcessWatch::Callbacks callbacks;
    callbacks.started = [](pid_t) { ApplyTrust(CefManager::Instance()); };
    callbacks.wanted = [] { ApplyTrust(CefManager::Instance()); };
    callbacks.ended = [](pid_t) {
      CefManager::Instance().WriteLogLine("Network process ended; the engine starts another.");
    };
    State().network_watch = std::make_unique<NetworkProcessWatch>(std::move(callbacks));
    State().network_watch->Find();
  }
};

void CefManager::Shutdown() {
  ContextState& state = State();
  started_ = false;
  state.init_extensions.Disconnect();
  // Before the context goes: its network process ends with it, and no other is wanted.
  state.network_watch.reset();
  trusted_certificate_.reset();
  state.context.reset();
  state.data_manager.reset();
}

bool CefManager::TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) {
  if (!started_ || pem_file.empty()) return false;
  // Read on the UI thread at start: a FIFO, a device or a huge file named here must neither block nor fill memory.
  const platform::BoundedFile file = platform::ReadBoundedFile(pem_file, kMaxCertificateFileBytes);
  if (file.problem != platform::BoundedFileProblem::kNone) {
    WriteLogLine("Certificate from config.ini not used: " + LoggablePath(pem_file) + ": " +
                 platform::DescribeBoundedFileProblem(file) + ".");
    return false;
  }
  GError* raw_error = nullptr;
  auto certificate = base::GObjectPtr<GTlsCertificate>::Adopt(
      g_tls_certificate_new_from_pem(file.bytes.data(), static_cast<gssize>(file.bytes.size()), &raw_error));
  base::GErrorPtr error(raw_error);
  if (!certificate) {
    // The parser's message is left out: the file may hold a private key beside the certificate.
    WriteLogLine("Certificate from config.ini not used: " + LoggablePath(pem_file) + ": no PEM certificate in it.");
    return false;
  }
  trusted_certificate_ = std::move(certificate);
  trusted_hosts_ = hosts;
  EngineContextAccess::ApplyTrust(*this);
  return true;
}

bool CefManager::RenewTrustAfterTlsFailure(const std::string& uri, GTlsCertificate* presented) {
  if (!State().context || !trusted_certificate_ || !presented) return false;
  if (!g_tls_certificate_is_same(presented, trusted_certificate_.get())) return false;
  const std::string host = BridgeHostOf(uri);
  const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
  for (const std::string& trusted : trusted_hosts_) {
    if (HostWithoutPort(trusted) != HostWithoutPort(host)) continue;
    if (CheckStandInCertificate(presented, trusted, now) != StandInProblem::kNone) return false;
    EngineContextAccess::ApplyTrust(*this);
    return true;
  }
  return false;
}

void CefManager::SetBridgeHosts(const std::vector<std::string>& hosts) {
  bridge_hosts_ = hosts;
  SendBridgeHosts();
}

void CefManager::SendBridgeHosts() {
  ContextState& state = State();
  if (!state.context) return;
  auto message = base::GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(
      bridge_protocol::kBridgeHosts,
      g_variant_new("(@as@aas)", NewHostList(bridge_hosts_), NewGameHostLists(bridge_grants_))));
  webkit_web_context_send_message_to_all_extensions(state.context.get(), message.get());
}

int CefManager::OpenBridgeGrant() {
  const int grant = ++last_bridge_grant_;
  bridge_grants_[grant];
  return grant;
}

void CefManager::AddToBridgeGrant(int grant, const std::string& address) {
  auto it = bridge_grants_.find(grant);
  const std::string host = BridgeHostOf(address);
  if (it == bridge_grants_.end() || host.empty() || BridgeGrantHasHostOf(grant, address)) return;
  it->second.push_back(host);
  SendBridgeHosts();
}

bool CefManager::BridgeGrantHasHostOf(int grant, const std::string& address) const {
  auto it = bridge_grants_.find(grant);
  return it != bridge_grants_.end() && IsBridgeAddress(address, it->second);
}

void CefManager::CloseBridgeGrant(int grant) {
  auto it = bridge_grants_.find(grant);
  if (it == bridge_grants_.end()) return;
  const bool had_hosts = !it->second.empty();
  bridge_grants_.erase(it);
  if (had_hosts) SendBridgeHosts();
}

WebKitWebContext* CefManager::GetWebContext() const {
  ContextState& state = State();
  if (!state.context && started_) EngineContextAccess::CreateContext(*this);
  return state.context.get();
}

void CefManager::ApplyBrowserSettings(WebKitSettings* settings) const {
  webkit_settings_set_enable_webgl(settings, options_.enable_webgl);
  // Every pop-up request reaches the browser handler, which decides; none opens a window by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

}  // namespace comp
