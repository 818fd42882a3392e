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
  // There is no message-loop or windowless-rendering setting: WebKitGTK emits every signal on the UI thread's own
  // GLib loop, and every view draws into its widget on the host window.
};

}  // namespace comp
