// Process entry: the display, the engine folder, the player's data folder, the engine, the UI thread, then shutdown
// in that order. The exit code is 0 on every path.
#include <glib.h>
#include <pango/pangocairo.h>

#include <ftw.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/engine_module.h"
#include "app/main_thread.h"
#include "app/startup.h"
#include "browser/cef_manager.h"
#include "platform/data_folder.h"
#include "platform/display_backend.h"
#include "platform/single_instance.h"

namespace {

// A private folder that is removed, with what the engine put in it, when the program ends.
struct TemporaryFolder {
  std::string path;
  TemporaryFolder() = default;
  explicit TemporaryFolder(std::string made) : path(std::move(made)) {}
  TemporaryFolder(TemporaryFolder&& o) noexcept : path(std::exchange(o.path, {})) {}
  TemporaryFolder& operator=(TemporaryFolder&& o) noexcept {
    std::swap(path, o.path);
    return *this;
  }
  ~TemporaryFolder() {
    if (path.empty()) return;
    nftw(
        path.c_str(),
        [](const char* entry, const struct stat*, int, struct FTW*) {
          remove(entry);
          return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
};

// Where the home folder is missing, the engine still needs one: a private folder in the temporary folder.
TemporaryFolder StandInHome() {
  char* made = g_dir_make_tmp("quellvarn-XXXXXX", nullptr);
  if (!made) return {};
  TemporaryFolder folder(made);
  g_free(made);
  return folder;
}

}  // namespace

int main(int, char**) {
  platform::SelectDisplayBackend();
  comp::CefManager& manager = comp::CefManager::Instance();
  manager.PrepareLibraryPath();

  // The desktop's startup id, read before GTK takes it: a start that hands over to a running client passes it on.
  const char* startup_id_env = g_getenv("DESKTOP_STARTUP_ID");
  const std::string startup_id = startup_id_env ? startup_id_env : "";

  std::string app_data_dir;
  TemporaryFolder stand_in_home;
  platform::SingleInstance instance;
  if (!comp::CefManager::IsEngineSubProcess()) {
    const platform::DataLocations locations = platform::LocateData(platform::ReadDataEnvironment());
    app_data_dir = locations.data_dir;
    const platform::DataFolderResult prepared = platform::PrepareDataFolder(app_data_dir, locations.own_root);
    if (prepared.status == platform::DataFolderStatus::kNotOurs ||
        prepared.status == platform::DataFolderStatus::kSymlink) {
      // Another user's cookies are not ours to read or write; a link could lead the client into a folder not its own.
      const std::string message = platform::DataFolderMessage(app_data_dir, prepared);
      std::fprintf(stderr, "quellvarn: %s\n", message.c_str());
      comp::CefManager::ShowNotice(message);
      return 0;
    }
    if (prepared.status != platform::DataFolderStatus::kReady) {
      // No place for the player's data at all (no home folder, one that cannot be written): the client runs with
      // its data in memory, and the login window says so too.
      std::fprintf(stderr,
                   "quellvarn: %s\nquellvarn: running with data kept in memory for this run (cookies and storage "
                   "are not kept).\n",
                   platform::DataFolderMessage(app_data_dir, prepared).c_str());
      app_data_dir.clear();
      stand_in_home = StandInHome();
      platform::EnsureHomeFolderExists(stand_in_home.path);
    } else {
      platform::EnsureHomeFolderExists(app_data_dir);
      // A second client on the same data folder would share and damage the first one's cookies and storage.
      const platform::SingleInstance::Outcome claimed = instance.Claim(app_data_dir, startup_id);
      if (claimed == platform::SingleInstance::Outcome::kHandedOver) return 0;
      if (claimed == platform::SingleInstance::Outcome::kRefused) {
        const std::string message = platform::SingleInstance::LockRefusedMessage(app_data_dir);
        std::fprintf(stderr, "quellvarn: %s\n", message.c_str());
        comp::CefManager::ShowNotice(message);
        return 0;
      }
    }
  }

  comp::EngineSettings settings;
  if (!manager.StartEngine(app_data_dir, settings)) return 0;
  // Fontconfig reads its configuration and caches on a thread of its own once the font map exists: begun now, that
  // runs beside the start window's creation instead of holding up its first paint. Not any earlier: the engine's
  // start still sets environment variables, and setenv while another thread reads the environment (that thread
  // does) can crash it.
  pango_cairo_font_map_get_default();
  // The start window's art likewise decodes beside GTK's styling and the window's creation.
  app::PrefetchStartArt();
  instance.Listen([](const std::string& id) { app::BringWindowsToFront(id); });

  auto thread = std::make_unique<MainThread>();
  thread->RunOnCurrentThreadWithLoop();
  app::ShutdownEngine();
  thread.reset();
  return 0;
}
