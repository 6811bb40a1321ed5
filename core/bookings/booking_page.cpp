/*
 * Turns stored settings, services, staff and appointments into the JSON page customers book from.
 * buildBookingPage reads the four sources and works out the two dates that bound the window;
 * composeBookingPage touches neither store nor clock, so equal input gives an equal page. The
 * services, staff and busy builders filter their rows and copy named fields only, so a new field
 * in a stored row stays off the page until it is added here. The value readers defined after them
 * also serve the import of booking requests, which keeps prices and first names alike on both
 * sides.
 */
#include "core/bookings/booking_page.hpp"

#include <cmath>
#include <cstdlib>

#include "core/bookings/booking_hooks.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::bookings {
namespace {

constexpr std::int64_t kWindowMs = 2'592'000'000;  // 30 days

std::string textOr(const Json& object, std::string_view name, std::string_view fallback) {
  const Json* value = util::presentMember(object, name);
  if (value == nullptr) return std::string(fallback);
  return asText(*value).value_or(std::string(fallback));
}

// Amounts held as text count too: "45" gives 45, while "45 min" gives the fallback.
double numberOr(const Json& object, std::string_view name, double fallback) {
  const Json* value = util::presentMember(object, name);
  if (value == nullptr) return fallback;
  return storedNumber(*value).value_or(fallback);
}

// The offer price is read as a number only, as the service cards read it.
double offerPriceOf(const Json& service) {
  const Json* value = util::presentMember(service, "offerPrice");
  // An offer held as text, such as "300", counts as no offer, although numberOr accepts text for
  // the ordinary price.
  if (value == nullptr || !value->is_number()) return 0;
  const double number = value->get<double>();
  return std::isfinite(number) ? number : 0;
}

// The range from tab to carriage return covers the codes 9 to 13, whatever the locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Digits, an optional minus before them and an optional fraction after: no sign, exponent or
// leading point.
bool isPlainDecimal(std::string_view text) {
  // For "-12.5" the digits run from 1 to 3, the fraction from 4 to 5, and 5 is the size, so it
  // passes. "12." fails for want of a digit after the point, and "1e3" because the scan stops at
  // the "e".
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const auto digitsFrom = [&text](std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end;
  };
  std::size_t end = digitsFrom(at);
  if (end == at) return false;
  if (end < text.size() && text[end] == '.') {
    at = end + 1;
    end = digitsFrom(at);
    if (end == at) return false;
  }
  return end == text.size();
}

Json servicesOf(const std::vector<store::StoredRecord>& services) {
  Json list = Json::array();
  for (const auto& row : services) {
    // Only a stored false hides a service; a missing flag or one of another type leaves it listed.
    const Json* enabled = util::presentMember(row.data, "enabled");
    if (enabled != nullptr && enabled->is_boolean() && !enabled->get<bool>()) continue;
    const double price = chargedPrice(row.data);
    list.push_back(Json{{"id", row.id},
                        {"name", textOr(row.data, "name", "")},
                        {"category", textOr(row.data, "category", "")},
                        {"durationMinutes", numberValue(numberOr(row.data, "durationMinutes", 30))},
                        {"price", numberValue(price)}});
  }
  return list;
}

Json staffOf(const std::vector<store::StoredRecord>& staff) {
  Json list = Json::array();
  for (const auto& row : staff) {
    // A member without a status is published; the import in stylistFor skips the same members, so
    // both must change together.
    if (textOr(row.data, "status", "") == "inactive") continue;
    list.push_back(Json{{"id", row.id}, {"name", firstWord(textOr(row.data, "name", ""))}});
  }
  return list;
}

Json busyOf(const std::vector<store::StoredRecord>& appointments, std::string_view today,
            std::string_view lastDay) {
  Json list = Json::array();
  for (const auto& row : appointments) {
    const Json* date = util::presentMember(row.data, "date");
    if (date == nullptr || !date->is_string()) continue;
    const auto& key = date->get_ref<const std::string&>();
    // Keys such as "2025-03-09" sort by date when compared as text, so nothing is parsed. Only
    // strictly smaller or greater keys are skipped, which keeps both end days.
    if (util::compareUtf16(key, today) < 0 || util::compareUtf16(key, lastDay) > 0) continue;
    const std::string status = textOr(row.data, "status", "");
    if (status == "cancelled" || status == "no-show") continue;
    list.push_back(Json{{"date", key},
                        {"time", textOr(row.data, "time", "")},
                        {"minutes", numberValue(numberOr(row.data, "durationMinutes", 30))},
                        {"stylist", firstWord(textOr(row.data, "stylist", ""))}});
  }
  return list;
}

Json workingDaysOf(const Json& settings) {
  // A stored list is passed on as it is, even an empty one; the default is for settings that hold
  // no list.
  const Json* days = util::presentMember(settings, "workingDays");
  if (days != nullptr && days->is_array()) return *days;
  return Json::array({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
}

}  // namespace

std::optional<std::string> asText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // The JSON form of a number or boolean has no quotes, so it serves as plain text; a string is
  // taken directly because its JSON form would be quoted and escaped.
  if (value.is_number() || value.is_boolean()) return util::toJson(value);
  return std::nullopt;
}

std::optional<double> storedNumber(const Json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // strtod would also take exponents, hexadecimal and "inf", so the form is checked first. The
  // finite test afterwards catches a run of digits too long for a double.
  if (!isPlainDecimal(text)) return std::nullopt;
  const double number = std::strtod(std::string(text).c_str(), nullptr);
  return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

Json numberValue(double value) {
  // Below 9e15, under 2 to the power 53, a double holds whole numbers exactly and the cast is in
  // range. So 45.0 becomes 45, while 45.5 and infinity stay doubles.
  if (std::trunc(value) == value && std::fabs(value) < 9e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

double chargedPrice(const Json& service) {
  const double offer = offerPriceOf(service);
  return offer != 0 ? offer : numberOr(service, "price", 0);
}

// Without a space, find gives npos and the whole name comes back; a leading space gives empty
// text.
std::string firstWord(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

Json composeBookingPage(const BookingPageSources& sources, std::string_view today,
                        std::string_view lastDay) {
  const Json& settings = sources.settings;
  return Json{{"salonName", textOr(settings, "salonName", "Salon")},
              {"address", textOr(settings, "address", "")},
              {"phone", textOr(settings, "phone", "")},
              {"openingTime", textOr(settings, "openingTime", "09:00")},
              {"closingTime", textOr(settings, "closingTime", "20:00")},
              {"workingDays", workingDaysOf(settings)},
              {"services", servicesOf(sources.services)},
              {"staff", staffOf(sources.staff)},
              {"busy", busyOf(sources.appointments, today, lastDay)}};
}

Json buildBookingPage() {
  const auto store = store::getStore();
  BookingPageSources sources;
  // With no settings record the object stays empty, and composeBookingPage falls back to its
  // defaults.
  if (auto settings = store->get(SETTINGS_TABLE, SINGLETON_ID)) {
    sources.settings = std::move(settings->data);
  }
  sources.services = store->all(SERVICES_TABLE);
  sources.staff = store->all(STAFF_TABLE);
  sources.appointments = store->all(APPOINTMENTS_TABLE);
  // One clock reading serves both ends, so midnight passing between two calls can't stretch the
  // window. The first ten characters of the ISO text are the date.
  const std::int64_t now = util::nowMs();
  return composeBookingPage(sources, util::isoFromMs(now).substr(0, 10),
                            util::isoFromMs(now + kWindowMs).substr(0, 10));
}

}  // namespace velmora::bookings
