#include "skin/core/window_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "skin/core/box.h"
#include "skin/core/control.h"
#include "skin/core/element_registry.h"
#include "skin/markup/paths.h"
#include "skin/markup/values.h"
#include "skin/markup/xml_reader.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

// "Include" and "source" are read as at most this many characters.
constexpr size_t kIncludeAttrChars = 499;
// Files that include each other must not recurse without end.
constexpr int kMaxIncludeDepth = 16;
// An "Include" count beyond this is taken as this: a skin typo must not hang the program.
constexpr int kMaxIncludeCount = 10000;

thread_local std::string g_last_error;
thread_local int g_include_depth = 0;

bool IsResourceElement(std::string_view name) {
  return name == "Image" || name == "Font" || name == "Class" || name == "TextColor";
}

// A "Font" element's attributes.
struct FontValues {
  std::string id;  // by default the number of fonts before it
  std::string name;
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool is_default = false;
};

constexpr BasicAttributeEntry<FontValues> kFontEntries[] = {
    BoolEntry<&FontValues::bold>("bold"),
    BoolEntry<&FontValues::is_default>("default"),
    TextEntry<&FontValues::id>("id"),
    BoolEntry<&FontValues::italic>("italic"),
    TextEntry<&FontValues::name>("name"),
    IntEntry<&FontValues::size>("size"),
    BoolEntry<&FontValues::underline>("underline"),
};
static_assert(IsSortedByName(kFontEntries));

// The room the shadow takes around the window, once it is attached.
Size ShadowPadding(const WindowSettings& s) {
  const Rect& pad = s.shadow_corner;
  return s.shadow_attached ? Size{pad.left + pad.right, pad.top + pad.bottom} : Size{};
}

// "mininfo" and "maxinfo": kept as written and with the shadow padding added to the non-zero sides.
template <Size WindowSettings::*Raw, Size WindowSettings::*Padded>
void SetSizeLimit(WindowHost& window, std::string_view value) {
  WindowSettings& s = window.skin_state().settings;
  auto size = markup::ParseSize(value);
  if (!size) return;
  const Size pad = ShadowPadding(s);
  s.*Raw = *size;
  s.*Padded = {size->cx != 0 ? size->cx + pad.cx : 0, size->cy != 0 ? size->cy + pad.cy : 0};
}

// The "Window" root's attributes; each takes effect in skin_state().settings, then the window follows the entry's
// effect.
using WindowEntry = BasicAttributeEntry<WindowHost>;
using WS = WindowSettings;
constexpr WindowEntry kWindowEntries[] = {
    RectEntry<&WS::alpha_fix_corner>("alphafixcorner"),
    RectEntry<&WS::caption>("caption"),
    RectEntry<&WS::alpha_fix_corner>("custom_shadow"),
    Entry<WindowHost>(
        "heightpercent",
        [](WindowHost& window, std::string_view value) {
          WS& s = window.skin_state().settings;
          const Rect work = window.GetWorkArea();
          double scaled = work.height() * markup::ParseDecimal(value);
          if (!std::isfinite(scaled)) scaled = 0;
          scaled = std::clamp(scaled, 0.0, static_cast<double>(std::numeric_limits<int>::max() / 2));
          int h = static_cast<int>(scaled);
          if (s.min_info_raw.cy > 0) h = std::max(h, s.min_info_raw.cy);
          if (s.max_info_raw.cy > 0) h = std::min(h, s.max_info_raw.cy);
          // The width stays the current initial width, which already holds the padding when "size" came first.
          s.initial_size.cy = h + ShadowPadding(s).cy;
          s.size_set = true;
        },
        nullptr, AttributeEffect::kWindowSize),
    {.name = "maxinfo",
     .set = &SetSizeLimit<&WS::max_info_raw, &WS::max_info>,
     .effect = AttributeEffect::kWindowSizeLimits},
    {.name = "mininfo",
     .set = &SetSizeLimit<&WS::min_info_raw, &WS::min_info>,
     .effect = AttributeEffect::kWindowSizeLimits},
    SizeEntry<&WS::round_corner>("roundcorner", AttributeEffect::kWindowShape),
    BoolEntry<&WS::shadow_attached>("shadowattached", AttributeEffect::kWindowShape),
    RectEntry<&WS::shadow_corner>("shadowcorner", AttributeEffect::kWindowShape),
    Entry<WS>("shadowimage",
              [](WS& s, std::string_view value) {
                s.shadow_image = value;
                s.shadow_default_image = false;
              }),
    Entry<WS>(
        "size",
        [](WS& s, std::string_view value) {
          auto size = markup::ParseSize(value);
          if (!size) return;
          const Size pad = ShadowPadding(s);
          s.initial_size = {size->cx + pad.cx, size->cy + pad.cy};
          s.size_set = true;
        },
        nullptr, AttributeEffect::kWindowSize),
    RectEntry<&WS::sizebox>("sizebox"),
    Entry<WS>(
        "textid",
        [](WS& s, std::string_view value) {
          s.title = GlobalManager::GetLanguageString(std::string(value));
          s.has_title = true;
        },
        nullptr, AttributeEffect::kWindowTitle),
};
static_assert(IsSortedByName(kWindowEntries));

