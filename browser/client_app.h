// The engine's application object: the command-line switches and what each means on this engine, and the cookie
// schemes.
#pragma once

#include <string>
#include <vector>

namespace comp {

// What the main process's switches ask of the engine, once translated.
struct EngineOptions {
  bool enable_webgl = false;
  // Pixels are pixels: GDK_SCALE=1 before GTK starts.
  bool force_device_scale_factor_one = false;
};

struct EngineSwitch {
  const char* name;
  const char* value;  // nullptr for a switch without value
  // Why the switch has no effect here; nullptr when it is applied.
  const char* skipped_because;
};

class ClientApp {
 public:
  // The switches the main process appends, in order, with the reason for the ones this engine has no use for.
  static const std::vector<EngineSwitch>& MainProcessSwitches();

  // Applies the switches for a process; an empty process type is the main process, the only one that gets any.
  void OnBeforeCommandLineProcessing(const std::string& process_type);
  // Fills the cookie schemes ("http", then "https"); runs in every process.
  void OnRegisterCustomSchemes();

  const EngineOptions& options() const { return options_; }
  const std::vector<std::string>& cookie_schemes() const { return cookie_schemes_; }
  const std::vector<EngineSwitch>& applied_switches() const { return applied_switches_; }

 private:
  EngineOptions options_;
  std::vector<std::string> cookie_schemes_;
  std::vector<EngineSwitch> applied_switches_;
};

}  // namespace comp
