// What a skin description says about its window: the "Window" root's settings, and the per-window skin state that
// the builder keeps (class table, resource path, option groups).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "skin/markup/geometry.h"

namespace ui {

class Control;

inline constexpr char kDefaultShadowImage[] = "file='../public/bk/bk_shadow.png' corner='30,30,30,30'";

// Settings of the "Window" root, after its attributes were applied in document order.
struct WindowSettings {
  Size initial_size;           // shadow padding already added when the shadow was attached at that point
  Size min_info;               // 0 = no limit; a non-zero component includes the shadow padding
  Size max_info;
  Size min_info_raw;           // as written, without the shadow padding
  Size max_info_raw;
  Rect sizebox;                // sizing band widths (l,t,r,b) inside the shadow padding
  Rect caption;                // l,t,r,b as in the skin; b counts from the top
  Size round_corner;
  Rect alpha_fix_corner;       // "alphafixcorner" and "custom_shadow"
  bool shadow_attached = true;
  std::string shadow_image = kDefaultShadowImage;
  bool shadow_default_image = true;
  Rect shadow_corner{14, 14, 14, 14};  // shadow padding
  bool has_title = false;
  std::string title;           // from "textid"
  bool size_set = false;       // "size" or "heightpercent" was applied
  // The root's attributes as applied, in document order.
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The skin state of one window; it lives as long as the window.
struct WindowSkinState {
  std::string window_resource_path;  // the skin folder, ending in "/" ("" when none)
  std::map<std::string, std::string> classes;
  WindowSettings settings;
  // Option controls by group name, in the order they joined.
  std::map<std::string, std::vector<Control*>> option_groups;
};

}  // namespace ui
