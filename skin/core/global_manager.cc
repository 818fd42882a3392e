/*
 * Keeps fonts, colours, class attribute lists and language strings in one process-wide Tables
 * object that the static methods share without a lock. Startup empties it, sets the resource path,
 * builds global.xml to fill it and loads the language strings last. The getters for fonts, classes
 * and names hand out pointers or references into the tables, so a caller may use them only while
 * the entry stands; Shutdown ends the life of every font and global class entry.
 */
#include "skin/core/global_manager.h"

#include <pango/pango.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/utf8.h"
#include "skin/core/control.h"
#include "skin/markup/language_table.h"
#include "skin/markup/paths.h"
#include "skin/markup/values.h"
#include "skin/core/window_builder.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

// The face the skin's "system" font stands for: a UI face that covers CJK text.
constexpr char kSystemFace[] = "WenQuanYi Micro Hei";
constexpr int kBaseWeight = 400;
constexpr int kBoldExtra = 700;
constexpr size_t kMaxFaceNameChars = 31;

// The two default colours are names to be looked up among the colours, not values. Shutdown writes
// the same two names back, so a change to either must be made in both places.
struct Tables {
  std::string resource_path;
  std::map<std::string, FontInfo> fonts;
  std::string default_font;
  std::unordered_map<std::string, uint32_t> colors;
  std::string default_text_color = "textdefaultcolor";
  std::string default_disabled_text_color = "textdefaultdisablecolor";
  std::unordered_map<std::string, std::string> classes;
  markup::LanguageTable language;

  // The map holds plain pointers, so erasing its entries would leak the Pango descriptions; they
  // are freed first. Copies of a FontInfo share the pointer and must not use it after this.
  void ClearFonts() {
    for (auto& [id, font] : fonts) {
      if (font.desc) pango_font_description_free(font.desc);
    }
    fonts.clear();
    default_font.clear();
  }
};

// Allocated on first use and not deleted, so the tables can still be reached while other static
// objects are being destroyed.
Tables& T() {
  static auto* tables = new Tables();
  return *tables;
}

}  // namespace

void GlobalManager::Startup(const std::string& resource_root, const std::string& theme_folder,
                            const std::string& language_folder) {
  // AddFont keeps the first definition of an id, so without this a second Startup would keep the
  // old theme's fonts.
  Shutdown();
  // Must be set before the build below, which finds global.xml through it.
  T().resource_path = markup::MakeResourcePath(resource_root, theme_folder);
  // The global resources file fills the tables; what it builds is discarded.
  WindowBuilder::CreateOwned("global.xml", nullptr);
  LoadLanguageFile(markup::WithTrailingSlash(resource_root) + language_folder + "/gdstrings.ini");
}

void GlobalManager::Shutdown() {
  Tables& t = T();
  // The resource path is left as it is; Startup and SetResourcePath overwrite it.
  t.ClearFonts();
  t.colors.clear();
  t.classes.clear();
  t.language = markup::LanguageTable();
  t.default_text_color = "textdefaultcolor";
  t.default_disabled_text_color = "textdefaultdisablecolor";
}

const std::string& GlobalManager::GetResourcePath() { return T().resource_path; }
void GlobalManager::SetResourcePath(const std::string& path) { T().resource_path = markup::WithTrailingSlash(path); }

bool GlobalManager::AddFont(const std::string& id, const std::string& name, int size, bool bold, bool underline,
                            bool italic, bool is_default) {
  // An empty name is the one case that returns false, and it leaves the default font alone too.
  if (name.empty()) return false;
  Tables& t = T();
  if (!t.fonts.count(id)) {
    FontInfo font;
    font.id = id;
    // The limit counts characters and substr counts bytes; PrefixBytes gives the byte length for
    // the limit.
    font.name = name.substr(0, base::utf8::PrefixBytes(name, kMaxFaceNameChars));
    // Kept as given, sign included. The description below takes the magnitude, at least 1: -12
    // becomes 12 pixels and 0 becomes 1.
    font.size = size;
    font.bold = bold;
    font.underline = underline;
    font.italic = italic;
    font.desc = pango_font_description_new();
    pango_font_description_set_family(font.desc, font.name == "system" ? kSystemFace : font.name.c_str());
    // The size is the character height in pixels; a negative one is taken by its magnitude.
    pango_font_description_set_absolute_size(font.desc, std::max(1, std::abs(size)) * PANGO_SCALE);
    // Bold adds up to 1100 and is capped at 1000, the top of Pango's weight range.
    const int weight = bold ? std::min(kBaseWeight + kBoldExtra, 1000) : kBaseWeight;
    pango_font_description_set_weight(font.desc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font.desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The map's copy takes over the description, which ClearFonts later frees.
    t.fonts.emplace(id, font);
  }
  // The first definition of an id stays; "default" still points at it.
  if (is_default) t.default_font = id;
  return true;
}

const FontInfo* GlobalManager::GetFont(const std::string& id) {
  Tables& t = T();
  auto it = t.fonts.find(id.empty() ? t.default_font : id);
  // Map nodes don't move, so the pointer stays good while more fonts are added, until ClearFonts.
  return it == t.fonts.end() ? nullptr : &it->second;
}

const std::string& GlobalManager::GetDefaultFontId() { return T().default_font; }
size_t GlobalManager::GetFontCount() { return T().fonts.size(); }

void GlobalManager::AddTextColor(const std::string& name, const std::string& value) {
  if (value.empty()) return;
  T().colors[name] = markup::ParseColorValue(value);
}

void GlobalManager::AddTextColor(const std::string& name, uint32_t argb) { T().colors[name] = argb; }

// This lookup can write to the table, so it isn't a read-only call. A later AddTextColor still
// replaces the held 0.
uint32_t GlobalManager::GetTextColor(const std::string& name) {
  // An unknown name is held with 0 from then on.
  return T().colors.try_emplace(name, 0u).first->second;
}

const std::string& GlobalManager::GetDefaultTextColor() { return T().default_text_color; }
const std::string& GlobalManager::GetDefaultDisabledTextColor() { return T().default_disabled_text_color; }
void GlobalManager::SetDefaultTextColor(const std::string& name) { T().default_text_color = name; }
void GlobalManager::SetDefaultDisabledTextColor(const std::string& name) { T().default_disabled_text_color = name; }

void GlobalManager::AddClass(const std::string& name, const std::string& attribute_list) {
  if (!name.empty()) T().classes[name] = attribute_list;
}

// A window's class can't override a global one of the same name; the window's own table is asked
// only after the global one misses.
const std::string* GlobalManager::GetClassAttributes(const std::string& name, const WindowHost* window) {
  auto& classes = T().classes;
  if (auto it = classes.find(name); it != classes.end()) return &it->second;
  if (window) {
    const auto& own = window->skin_state().classes;
    if (auto it = own.find(name); it != own.end()) return &it->second;
  }
  return nullptr;
}

void GlobalManager::LoadLanguageText(const std::string& text) { T().language = markup::LanguageTable::Parse(text); }

bool GlobalManager::LoadLanguageFile(const std::string& path) {
  // The old table is replaced before the result is known, so a load that yields no strings also
  // drops the earlier ones.
  T().language = markup::LanguageTable::Load(path);
  return !T().language.empty();
}

std::string GlobalManager::GetLanguageString(const std::string& id) { return T().language.Lookup(id); }

}  // namespace ui
