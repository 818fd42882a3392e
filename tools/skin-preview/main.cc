// skin-preview SKIN.xml OUT.png [--resources DIR] [--lang FILE] [--size WxH] [--state NAME=STATE ...]
//
// Builds a skin file without any display or window manager, lays its root out at the given size (by default the
// window's "size" without the shadow padding, else the root's own size) and writes the drawing to a PNG.
// STATE is one of normal, hot, pushed, disabled, selected.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "skin/core/box.h"
#include "skin/core/global_manager.h"
#include "skin/core/headless_host.h"
#include "skin/markup/values.h"
#include "skin/core/window_builder.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: skin-preview SKIN.xml OUT.png [--resources DIR] [--lang FILE] [--size WxH] "
               "[--state NAME=normal|hot|pushed|disabled|selected ...]\n");
  return 2;
}

bool ParseSize(const std::string& text, ui::Size* out) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  out->cx = ui::markup::ParseInt(text.substr(0, x));
  out->cy = ui::markup::ParseInt(text.substr(x + 1));
  return out->cx > 0 && out->cy > 0 && out->cx <= 16384 && out->cy <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string resources, lang;
  ui::Size size;
  std::vector<std::pair<std::string, std::string>> states;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string value;
    if (arg == "--resources") {
      if (!next(&resources)) return Usage();
    } else if (arg == "--lang") {
      if (!next(&lang)) return Usage();
    } else if (arg == "--size") {
      if (!next(&value) || !ParseSize(value, &size)) return Usage();
    } else if (arg == "--state") {
      if (!next(&value)) return Usage();
      const auto eq = value.find('=');
      if (eq == std::string::npos) return Usage();
      states.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return Usage();

  std::error_code ec;
  const fs::path skin = fs::absolute(positional[0], ec).lexically_normal();
  const fs::path res_dir = resources.empty() ? skin.parent_path() : fs::absolute(resources, ec).lexically_normal();
  ui::GlobalManager::Startup(res_dir.string(), "", "");
  if (!lang.empty()) ui::GlobalManager::LoadLanguageFile(lang);

  // The skin folder is the skin's folder relative to the resources, so that relative image paths resolve as in
  // the program.
  std::string folder;
  const fs::path rel = skin.parent_path().lexically_relative(res_dir);
  if (!rel.empty() && rel != "." && *rel.begin() != "..") folder = rel.string();

  ui::HeadlessHost host("Preview");
  if (!host.LoadSkin(skin.string(), folder)) {
    std::fprintf(stderr, "skin-preview: nothing built from %s %s\n", skin.c_str(),
                 ui::WindowBuilder::LastError().c_str());
    ui::GlobalManager::Shutdown();
    return 1;
  }
  ui::Control* root = host.root();
  if (size.cx <= 0) {
    const ui::WindowSettings& s = host.skin_state().settings;
    if (s.initial_size.cx > 0 && s.initial_size.cy > 0) {
      size = s.initial_size;
      if (s.shadow_attached) {
        size.cx -= s.shadow_corner.left + s.shadow_corner.right;
        size.cy -= s.shadow_corner.top + s.shadow_corner.bottom;
      }
    } else {
      const ui::Size est = root->EstimateSize({99999, 99999});
      size = {root->GetFixedWidth() >= 0 ? root->GetFixedWidth() : est.cx,
              root->GetFixedHeight() >= 0 ? root->GetFixedHeight() : est.cy};
    }
    if (size.cx <= 0 || size.cy <= 0) size = {400, 300};
  }
  for (const auto& [name, state] : states) {
    ui::Control* c = host.FindControl(name);
    if (!c) {
      std::fprintf(stderr, "skin-preview: no control named %s\n", name.c_str());
      continue;
    }
    if (state == "selected") {
      c->SetAttribute("selected", "true");
    } else {
      c->SetAttribute("state", state);
    }
  }
  host.Layout(size);
  host.Paint();
  const bool ok = host.WritePng(positional[1]);
  if (!ok) std::fprintf(stderr, "skin-preview: cannot write %s\n", positional[1].c_str());
  host.SetRoot(nullptr);
  ui::GlobalManager::Shutdown();
  return ok ? 0 : 1;
}
