#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

namespace velmora::store {

// Seals a secret with this device's key (AES-256-GCM). The key is the 0600 file "device.key"
// in the data folder, made on first use and never put in the database or a backup, so a
// secret sealed here opens only on this device. The answer is an object, never a string, so
// it is never mistaken for the secret's text: {"sealed":1,"iv":"<base64>","data":"<base64>"}.
// A key file that cannot be read (empty, the wrong size, a folder) is set aside as
// device.key.damaged-<time> for a new key. Throws StoreError with a sentence for the user when
// the key cannot be made.
Json sealForDevice(std::string_view plain);

// The secret, or nothing when the value is not one sealed with this device's key (another
// device's, damaged, not of that shape, or no key made yet). Throws StoreError only when the
// key file exists but cannot be read.
std::optional<std::string> openOnDevice(const Json& sealed);

}  // namespace velmora::store
