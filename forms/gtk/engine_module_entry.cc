#include "forms/gtk/engine_module_entry.h"

#include <utility>

#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "forms/gtk/cef_form.h"
#include "forms/gtk/cef_game_form.h"
#include "forms/gtk/native_form_window.h"
#include "forms/rules/window_constants.h"
#include "forms/rules/zoom_memory.h"
#include "platform/module_path.h"

namespace forms {

namespace {

// The program's services (the UI loop's end, the desktop's browser) with the engine's own.
class Engine : public ProgramServices {
 public:
  void QuitWhenBrowsersClosed() override { comp::CefManager::Instance().RequestQuit(0); }
  void SetBridgeHosts(const std::vector<std::string>& hosts) override {
    comp::CefManager::Instance().SetBridgeHosts(hosts);
  }
  bool DataKeptInMemory() const override { return comp::CefManager::Instance().data_in_memory(); }
  void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) override {
    comp::CefManager::Instance().TrustCertificateForHosts(pem_file, hosts);
  }
  void WriteLogLine(const std::string& line) override { comp::CefManager::Instance().WriteLogLine(line); }

  ZoomMemory* GameZoomMemory() override {
    // Read once, when the first game opens; the data folder exists by then.
    const std::string& data_dir = comp::CefManager::Instance().data_dir();
    if (data_dir.empty()) return nullptr;  // data kept in memory: nothing is remembered
    if (!zoom_) zoom_ = std::make_unique<ZoomMemory>(platform::JoinPath(data_dir, kZoomFileName));
    return zoom_.get();
  }

 private:
  static constexpr char kZoomFileName[] = "zoom.ini";
  std::unique_ptr<ZoomMemory> zoom_;
};

class Windows : public EngineWindows {
 public:
  Windows() { comp::RegisterCefControl(); }

  AppServices& services() override { return EngineServices(); }

  LoginRules* MakeLoginWindow(ui::WindowImplBase* owner, const PlayerIdentity& identity,
                              const std::string& login_address, const HostSettings& hosts,
                              StartWindowHandle start) override {
    auto* login = new CefForm(identity, login_address, hosts);
    login->rules().SetStartWindow(std::move(start));
    if (!login->Create(owner, kLoginWindowClass)) {
      delete login;
      return nullptr;
    }
    return &login->rules();
  }

  GameRules* MakeGameWindow(const std::string& game_address, StartWindowHandle start) override {
    auto* game = new CefGameForm(game_address);
    game->rules().SetStartWindow(std::move(start));
    if (!game->Create(nullptr, kGameWindowClass)) {
      delete game;
      comp::CefManager::Instance().WriteLogLine(
          "Game window: could not be made (its skin \"game.xml\" could not be built); the login view stays.");
      return nullptr;
    }
    return &game->rules();
  }

  void Shutdown() override { comp::CefManager::Instance().Shutdown(); }
};

}  // namespace

AppServices& EngineServices() {
  static Engine engine;
  return engine;
}

EngineWindows& BrowserWindows() {
  static Windows windows;
  return windows;
}

}  // namespace forms

forms::EngineWindows* quellvarn_engine_windows() { return &forms::BrowserWindows(); }
