// The engine's application object: the command-line switches and what each means on this engine.
//
// There is no cookie-scheme list: WebKitGTK keeps cookies for http and https, the only schemes that load in place,
// with no list to hand it.
#pragma once

#include <string>
#include <vector>

namespace comp {

// What the main process's switches ask of the engine, once translated.
struct EngineOptions {
  bool enable_webgl = false;
  // A page's CSS pixel is a skin pixel at every display scale: web views zoom with the window's scale, and the
  // device pixel ratio is GTK's own window scale.
  bool css_pixel_is_skin_pixel = false;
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

  const EngineOptions& options() const { return options_; }

 private:
  EngineOptions options_;
};

}  // namespace comp