class Builder {
 public:
  explicit Builder(WindowHost* window) : window_(window) {}

  // The root element decides what happens first, then the control elements are built.
  Control* Build(const markup::XmlElement& root, Box* parent, Box* root_box, std::unique_ptr<Control>* owned) {
    if (root.name == "Global") {
      ApplyGlobalRoot(root);
    } else if (root.name == "Window" && window_) {
      if (window_->HasNativeWindow()) {
        for (const auto& attr : root.attributes) ApplyWindowAttribute(attr.name, attr.value);
      }
      for (const auto& child : root.children) {
        if (child.name != "Class") continue;
        auto def = markup::MakeClassDefinition(child);
        if (!def.name.empty()) window_->skin_state().classes[def.name] = def.attribute_list;
      }
    }
    for (const auto& child : root.children) {
      if (IsResourceElement(child.name)) continue;
      if (root_box) {
        for (const auto& attr : child.attributes) root_box->SetAttribute(attr.name, attr.value);
        ParseChildren(child, root_box, nullptr);
        return root_box;
      }
      return ParseChildren(root, parent, owned);
    }
    return nullptr;
  }

 private:
  void ApplyGlobalRoot(const markup::XmlElement& root) {
    for (const auto& attr : root.attributes) {
      if (attr.name == "disabledfontcolor") {
        GlobalManager::SetDefaultDisabledTextColor(std::string(attr.value));
      } else if (attr.name == "defaultfontcolor") {
        GlobalManager::SetDefaultTextColor(std::string(attr.value));
      }
      // "linkfontcolor", "linkhoverfontcolor", "selectedcolor": accepted, no effect.
    }
    for (const auto& child : root.children) {
      if (child.name == "Font") {
        AddFont(child);
      } else if (child.name == "TextColor") {
        const std::string_view* name = child.Attr("name");
        const std::string_view* value = child.Attr("value");
        if (value && !value->empty()) {
          GlobalManager::AddTextColor(name ? std::string(*name) : std::string(), std::string(*value));
        }
      } else if (child.name == "Class") {
        auto def = markup::MakeClassDefinition(child);
        if (!def.name.empty()) GlobalManager::AddClass(def.name, def.attribute_list);
      }
    }
  }

  void AddFont(const markup::XmlElement& font) {
    FontValues values;
    values.id = std::to_string(GlobalManager::GetFontCount());
    for (const auto& attr : font.attributes) {
      if (const auto* entry = FindAttributeEntry<FontValues>(kFontEntries, attr.name)) entry->set(values, attr.value);
    }
    GlobalManager::AddFont(values.id, values.name, values.size, values.bold, values.underline, values.italic,
                           values.is_default);
  }

  // The window root's attributes, one at a time; later ones see the padding and attachment in force.
  void ApplyWindowAttribute(std::string_view name, std::string_view value) {
    window_->skin_state().settings.attributes.emplace_back(name, value);
    const auto* entry = FindAttributeEntry<WindowHost>(kWindowEntries, name);
    if (!entry) return;
    entry->set(*window_, value);
    window_->OnWindowAttributeApplied(name, entry->effect);
  }

  // An <Include source="..."/>: the named skin file's controls are built in place, `count` times.
  Control* Include(const markup::XmlElement& element, Control* parent, std::unique_ptr<Control>* owned) {
    const std::string_view* source = element.Attr("source");
    if (element.attributes.empty() || !source) return nullptr;
    int count = 1;
    if (const std::string_view* c = element.Attr("count")) {
      count = markup::ParseInt(c->substr(0, kIncludeAttrChars));
    }
    count = std::min(count, kMaxIncludeCount);
    if (g_include_depth >= kMaxIncludeDepth) return nullptr;
    const std::string file(source->substr(0, kIncludeAttrChars));
    Box* box = parent && parent->IsContainer() ? static_cast<Box*>(parent) : nullptr;
    if (parent && !box) return nullptr;
    const auto read = markup::ReadXmlFile(file, GlobalManager::GetResourcePath());
    if (!read.ok) return nullptr;
    Control* first = nullptr;
    ++g_include_depth;
    for (int i = 0; i < count; ++i) {
      // Each copy is built afresh, the included root handled as for any description.
      Builder nested(window_);
      std::unique_ptr<Control> top;
      Control* c = nested.Build(read.root, box, nullptr, box ? nullptr : &top);
      if (!first) first = c;
      if (!box && top && owned && !*owned) *owned = std::move(top);
    }
    --g_include_depth;
    return first;
  }

