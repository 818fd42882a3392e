// One table per control class of the skin attributes it knows: name, setter, getter. A class's table is chained to
// its base class's table, so the order in which a name is offered to the attribute sets ("label, then control") is
// the chain. The builder, the inspect dump and the tests read these tables.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace ui {

class Control;

// How the inspect dump writes a getter's value: as a JSON string, or unquoted (numbers, true/false).
enum class AttributeKind { kText, kRaw };

struct AttributeEntry {
  std::string_view name;
  // Applies a value in the skin's syntax; null for an entry that only reports (the inspect dump's extra fields).
  void (*set)(Control& control, std::string_view value) = nullptr;
  // The current value in the skin's syntax; null for attributes that cannot be read back.
  std::string (*get)(const Control& control) = nullptr;
  // Shown in the inspect dump's node of the control.
  bool inspect = false;
  AttributeKind kind = AttributeKind::kText;
};

// True when `entries` are sorted by name with no name twice: the tables are searched by halves.
constexpr bool IsSortedByName(std::span<const AttributeEntry> entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!(entries[i - 1].name < entries[i].name)) return false;
  }
  return true;
}

class AttributeTable {
 public:
  constexpr AttributeTable(std::span<const AttributeEntry> entries, const AttributeTable* next)
      : entries_(entries), next_(next) {}

  std::span<const AttributeEntry> entries() const { return entries_; }
  // The table of the base class: asked when this one does not know a name.
  const AttributeTable* next() const { return next_; }

  // This table's own entry of `name`, or nullptr.
  const AttributeEntry* FindOwn(std::string_view name) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const AttributeEntry& e, std::string_view n) { return e.name < n; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
  }
  // The first entry along the chain that can set `name`, or nullptr when no set knows it.
  const AttributeEntry* FindSetter(std::string_view name) const {
    for (const AttributeTable* t = this; t; t = t->next_) {
      if (const AttributeEntry* e = t->FindOwn(name); e && e->set) return e;
    }
    return nullptr;
  }
  // The first entry along the chain that reads `name` back, or nullptr.
  const AttributeEntry* FindGetter(std::string_view name) const {
    for (const AttributeTable* t = this; t; t = t->next_) {
      if (const AttributeEntry* e = t->FindOwn(name); e && e->get) return e;
    }
    return nullptr;
  }

 private:
  std::span<const AttributeEntry> entries_;
  const AttributeTable* next_;
};

}  // namespace ui
