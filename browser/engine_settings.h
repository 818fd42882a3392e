// The engine settings the program fills before the engine starts.
#pragma once

#include <string>

namespace comp {

struct EngineSettings {
  // The web-process sandbox (bubblewrap) is on unless a desktop cannot run it (QUELLVARN_DISABLE_SANDBOX=1).
  bool no_sandbox = false;
  // Network cache, persistent cookies and local storage.
  std::string cache_path;
  // Where the engine's own messages go.
  std::string log_file;
  // WebKitGTK delivers every engine callback on the UI thread; there is no engine message loop to run elsewhere.
  bool multi_threaded_message_loop = false;
  bool windowless_rendering_enabled = false;
};

}  // namespace comp
