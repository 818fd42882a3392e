// Process entry: the engine folder, the engine, the UI thread, then shutdown in that order. The exit code is 0 on
// every path.
#include <memory>

#include "app/main_thread.h"
#include "browser/cef_manager.h"
#include "platform/module_path.h"

int main(int, char**) {
  comp::CefManager& manager = comp::CefManager::Instance();
  manager.PrepareLibraryPath();

  comp::EngineSettings settings;
  std::string app_data_dir = platform::JoinPath(platform::GetProgramFolder(), "cef_temp/");
  if (!manager.StartEngine(app_data_dir, settings)) return 0;

  auto thread = std::make_unique<MainThread>();
  thread->RunOnCurrentThreadWithLoop();
  manager.Shutdown();
  thread.reset();
  return 0;
}