  // Skin events bind handlers to the control that holds the element.
  void BindEvent(const markup::XmlElement& element, Control* carrier) {
    if (!carrier) return;
    const bool bubbled = element.name == "BubbledEvent";
    if (bubbled && !carrier->IsContainer()) return;
    const std::string_view* type = element.Attr("type");
    const std::string_view* receiver = element.Attr("receiver");
    if (!type || !receiver) return;
    const std::string_view* apply = element.Attr("applyattribute");
    const std::string list = apply ? std::string(*apply) : std::string();
    for (auto type_name : markup::SplitSpaceSeparated(*type)) {
      const EventType event = EventTypeFromSkinName(std::string(type_name));
      if (event == EventType::kNone) continue;
      for (auto receiver_name : markup::SplitSpaceSeparated(*receiver)) {
        std::string target(receiver_name);
        EventHandler handler = [carrier, target, list](EventArgs&) {
          Control* found = nullptr;
          if (target.size() >= 2 && target[0] == '.' && (target[1] == '/' || target[1] == '\\')) {
            if (carrier->IsContainer()) found = static_cast<Box*>(carrier)->FindSubControl(target.substr(2));
          } else if (WindowHost* window = carrier->GetWindow()) {
            found = window->FindControl(target);
          }
          if (found) found->ApplyAttributeList(list);
          return true;  // skin handlers never stop an event
        };
        if (bubbled) {
          static_cast<Box*>(carrier)->AttachXmlBubbledEvent(event, std::move(handler));
        } else {
          carrier->AttachXmlEvent(event, std::move(handler));
        }
      }
    }
  }

  // Builds the child elements in order; `owned` receives the first top-level control when there is no parent.
  Control* ParseChildren(const markup::XmlElement& element, Control* parent, std::unique_ptr<Control>* owned) {
    Control* first = nullptr;
    for (const auto& child : element.children) {
      if (IsResourceElement(child.name)) continue;
      if (child.name == "Include") {
        Control* c = Include(child, parent, owned);
        if (!first) first = c;
        continue;
      }
      if (child.name == "Event" || child.name == "BubbledEvent") {
        BindEvent(child, parent);
        continue;
      }
      std::unique_ptr<Control> control = ElementRegistry::Create(child.name);
      if (!control) continue;
      // Only containers hold child controls: this child and the siblings after it are not read.
      if (parent && !parent->IsContainer()) break;
      control->SetWindow(window_, nullptr, false);
      // The reader's views go straight to the attribute tables.
      for (const auto& attr : child.attributes) control->SetAttribute(attr.name, attr.value);
      ParseChildren(child, control.get(), nullptr);
      Control* raw = control.get();
      if (parent) {
        if (!static_cast<Box*>(parent)->Add(std::move(control))) continue;
      } else if (owned && !*owned) {
        *owned = std::move(control);
      } else {
        // Further top-level controls are not part of the window.
        continue;
      }
      if (!first) first = raw;
    }
    return first;
  }

  WindowHost* window_;
};

}  // namespace

Control* WindowBuilder::Create(const std::string& file_reference, WindowHost* window, Box* parent, Box* root) {
  const auto read = markup::ReadXmlFile(file_reference, GlobalManager::GetResourcePath());
  if (!read.ok) {
    g_last_error = read.error + ": " + read.error_context;
    return nullptr;
  }
  g_last_error.clear();
  Builder builder(window);
  if (parent || root) return builder.Build(read.root, parent, root, nullptr);
  std::unique_ptr<Control> owned;
  builder.Build(read.root, nullptr, nullptr, &owned);
  return owned.release();
}

std::unique_ptr<Control> WindowBuilder::CreateOwned(const std::string& file_reference, WindowHost* window) {
  return std::unique_ptr<Control>(Create(file_reference, window, nullptr, nullptr));
}

const std::string& WindowBuilder::LastError() { return g_last_error; }

}  // namespace ui
