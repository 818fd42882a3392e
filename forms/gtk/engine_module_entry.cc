#include "forms/gtk/engine_module_entry.h"

#include <memory>
#include <utility>

#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "forms/gtk/cef_form.h"
#include "forms/gtk/cef_game_form.h"
#include "forms/gtk/native_form_window.h"
#include "forms/rules/window_constants.h"
#include "forms/rules/zoom_memory.h"
#include "platform/module_path.h"
#include "skin/gtk/open_window.h"

namespace forms {

namespace {

// The engine's services, with the program's own (the UI loop's end, the desktop's browser).
class Engine : public AppServices {
 public:
  void Quit() override { program_.Quit(); }
  void QuitWhenBrowsersClosed() override { comp::CefManager::Instance().RequestQuit(0); }
  void SetBridgeHosts(const std::vector<std::string>& hosts) override {
    comp::CefManager::Instance().SetBridgeHosts(hosts);
  }
  bool DataKeptInMemory() const override { return comp::CefManager::Instance().data_in_memory(); }
  void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) override {
    comp::CefManager::Instance().TrustCertificateForHosts(pem_file, hosts);
  }
  void OpenInSystemBrowser(const std::string& url) override { program_.OpenInSystemBrowser(url); }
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
  ProgramServices program_;
  std::unique_ptr<ZoomMemory> zoom_;
};

class Windows : public EngineWindows {
 public:
  Windows() { comp::RegisterCefControl(); }

  AppServices& services() override { return engine_; }

  LoginRules* MakeLoginWindow(FormWindow& owner, const PlayerIdentity& identity, const std::string& login_address,
                              const HostSettings& hosts, StartWindowHandle start) override {
    // Its rules set no title: the login window keeps its class as its title.
    CefForm* login =
        ui::OpenWindow(std::make_unique<CefForm>(engine_, std::move(start), identity, login_address, hosts),
                       owner.native_window(), kLoginWindowClass);
    return login ? &login->rules() : nullptr;
  }

  GameRules* MakeGameWindow(const std::string& game_address, StartWindowHandle start) override {
    // Its rules give it the game's title.
    CefGameForm* game = ui::OpenWindow(std::make_unique<CefGameForm>(engine_, std::move(start), game_address), nullptr);
    if (!game) {
      engine_.WriteLogLine(
          "Game window: could not be made (its skin \"game.xml\" could not be built); the login view stays.");
      return nullptr;
    }
    return &game->rules();
  }

  void Shutdown() override { comp::CefManager::Instance().Shutdown(); }

 private:
  Engine engine_;
};

}  // namespace

}  // namespace forms

// Once per process; the first call registers the browser control's skin element.
forms::EngineWindows* quellvarn_engine_windows() {
  static forms::Windows windows;
  return &windows;
}
