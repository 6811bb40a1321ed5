/*
 * Keeps the one Google connection as a record of the meta table and hands out access tokens from
 * it. Both tokens are sealed with the device key when written and opened when read; the e-mail and
 * the expiry are stored as they are. An access token is answered from the record while it is
 * valid, and is otherwise fetched from the cloud service with no write lock held and then stored
 * under the lock.
 */
#include "core/backup/drive_token.hpp"

#include <algorithm>
#include <cmath>

#include "core/backup/drive_target.hpp"
#include "core/net/cloud_client.hpp"
#include "core/store/device_secret.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

using store::META_TABLE;

// The range of a JavaScript date, so a wild lifetime cannot overflow.
constexpr double kMaxInstantMs = 8.64e15;

// A missing field, a value of another type and an empty string all read as nothing.
std::optional<std::string> nonEmptyText(const Json& data, std::string_view name) {
  const auto found = data.find(name);
  if (found == data.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// A sealed token opened with the device key, or one an older version stored in the clear.
std::optional<std::string> openToken(const Json& data, std::string_view name) {
  const auto found = data.find(name);
  if (found == data.end()) return std::nullopt;
  if (found->is_string()) return nonEmptyText(data, name);
  if (!found->is_object()) return std::nullopt;
  auto plain = store::openOnDevice(*found);
  // Empty text counts as no token, which keeps the refresh token of a DriveToken from being empty.
  if (!plain || plain->empty()) return std::nullopt;
  return plain;
}

// Absent values are written as JSON null, which is neither a string nor an object, so the readers
// above give nothing for them.
Json recordData(const DriveToken& token) {
  return Json{
      {"refreshToken", store::sealForDevice(token.refreshToken)},
      {"accessToken", token.accessToken ? store::sealForDevice(*token.accessToken) : Json()},
      {"expiresAt", token.expiresAt},
      {"email", token.email ? Json(*token.email) : Json()}};
}

}  // namespace

std::optional<DriveToken> readDriveToken(store::RecordStore& store) {
  const auto record = store.get(META_TABLE, DRIVE_TOKEN_ID);
  if (!record || !record->data.is_object()) return std::nullopt;
  const Json& data = record->data;
  // Without a refresh token the whole record reads as not connected, while an access token that
  // cannot be opened costs only a refresh.
  auto refreshToken = openToken(data, "refreshToken");
  if (!refreshToken) return std::nullopt;
  DriveToken token;
  token.refreshToken = std::move(*refreshToken);
  token.accessToken = openToken(data, "accessToken");
  if (const auto expiresAt = data.find("expiresAt");
      expiresAt != data.end() && expiresAt->is_number()) {
    // Clamped before the cast, since casting a double outside the int64 range is undefined. A
    // missing or non-numeric expiry leaves 0, which counts as long expired.
    token.expiresAt = static_cast<std::int64_t>(
        std::clamp(expiresAt->get<double>(), -kMaxInstantMs, kMaxInstantMs));
  }
  token.email = nonEmptyText(data, "email");
  return token;
}

std::optional<DriveToken> readDriveToken() { return readDriveToken(*store::getStore()); }

void putDriveToken(store::RecordStore& store, const DriveToken& token) {
  const std::string now = util::nowIso();
  const auto earlier = store.get(META_TABLE, DRIVE_TOKEN_ID);
  store.put(META_TABLE, {std::string(DRIVE_TOKEN_ID), recordData(token),
                         earlier ? earlier->createdAt : now, now});
}

void writeDriveToken(const std::optional<DriveToken>& token) {
  store::withWriteLock([&] {
    auto& store = *store::getStore();
    if (token) {
      putDriveToken(store, *token);
    } else {
      store.remove(META_TABLE, DRIVE_TOKEN_ID);
    }
  });
}

std::optional<std::string> driveAccountLabel() {
  const auto token = readDriveToken();
  if (!token) return std::nullopt;
  return token->email.value_or(std::string(DRIVE_TARGET_LABEL));
}

std::int64_t driveExpiry(std::int64_t nowMs, double expiresInSeconds) {
  // NaN would come through std::clamp unchanged and make the cast undefined; infinities are taken
  // as 0 too.
  if (!std::isfinite(expiresInSeconds)) expiresInSeconds = 0;
  // For nowMs 1,000,000 and a lifetime of 3,600 s this is 1,000,000 + 3,600,000 - 60,000 =
  // 4,540,000. A lifetime under 60 s gives an instant already past.
  const double at = static_cast<double>(nowMs) + (expiresInSeconds * 1000.0) -
                    static_cast<double>(DRIVE_EXPIRY_MARGIN_MS);
  return static_cast<std::int64_t>(std::clamp(std::floor(at), -kMaxInstantMs, kMaxInstantMs));
}

std::string driveAccessToken() {
  const auto token = readDriveToken();
  if (!token) throw DriveError("Google Drive is not connected.", 409);
  if (token->accessToken && token->expiresAt > util::nowMs()) return *token->accessToken;

  std::optional<Json> answer;
  net::CloudRequestOptions refresh;
  refresh.body = Json{{"refreshToken", token->refreshToken}};
  try {
    // Called before the write lock is taken, so a slow network does not hold up other writers.
    answer = net::cloudRequest("/oauth/google/refresh", refresh);
  } catch (const net::CloudApiError& error) {
    throw DriveError(error.what());
  }
  const Json data = answer && answer->is_object() ? *answer : Json::object();
  // The copy carries over the refresh token and the e-mail; only the access token and its expiry
  // are renewed.
  DriveToken renewed = *token;
  renewed.accessToken = nonEmptyText(data, "accessToken");
  const auto expiresIn = data.find("expiresIn");
  // The clock is read again here, so the lifetime counts from the arrival of the answer.
  renewed.expiresAt = driveExpiry(util::nowMs(), expiresIn != data.end() && expiresIn->is_number()
                                                     ? expiresIn->get<double>()
                                                     : 0.0);

  store::withWriteLock([&] {
    auto& store = *store::getStore();
    // A disconnect or a new sign-in while the refresh ran wins over this older connection.
    const auto current = readDriveToken(store);
    // The refresh token identifies the connection: if the record is gone or holds another one,
    // nothing is written.
    if (current && current->refreshToken == renewed.refreshToken) putDriveToken(store, renewed);
  });
  return renewed.accessToken.value_or(std::string());
}

}  // namespace velmora::backup
