#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"
#include "core/store/table_names.hpp"

// The device's connection to one Google account: the device-local `_meta` record "drive-token".
namespace velmora::backup {

inline constexpr std::string_view DRIVE_TOKEN_ID = store::DRIVE_TOKEN_META_ID;
// Taken off the lifetime Google gives an access token, so it is never sent about to expire.
inline constexpr std::int64_t DRIVE_EXPIRY_MARGIN_MS = 60'000;

struct DriveToken {
  std::string refreshToken;  // never empty
  std::optional<std::string> accessToken;
  std::int64_t expiresAt = 0;  // ms since the epoch; the access token counts as expired from then
  std::optional<std::string> email;

  bool operator==(const DriveToken&) const = default;
};

// The stored connection, tokens in the clear and in memory only. Nothing when none is stored or
// its refresh token cannot be opened with this device's key; an access token that cannot be
// opened counts as none. Tokens stored in the clear by an older version are read as they are.
// Reads without the write lock.
std::optional<DriveToken> readDriveToken();
std::optional<DriveToken> readDriveToken(store::RecordStore& store);

// In a write sequence of its own: nothing deletes the record, a token replaces it whole with both
// tokens sealed by the device key (createdAt kept from the record it replaces).
void writeDriveToken(const std::optional<DriveToken>& token);
// The same for a caller that already runs a write sequence on `store`.
void putDriveToken(store::RecordStore& store, const DriveToken& token);

// Nothing when not connected; else the e-mail, or "Google Drive" when the account gave none.
std::optional<std::string> driveAccountLabel();

// The instant an access token given with a lifetime of `expiresInSeconds` counts as expired.
std::int64_t driveExpiry(std::int64_t nowMs, double expiresInSeconds);

// The stored access token while it is valid; else a new one from the cloud service, stored
// before it is answered. Throws DriveError ("Google Drive is not connected.", or the service's
// refusal as it came) and leaves the record as it was when the refresh fails.
std::string driveAccessToken();

}  // namespace velmora::backup
