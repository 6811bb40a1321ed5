#include "host/scripts/injected_scripts.hpp"

// Placed by the assembler from the .js files next to this one (see host/CMakeLists.txt).
extern "C" const char velmora_bridge_js_start[];
extern "C" const char velmora_bridge_js_end[];
extern "C" const char velmora_dialog_js_start[];
extern "C" const char velmora_dialog_js_end[];
extern "C" const char velmora_opener_js_start[];
extern "C" const char velmora_opener_js_end[];

namespace velmora::host::scripts {
namespace {

std::string_view between(const char* start, const char* end) {
  return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

std::string_view bridge() { return between(velmora_bridge_js_start, velmora_bridge_js_end); }
std::string_view dialog() { return between(velmora_dialog_js_start, velmora_dialog_js_end); }
std::string_view opener() { return between(velmora_opener_js_start, velmora_opener_js_end); }

}  // namespace velmora::host::scripts
