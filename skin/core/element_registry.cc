#include "skin/core/element_registry.h"

#include <map>

#include "skin/core/box.h"
#include "skin/core/control.h"

namespace ui {
namespace {

using Factories = std::map<std::string, ElementRegistry::Factory, std::less<>>;

// Made on first use, so that registrations from static initialisers of any library find it; the core's own
// elements are in it from the start. Only the UI thread builds controls; registration happens before it does.
Factories& Table() {
  static Factories* table = [] {
    auto* t = new Factories();
    auto add = [t]<typename T>(const char* name, T*) {
      (*t)[name] = [] { return std::unique_ptr<Control>(std::make_unique<T>()); };
    };
    add("Control", static_cast<Control*>(nullptr));
    add("Box", static_cast<Box*>(nullptr));
    add("HBox", static_cast<HBox*>(nullptr));
    add("VBox", static_cast<VBox*>(nullptr));
    add("TabBox", static_cast<TabBox*>(nullptr));
    return t;
  }();
  return *table;
}

}  // namespace

void ElementRegistry::Register(std::string_view element, Factory factory) {
  Table().insert_or_assign(std::string(element), std::move(factory));
}

void ElementRegistry::Unregister(std::string_view element) {
  if (auto it = Table().find(element); it != Table().end()) Table().erase(it);
}

std::unique_ptr<Control> ElementRegistry::Create(std::string_view element) {
  auto it = Table().find(element);
  return it == Table().end() || !it->second ? nullptr : it->second();
}

bool ElementRegistry::IsRegistered(std::string_view element) { return Table().find(element) != Table().end(); }

}  // namespace ui
