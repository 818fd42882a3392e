// One table per control class of the skin attributes it knows: name, setter, getter, effect. A class's table is
// chained to its base class's table, so the order in which a name is offered to the attribute sets ("label, then
// control") is the chain. The builder, the inspect dump and the tests read these tables. The "Window" root and
// "Font" elements are read through tables of the same kind, over their own targets.
//
// Most entries are one line made by a typed helper from what the attribute sets and what it reads back:
//
//   BoolEntry<&Control::float_>("float")                        a data member, set and read back
//   BoolEntry<&Control::SetVisible, &Control::visible_>("visible")  a setter; read back from a member or getter
//   IntEntry<&ScrollBar::SetScrollPos, &ScrollBar::value_>("value")
//   StateEntry<&ScrollBar::thumb_, ControlState::kHot>("thumbhotimage", AttributeEffect::kRepaint)
//   EnumEntry<&Control::cursor_, kCursorNames>("cursortype")
//
// A setter is a data member or a member function taking the value; a getter a data member or a const member
// function. An entry of a data member reads it back. A value that does not parse (a rect
// with a missing number, a word not in an enum's names) leaves the setting as it was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "skin/markup/geometry.h"
#include "skin/markup/values.h"

namespace ui {

class Control;

// How the inspect dump writes a getter's value: as a JSON string, or unquoted (numbers, true/false).
enum class AttributeKind { kText, kRaw };

// What follows an entry's setter, done by whoever applies the table. A set of flags.
enum class AttributeEffect : uint16_t {
  kNone = 0,
  kRepaint = 1 << 0,   // the control repaints
  kRelayout = 1 << 1,  // the control is laid out again
  // Settings that a native part inside the control follows (the text field's widget).
  kNativeBehaviour = 1 << 2,  // focus, keyboard and enabled state
  kNativePlacement = 1 << 3,  // padding and borders: where the widget sits
  // Settings of the "Window" root that the native window follows at once.
  kWindowSize = 1 << 4,
  kWindowTitle = 1 << 5,
  kWindowSizeLimits = 1 << 6,
  kWindowShape = 1 << 7,
};
constexpr AttributeEffect operator|(AttributeEffect a, AttributeEffect b) {
  return static_cast<AttributeEffect>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}
constexpr bool HasEffect(AttributeEffect set, AttributeEffect flag) {
  return (static_cast<uint16_t>(set) & static_cast<uint16_t>(flag)) != 0;
}

template <class Target>
struct BasicAttributeEntry {
  std::string_view name;
  // Applies a value in the skin's syntax; null for an entry that only reports (the inspect dump's extra fields).
  void (*set)(Target& target, std::string_view value) = nullptr;
  // The current value in the skin's syntax; null for attributes that cannot be read back.
  std::string (*get)(const Target& target) = nullptr;
  // Shown in the inspect dump's node of the control.
  bool inspect = false;
  AttributeKind kind = AttributeKind::kText;
  AttributeEffect effect = AttributeEffect::kNone;
};

using AttributeEntry = BasicAttributeEntry<Control>;

// True when `entries` are sorted by name with no name twice: the tables are searched by halves.
template <class Target>
constexpr bool IsSortedByName(std::span<const BasicAttributeEntry<Target>> entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!(entries[i - 1].name < entries[i].name)) return false;
  }
  return true;
}
template <class Target, std::size_t N>
constexpr bool IsSortedByName(const BasicAttributeEntry<Target> (&entries)[N]) {
  return IsSortedByName(std::span<const BasicAttributeEntry<Target>>(entries));
}

// The entry of `name` in a sorted table, or nullptr.
template <class Target>
const BasicAttributeEntry<Target>* FindAttributeEntry(std::span<const BasicAttributeEntry<Target>> entries,
                                                      std::string_view name) {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const BasicAttributeEntry<Target>& e, std::string_view n) { return e.name < n; });
  return it != entries.end() && it->name == name ? &*it : nullptr;
}

class AttributeTable {
 public:
  constexpr AttributeTable(std::span<const AttributeEntry> entries, const AttributeTable* next)
      : entries_(entries), next_(next) {}

  std::span<const AttributeEntry> entries() const { return entries_; }
  // The table of the base class: asked when this one does not know a name.
  const AttributeTable* next() const { return next_; }

