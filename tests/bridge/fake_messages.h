// Records bridge messages instead of sending them, for tests of either end.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"

namespace qvtest {

struct RecordedMessage {
  std::uint64_t target;  // page or browser id
  std::string name;
  std::string params;  // g_variant_print of the arguments, with types where ambiguous
};

inline RecordedMessage Record(std::uint64_t target, const char* name, GVariant* params) {
  base::GVariantPtr owned(params ? g_variant_ref_sink(params) : nullptr);
  base::GCharPtr text(owned ? g_variant_print(owned.get(), TRUE) : nullptr);
  return {target, name, text ? text.get() : ""};
}

}  // namespace qvtest
