#include "app/engine_module.h"

#include <gmodule.h>

#include <cstdio>
#include <future>
#include <string>

#include "browser/cef_manager.h"
#include "platform/module_path.h"

namespace app {

namespace {

forms::EngineWindows* g_windows = nullptr;
bool g_tried = false;

struct Opened {
  GModule* module = nullptr;
  std::string error;  // g_module_error() is per thread: taken where the module was opened
};

// The module being opened on a thread of its own, when BeginLoadingEngine has started that.
std::future<Opened> g_opening;

Opened Open(const std::string& path) {
  // Its symbols stay its own; it finds the kit's and the program's in the program, which exports them.
  Opened opened;
  opened.module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!opened.module) opened.error = g_module_error();
  return opened;
}

forms::EngineWindows* Load() {
  const std::string path = platform::JoinPath(platform::GetProgramFolder(), kEngineModuleFile);
  const Opened opened = g_opening.valid() ? g_opening.get() : Open(path);
  GModule* module = opened.module;
  if (!module) {
    std::fprintf(stderr, "quellvarn: cannot load %s: %s\n", path.c_str(), opened.error.c_str());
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

void BeginLoadingEngine() {
  if (g_tried || g_opening.valid()) return;
  // Mapping and relocating the engine's libraries is most of the module's cost and needs no UI: it runs beside the
  // start window's creation and first paint. Only the module's entry, which makes GObjects, waits for the UI thread.
  g_opening = std::async(std::launch::async, Open, platform::JoinPath(platform::GetProgramFolder(), kEngineModuleFile));
}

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