  // This table's own entry of `name`, or nullptr.
  const AttributeEntry* FindOwn(std::string_view name) const { return FindAttributeEntry(entries_, name); }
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

// ---- Entry helpers ----

// The names of an enum's values for EnumEntry; the first is reported for a value missing from the list.
template <class E>
using EnumNames = std::pair<std::string_view, E>;

namespace attribute_detail {

template <class M>
struct MemberClass;
template <class K, class T>
struct MemberClass<T K::*> {
  using type = K;
};
template <auto M>
using ClassOf = typename MemberClass<decltype(M)>::type;

// The object that holds a member: the target itself (a control class, cast down to the member's class), or one
// the target leads to through an `AttributeObject(target, std::type_identity<K>)` found by argument lookup.
template <class K, class Target>
K& Object(Target& target) {
  if constexpr (std::is_base_of_v<Target, K> || std::is_base_of_v<K, Target>) {
    return static_cast<K&>(target);
  } else {
    return AttributeObject(target, std::type_identity<K>{});
  }
}
template <class K, class Target>
const K& Object(const Target& target) {
  if constexpr (std::is_base_of_v<Target, K> || std::is_base_of_v<K, Target>) {
    return static_cast<const K&>(target);
  } else {
    return AttributeObject(target, std::type_identity<K>{});
  }
}

template <auto Set, class Target, class... V>
void Write(Target& target, V&&... value) {
  auto& k = Object<ClassOf<Set>>(target);
  if constexpr (std::is_member_object_pointer_v<decltype(Set)>) {
    ((k.*Set = std::forward<V>(value)), ...);
  } else {
    (k.*Set)(std::forward<V>(value)...);
  }
}

template <auto Get, class Target, class... A>
decltype(auto) Read(const Target& target, A... args) {
  const auto& k = Object<ClassOf<Get>>(target);
  if constexpr (std::is_member_object_pointer_v<decltype(Get)>) {
    return (k.*Get);
  } else {
    return (k.*Get)(args...);
  }
}

// The getter an entry uses: the one given, else the data member it sets; nullptr for none.
template <auto Set, auto Get>
constexpr auto Getter() {
  if constexpr (std::is_null_pointer_v<decltype(Get)> && std::is_member_object_pointer_v<decltype(Set)>) {
    return Set;
  } else {
    return Get;
  }
}

inline std::string Text(bool b) { return b ? "true" : "false"; }
inline std::string Text(int v) { return std::to_string(v); }
inline std::string Text(const std::string& s) { return s; }
inline std::string Text(const Size& s) { return std::to_string(s.cx) + "," + std::to_string(s.cy); }
inline std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Value codecs: Parse gives the value or nullopt (the setting stays), Text writes a value back.
struct BoolCodec {
  static std::optional<bool> Parse(std::string_view v) { return markup::ParseBool(v); }
  static std::string Text(bool b) { return attribute_detail::Text(b); }
};
template <int Min, int Max>
struct IntCodec {
  static std::optional<int> Parse(std::string_view v) { return std::clamp(markup::ParseInt(v), Min, Max); }
  static std::string Text(int v) { return attribute_detail::Text(v); }
};
struct TextCodec {
  static std::optional<std::string> Parse(std::string_view v) { return std::string(v); }
  static std::string Text(const std::string& s) { return s; }
};
struct SizeCodec {
  static std::optional<Size> Parse(std::string_view v) { return markup::ParseSize(v); }
  static std::string Text(const Size& s) { return attribute_detail::Text(s); }
};
template <int Min, int Max>
struct RectCodec {
  static std::optional<Rect> Parse(std::string_view v) {
    auto r = markup::ParseRect(v);
    if (r)
      *r = {std::clamp(r->left, Min, Max), std::clamp(r->top, Min, Max), std::clamp(r->right, Min, Max),
            std::clamp(r->bottom, Min, Max)};
    return r;
  }
  static std::string Text(const Rect& r) { return attribute_detail::Text(r); }
};
template <const auto& Names>
struct EnumCodec {
  using E = std::remove_cvref_t<decltype(Names[0].second)>;
  static std::optional<E> Parse(std::string_view v) {
    for (const auto& [word, value] : Names) {
      if (word == v) return value;
    }
    return std::nullopt;
  }
  static std::string Text(E e) {
    for (const auto& [word, value] : Names) {
      if (value == e) return std::string(word);
    }
    return std::string(Names[0].first);
  }
};

// What every entry draft carries besides its functions; finished into the entry of a table.
struct EntryInfo {
  std::string_view name;
  AttributeEffect effect = AttributeEffect::kNone;
  bool inspect = false;
  AttributeKind kind = AttributeKind::kText;

