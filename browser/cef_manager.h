// The browser engine as a whole: its folder, start and shutdown, settings, and the quit that waits for browsers.
//
// The program's start uses only what needs none of the engine's libraries (the folder, the environment, GTK, the log):
// cef_manager.cc. What makes and drives the engine's context is in engine_context.cc, which the program loads with the
// windows that hold a browser once the start window is on screen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "base/weak_callback.h"
#include "browser/client_app.h"
#include "browser/engine_settings.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _GTlsCertificate GTlsCertificate;

namespace comp {

struct EngineContextAccess;

class CefManager : public base::SupportWeakCallback {
 public:
  static CefManager& Instance();
  // What the main process's switches asked of the engine.
  const EngineOptions& options() const { return options_; }

  // Puts the engine folder ("cef" beside the program) in front of PATH. When the folder is missing, shows the
  // message box and ends the process with 0.
  void PrepareLibraryPath();

  // What the player is told when the engine's files are missing from the program folder.
  static constexpr char kEngineMissingText[] = "请解压Cef.rar压缩包";

  // Whether this launch carries an engine sub-process switch ("--type=...").
  static bool IsEngineSubProcess();
  // A modal message box with the caption "提示", shown before any window exists (nothing when there is no display).
  static void ShowNotice(const std::string& text);

  // In an engine sub-process launch (a "--type=" switch) returns false at once. Otherwise fills the settings and
  // starts the engine; returns whether it started.
  bool StartEngine(const std::string& app_data_dir, EngineSettings& settings);
  void FillSettings(const std::string& app_data_dir, EngineSettings& settings);
  // Releases the engine (after the UI loop has ended).
  void Shutdown();
  // Appends a line to the engine's log (cef.log) once the engine has started.
  void WriteLogLine(const std::string& line);

  // Ends the UI loop once no browser is alive: at once, or when the last browser closes.
  void RequestQuit(int exit_code);
  void IncrementBrowserCount();
  void DecrementBrowserCount();
  int browser_count() const { return browser_count_; }

  // The engine context every browser of the process is created in; null before StartEngine succeeded. It is made on
  // the first call after that (its network process starts then), so that nothing of it runs before the first window
  // is on screen.
  WebKitWebContext* GetWebContext() const;
  // Applies the engine-wide browser settings (the switches' meanings) to a new view's settings.
  void ApplyBrowserSettings(WebKitSettings* settings) const;
  // Lets the certificate of a PEM file stand in for a trusted issuer on these hosts only (a ":port" suffix is
  // ignored): the engine accepts it there when the server presents exactly this certificate. It is applied only
  // to hosts it names and only while it is valid (not expired, not before its start); every other check stays.
  // False when the file holds no certificate or the engine has not started. Only a regular file of up to 1 MiB is
  // read; anything else, and a file without a certificate, is refused with a line in cef.log.
  bool TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts);
  // A load of `uri` failed on its certificate. When the host is one the trust was given for and the server
  // presented exactly the trusted, still valid certificate, the engine's network process has lost the trust (it
  // was restarted): the trust is given again and the answer is true, so that the caller retries the load once.
  bool RenewTrustAfterTlsFailure(const std::string& uri, GTlsCertificate* presented);

  // The configured hosts whose frames, and their subdomains' frames, are offered ClientBridge in every page ("host"
  // or "host:port"). Replaces the list; every web process, running or started later, gets it.
  void SetBridgeHosts(const std::vector<std::string>& hosts);
  const std::vector<std::string>& bridge_hosts() const;
  // The hosts one game window offers ClientBridge to, in its own pages only (see BridgeHostList): opened empty,
  // grown with the hosts of addresses, closed with the window's browser.
  int OpenBridgeGrant();
  void AddToBridgeGrant(int grant, const std::string& address);
  bool BridgeGrantHasHostOf(int grant, const std::string& address) const;
  void CloseBridgeGrant(int grant);

  // The player's data folder could not be made: cookies and storage live in memory for this run.
  bool data_in_memory() const { return started_ && settings_.cache_path.empty(); }
  // Memory a web process may use before the engine ends it, for this machine (WebProcessMemoryLimitMb).
  static std::uint64_t WebProcessMemoryLimit();
  // Memory the network process may use before the engine ends it. It holds what every page hands it (a page's
  // blobs above all); the engine starts another when one is needed, and the client gives that one its trust.
  static constexpr unsigned kNetworkProcessMemoryLimitMb = 1024;
  // The player's data folder ("cef_temp"), once the settings were filled; empty while data is kept in memory.
  const std::string& data_dir() const { return data_dir_; }
  // The engine folder that holds the web-process extension.
  const std::string& engine_dir() const { return engine_dir_; }
  ClientApp* client_app() const { return client_app_.get(); }

 private:
  friend struct EngineContextAccess;
  CefManager();
  ~CefManager() override;
  void SendBridgeHosts();

  int browser_count_ = 0;
  bool quit_requested_ = false;  // the loop ends when browser_count_ next reaches zero
  std::string engine_dir_;
  std::string data_dir_;
  std::unique_ptr<ClientApp> client_app_;
  // StartEngine succeeded; the context follows on first use, with these settings and options.
  bool started_ = false;
  EngineSettings settings_;
  EngineOptions options_;
  std::vector<std::string> bridge_hosts_;
  std::map<int, std::vector<std::string>> bridge_grants_;
  int last_bridge_grant_ = 0;
  // The stand-in certificate and the hosts it was given for, to give it again to a restarted network process.
  base::GObjectPtr<GTlsCertificate> trusted_certificate_;
  std::vector<std::string> trusted_hosts_;
};

}  // namespace comp
