/*
 * Finds, creates and updates the device's registration, a token and a page address sealed together
 * in one record. Obtaining it looks in the store, asks the cloud service only when nothing usable
 * is there, and looks again under the write lock before storing. A record that is missing, cannot
 * be opened or is malformed counts as no registration, so the next obtain registers anew.
 */
#include "core/bookings/booking_credentials.hpp"

#include <mutex>

#include "core/bookings/booking_cloud.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/net/cloud_client.hpp"
#include "core/store/device_secret.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::bookings {
namespace {

// One registration at a time in this process, so two first needs do not register twice.
std::mutex registrationMutex;

// Checks both the cloud service's answer and the opened record. The pair is taken whole or not at
// all: a good token with a refused address gives nothing.
std::optional<BookingCredentials> credentialsFrom(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto token = object.find("token");
  const auto url = object.find("url");
  if (token == object.end() || !token->is_string() || token->get_ref<const std::string&>().empty())
    return std::nullopt;
  if (url == object.end() || !url->is_string() ||
      !isHttpsAddress(url->get_ref<const std::string&>()))
    return std::nullopt;
  return BookingCredentials{token->get<std::string>(), url->get<std::string>()};
}

std::optional<BookingCredentials> openStored(store::RecordStore& store) {
  const auto record = store.get(store::META_TABLE, BOOKING_CREDENTIALS_ID);
  if (!record) return std::nullopt;
  const auto plain = store::openOnDevice(record->data);
  if (!plain) return std::nullopt;
  const auto parsed = util::parseJson(*plain);
  return parsed ? credentialsFrom(*parsed) : std::nullopt;
}

std::string salonNameForRegistration() {
  const auto settings = store::getStore()->get(SETTINGS_TABLE, SINGLETON_ID);
  if (!settings || !settings->data.is_object()) return "Salon";
  const auto name = settings->data.find("salonName");
  if (name == settings->data.end() || name->is_null()) return "Salon";
  return asText(*name).value_or("Salon");
}

// The caller passes createdAt so that a rewrite can keep the time of the first registration; the
// update time is always now.
void storeSealed(store::RecordStore& store, const BookingCredentials& credentials,
                 const std::string& createdAt) {
  const Json plain = {{"token", credentials.token}, {"url", credentials.url}};
  store.put(store::META_TABLE,
            {std::string(BOOKING_CREDENTIALS_ID), store::sealForDevice(util::toJson(plain)),
             createdAt, util::nowIso()});
}

BookingCredentials registerDevice() {
  std::optional<Json> answer;
  try {
    answer =
        net::cloudRequest(DEVICES_PATH, {.method = "POST",
                                         .body = Json{{"salonName", salonNameForRegistration()}},
                                         .token = std::nullopt});
  } catch (const net::CloudApiError&) {
    throw BookingSyncError(NOT_REGISTERED);
  }
  auto credentials = answer ? credentialsFrom(*answer) : std::nullopt;
  // An answer without a usable pair ends in the same sentence as a failed request.
  if (!credentials) throw BookingSyncError(NOT_REGISTERED);
  return *credentials;
}

}  // namespace

std::optional<BookingCredentials> storedBookingCredentials() {
  return openStored(*store::getStore());
}

BookingCredentials obtainBookingCredentials() {
  std::lock_guard lock(registrationMutex);
  if (auto stored = storedBookingCredentials()) return *stored;
  // Done before the write lock is taken, so a slow network does not hold up other writers. Threads
  // waiting for registrationMutex find the stored record once this one is done.
  BookingCredentials fresh = registerDevice();
  return store::withWriteLock([&]() -> BookingCredentials {
    auto& store = *store::getStore();
    // Another process on this database may have registered meanwhile; its record stays.
    if (auto stored = openStored(store)) return *stored;
    storeSealed(store, fresh, util::nowIso());
    return fresh;
  });
}

void rememberBookingPageAddress(store::RecordStore& store, const std::string& url) {
  auto credentials = openStored(store);
  // An unchanged address costs no sealing and no write.
  if (!credentials || credentials->url == url) return;
  // The address must be one isHttpsAddress accepts, since openStored would otherwise treat the
  // whole record, token included, as missing.
  credentials->url = url;
  const auto record = store.get(store::META_TABLE, BOOKING_CREDENTIALS_ID);
  storeSealed(store, *credentials, record ? record->createdAt : util::nowIso());
}

}  // namespace velmora::bookings
