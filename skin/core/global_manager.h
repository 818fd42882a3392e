// Process-wide skin resources: resource paths, fonts, colours, global classes and the language table.
//
// Filled once on the UI thread at start-up from the global resources file and the language strings file; kept
// until Shutdown. Lookups are keyed table lookups.
#pragma once

#include <pango/pango.h>

#include <functional>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/core/render.h"

namespace ui {

class Control;
class WindowHost;

struct FontInfo {
  std::string id;
  std::string name;  // face name as written ("system" maps to the kit's UI face)
  int size = 12;     // character height in pixels
  bool bold = false;
  bool underline = false;
  bool italic = false;
  PangoFontDescription* desc = nullptr;  // owned by the manager
};

class GlobalManager {
 public:
  // Forms the resource path (root + theme folder + "/"), builds "global.xml" from it and reads
  // root + language folder + "/gdstrings.ini". Missing or malformed files leave the tables empty.
  static void Startup(const std::string& resource_root, const std::string& theme_folder,
                      const std::string& language_folder);
  // Forgets every table and frees the fonts.
  static void Shutdown();

  // The resource path, ending in "/".
  static const std::string& GetResourcePath();
  static void SetResourcePath(const std::string& path);

  // ---- Fonts ----
  // Adds a font; false when "name" is empty or the id exists (the first definition stays).
  static bool AddFont(const std::string& id, const std::string& name, int size, bool bold, bool underline,
                      bool italic, bool is_default);
  // The font of an id; the empty id means the default font. nullptr when unknown.
  static const FontInfo* GetFont(const std::string& id);
  static const std::string& GetDefaultFontId();
  static size_t GetFontCount();

  // ---- Colours ----
  // Stores `#AARRGGBB` (first character skipped; six digits give alpha 0) under a name; later ones replace.
  static void AddTextColor(const std::string& name, const std::string& value);
  static void AddTextColor(const std::string& name, uint32_t argb);
  // ARGB of a name; an unknown name gives 0 and is held with that value from then on.
  static uint32_t GetTextColor(const std::string& name);
  static const std::string& GetDefaultTextColor();
  static const std::string& GetDefaultDisabledTextColor();
  static void SetDefaultTextColor(const std::string& name);
  static void SetDefaultDisabledTextColor(const std::string& name);

  // ---- Classes ----
  static void AddClass(const std::string& name, const std::string& attribute_list);
  // The attribute list of a class: global table first, then the window's; nullptr when neither has it.
  static const std::string* GetClassAttributes(const std::string& name, const WindowHost* window);

  // ---- Language ----
  // Replaces the language table with the lines of a strings file's text.
  static void LoadLanguageText(const std::string& text);
  static bool LoadLanguageFile(const std::string& path);
  // The text of an id with "\r" and "\n" turned into control characters; empty when unknown.
  static std::string GetLanguageString(const std::string& id);
};

}  // namespace ui
