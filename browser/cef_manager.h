// The browser engine as a whole: its folder, start and shutdown, settings, and the quit that waits for browsers.
#pragma once

#include <string>
#include <vector>

#include "base/weak_callback.h"
#include "browser/engine_settings.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _GTlsCertificate GTlsCertificate;

namespace comp {

class ClientApp;

class CefManager : public base::SupportWeakCallback {
 public:
  static CefManager& Instance();

  // Puts the engine folder ("cef" beside the program) in front of PATH. When the folder is missing, shows the
  // message box and ends the process with 0.
  void PrepareLibraryPath();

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
  // False when the file holds no certificate or the engine has not started.
  bool TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts);
  // A load of `uri` failed on its certificate. When the host is one the trust was given for and the server
  // presented exactly the trusted, still valid certificate, the engine's network process has lost the trust (it
  // was restarted): the trust is given again and the answer is true, so that the caller retries the load once.
  bool RenewTrustAfterTlsFailure(const std::string& uri, GTlsCertificate* presented);

  // The hosts whose frames are offered ClientBridge ("host" or "host:port"). Replaces the list; every web process,
  // running or started later, gets it.
  void SetBridgeHosts(const std::vector<std::string>& hosts);
  // Adds the host of an http or https address (a window loads it) to that list.
  void AddBridgeHostOf(const std::string& address);
  const std::vector<std::string>& bridge_hosts() const;

  // Memory a web process may use before the engine ends it (its page then shows the crash handling).
  static constexpr unsigned kWebProcessMemoryLimitMb = 1536;
  // The engine folder that holds the web-process extension.
  const std::string& engine_dir() const { return engine_dir_; }
  ClientApp* client_app() const { return client_app_; }

 private:
  CefManager();
  ~CefManager() override;

  int browser_count_ = 0;
  bool quit_requested_ = false;  // the loop ends when browser_count_ next reaches zero
  std::string engine_dir_;
  ClientApp* client_app_ = nullptr;
};

}  // namespace comp
