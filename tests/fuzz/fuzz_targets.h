// The fuzzed entry points, shared by the libFuzzer binaries and the regression replay test. Each one runs a parser
// on arbitrary bytes and checks properties of its result; a violated property aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

void FuzzXmlReader(std::string_view bytes);
void FuzzAttributeList(std::string_view bytes);
void FuzzImageDescriptor(std::string_view bytes);
void FuzzLanguageTable(std::string_view bytes);
void FuzzIniReader(std::string_view bytes);
void FuzzGameTitle(std::string_view bytes);
void FuzzRouting(std::string_view bytes);
// fuzz_bridge_targets.cc
void FuzzNativeBridge(std::string_view bytes);
void FuzzPageBridge(std::string_view bytes);

struct Target {
  const char* name;  // also the folder of its regression inputs
  void (*run)(std::string_view);
};
inline constexpr Target kTargets[] = {
    {"xml_reader", FuzzXmlReader},
    {"attribute_list", FuzzAttributeList},
    {"image_descriptor", FuzzImageDescriptor},
    {"language_table", FuzzLanguageTable},
    {"ini_reader", FuzzIniReader},
    {"game_title", FuzzGameTitle},
    {"routing", FuzzRouting},
    {"native_bridge", FuzzNativeBridge},
    {"page_bridge", FuzzPageBridge},
};

}  // namespace fuzz

// One libFuzzer binary per target: FUZZ_TARGET_MAIN(FuzzXmlReader).
#define FUZZ_TARGET_MAIN(function)                                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    fuzz::function(std::string_view(reinterpret_cast<const char*>(data), size));  \
    return 0;                                                                     \
  }
