#pragma once

#include <string_view>

// The scripts the host puts into every page of the app origin before the page's own, byte for
// byte as the build hashed them for script-src.
namespace velmora::host::scripts {

std::string_view bridge();
std::string_view dialog();
std::string_view opener();

}  // namespace velmora::host::scripts