  template <class Target>
  constexpr BasicAttributeEntry<Target> Start() const {
    BasicAttributeEntry<Target> e{name};
    e.inspect = inspect;
    e.kind = kind;
    e.effect = effect;
    return e;
  }
};

// Entry drafts convert to the entry of any table whose target holds what they name.
template <class Draft>
struct DraftBase : EntryInfo {
  // Shown in the inspect dump, as text or unquoted.
  constexpr Draft Inspect(AttributeKind how = AttributeKind::kText) const {
    Draft draft = static_cast<const Draft&>(*this);
    draft.inspect = true;
    draft.kind = how;
    return draft;
  }
};

template <class Codec, auto Set, auto Get>
struct EntryDraft : DraftBase<EntryDraft<Codec, Set, Get>> {
  template <class Target>
  constexpr operator BasicAttributeEntry<Target>() const {
    auto e = this->template Start<Target>();
    e.set = [](Target& target, std::string_view v) {
      if (auto value = Codec::Parse(v)) Write<Set>(target, std::move(*value));
    };
    constexpr auto get = Getter<Set, Get>();
    if constexpr (!std::is_null_pointer_v<decltype(get)>) {
      e.get = [](const Target& target) { return Codec::Text(Read<get>(target)); };
    }
    return e;
  }
};

// A per-state entry: Set is a member function (state, text) or a data member with For(state) giving an image
// (held directly or made on first use); Get a const member function of the state.
template <auto Set, auto State, auto Get>
struct StateDraft : DraftBase<StateDraft<Set, State, Get>> {
  template <class Target>
  constexpr operator BasicAttributeEntry<Target>() const {
    auto e = this->template Start<Target>();
    e.set = [](Target& target, std::string_view v) {
      if constexpr (std::is_member_object_pointer_v<decltype(Set)>) {
        auto& holder = Object<ClassOf<Set>>(target).*Set;
        if constexpr (requires { holder.Make(); }) {
          holder.Make().For(State).SetDescriptor(std::string(v));
        } else {
          holder.For(State).SetDescriptor(std::string(v));
        }
      } else {
        Write<Set>(target, State, std::string(v));
      }
    };
    if constexpr (!std::is_null_pointer_v<decltype(Get)>) {
      e.get = [](const Target& target) { return std::string(Read<Get>(target, State)); };
    }
    return e;
  }
};

// An entry written out: a setter lambda (K&, value) and a getter lambda (const K&), either may be nullptr.
template <class K, class SetF, class GetF>
struct CustomDraft : DraftBase<CustomDraft<K, SetF, GetF>> {
  template <class Target>
  constexpr operator BasicAttributeEntry<Target>() const {
    auto e = this->template Start<Target>();
    if constexpr (!std::is_null_pointer_v<SetF>) {
      e.set = [](Target& target, std::string_view v) { SetF{}(Object<K>(target), v); };
    }
    if constexpr (!std::is_null_pointer_v<GetF>) {
      e.get = [](const Target& target) { return std::string(GetF{}(Object<K>(target))); };
    }
    return e;
  }
};

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

}  // namespace attribute_detail

// "true" is true, anything else false.
template <auto Set, auto Get = nullptr>
constexpr auto BoolEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::BoolCodec, Set, Get>{{name, effect}};
}
// An integer held to [Min, Max].
template <auto Set, int Min, int Max, auto Get = nullptr>
constexpr auto ClampedIntEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::IntCodec<Min, Max>, Set, Get>{{name, effect}};
}
// A decimal integer, as markup::ParseInt reads it.
template <auto Set, auto Get = nullptr>
constexpr auto IntEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return ClampedIntEntry<Set, attribute_detail::kIntMin, attribute_detail::kIntMax, Get>(name, effect);
}
// A text taken as written: texts, text ids, font ids, image descriptors.
template <auto Set, auto Get = nullptr>
constexpr auto TextEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::TextCodec, Set, Get>{{name, effect}};
}
// A colour name, a key of the kit's colour table, taken as written.
template <auto Set, auto Get = nullptr>
constexpr auto ColorEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return TextEntry<Set, Get>(name, effect);
}
// "cx,cy".
template <auto Set, auto Get = nullptr>
constexpr auto SizeEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::SizeCodec, Set, Get>{{name, effect}};
}
// "l,t,r,b" with each side held to [Min, Max].
template <auto Set, int Min, int Max, auto Get = nullptr>
constexpr auto ClampedRectEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::RectCodec<Min, Max>, Set, Get>{{name, effect}};
}
// "l,t,r,b".
template <auto Set, auto Get = nullptr>
constexpr auto RectEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return ClampedRectEntry<Set, attribute_detail::kIntMin, attribute_detail::kIntMax, Get>(name, effect);
}
// One of the words of `Names` (an array of EnumNames); other words leave the setting as it was.
template <auto Set, const auto& Names, auto Get = nullptr>
constexpr auto EnumEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::EntryDraft<attribute_detail::EnumCodec<Names>, Set, Get>{{name, effect}};
}
// The image or colour of one control state ("hotimage", "thumbpushedimage", "selectedhotcolor").
template <auto Set, auto State, auto Get = nullptr>
constexpr auto StateEntry(std::string_view name, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::StateDraft<Set, State, Get>{{name, effect}};
}

// An entry written out for what the typed helpers do not cover: `set` takes (K&, std::string_view), `get` takes
// (const K&) and returns the text; either may be nullptr. Both are lambdas without captures.
template <class K, class SetF, class GetF = std::nullptr_t>
constexpr auto Entry(std::string_view name, SetF, GetF = nullptr, AttributeEffect effect = AttributeEffect::kNone) {
  return attribute_detail::CustomDraft<K, SetF, GetF>{{name, effect}};
}
// An entry only the inspect dump and GetAttribute read.
template <class K, class GetF>
constexpr auto ReportEntry(std::string_view name, GetF get, AttributeKind how = AttributeKind::kText) {
  return Entry<K>(name, nullptr, get).Inspect(how);
}

// The words "true" and "false" for an EnumEntry of a bool that other words leave as it was.
inline constexpr EnumNames<bool> kTrueFalseNames[] = {{"false", false}, {"true", true}};

}  // namespace ui
