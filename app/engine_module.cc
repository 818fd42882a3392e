#include "app/engine_module.h"

#include <gmodule.h>

#include <cstdio>
#include <string>

#include "browser/cef_manager.h"
#include "platform/module_path.h"

namespace app {

namespace {

forms::EngineWindows* g_windows = nullptr;
bool g_tried = false;

forms::EngineWindows* Load() {
  const std::string path = platform::JoinPath(platform::GetProgramFolder(), kEngineModuleFile);
  // Its symbols stay its own; it finds the kit's and the program's in the program, which exports them.
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!module) {
    std::fprintf(stderr, "quellvarn: cannot load %s: %s\n", path.c_str(), g_module_error());
    return nullptr;
  }
  // The engine's libraries cannot be unloaded safely, and the windows live until the end.
  g_module_make_resident(module);
  gpointer entry = nullptr;
  if (!g_module_symbol(module, forms::kEngineWindowsEntry, &entry) || !entry) {
    std::fprintf(stderr, "quellvarn: %s has no %s\n", path.c_str(), forms::kEngineWindowsEntry);
    return nullptr;
  }
  return reinterpret_cast<forms::EngineWindowsEntry>(entry)();
}

}  // namespace

forms::EngineWindows* LoadEngineWindows() {
  if (g_tried) return g_windows;
  g_tried = true;
  g_windows = Load();
  if (!g_windows) comp::CefManager::ShowNotice(comp::CefManager::kEngineMissingText);
  return g_windows;
}

void ShutdownEngine() {
  if (g_windows) g_windows->Shutdown();
}

}  // namespace app
