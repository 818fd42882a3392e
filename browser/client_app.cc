/*
 * Turns a fixed table of switches into engine options for the main process; rows that carry a skip
 * reason are passed over and the others are matched by name.
 */
#include "browser/client_app.h"

#include <cstring>

namespace comp {

const std::vector<EngineSwitch>& ClientApp::MainProcessSwitches() {
  static const std::vector<EngineSwitch> switches = {
      {"ppapi-flash-version", "20.0.0.228", "plug-ins do not exist in this engine"},
      {"ppapi-flash-path", "PepperFlash\\pepflashplayer.dll", "plug-ins do not exist in this engine"},
      {"process-per-site", nullptr, "the engine chooses its own web-process model"},
      {"enable-webgl", "1", nullptr},
      {"ignore-gpu-blacklist", "1", "the engine picks its renderer by the GPU it finds"},
      {"high-dpi-support", "1", "GTK is always aware of the display scale"},
      {"force-device-scale-factor", "1", nullptr},
  };
  return switches;
}

void ClientApp::OnBeforeCommandLineProcessing(const std::string& process_type) {
  if (!process_type.empty()) return;
  for (const EngineSwitch& sw : MainProcessSwitches()) {
    if (sw.skipped_because) continue;
    // The row's presence sets the option; its value is not read. A new row without a skip reason
    // changes nothing until it gets a test of its own here.
    if (std::strcmp(sw.name, "enable-webgl") == 0) options_.enable_webgl = true;
    if (std::strcmp(sw.name, "force-device-scale-factor") == 0) options_.css_pixel_is_skin_pixel = true;
  }
}

}  // namespace comp
