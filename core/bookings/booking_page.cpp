#include "core/bookings/booking_page.hpp"

#include <cmath>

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

double numberOr(const Json& object, std::string_view name, double fallback) {
  const Json* value = util::presentMember(object, name);
  if (value == nullptr || !value->is_number()) return fallback;
  const double number = value->get<double>();
  return std::isfinite(number) ? number : fallback;
}

Json servicesOf(const std::vector<store::StoredRecord>& services) {
  Json list = Json::array();
  for (const auto& row : services) {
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
  const Json* days = util::presentMember(settings, "workingDays");
  if (days != nullptr && days->is_array()) return *days;
  return Json::array({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
}

}  // namespace

std::optional<std::string> asText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return util::toJson(value);
  return std::nullopt;
}

Json numberValue(double value) {
  if (std::trunc(value) == value && std::fabs(value) < 9e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

double chargedPrice(const Json& service) {
  const double offer = numberOr(service, "offerPrice", 0);
  return offer != 0 ? offer : numberOr(service, "price", 0);
}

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
  if (auto settings = store->get(SETTINGS_TABLE, SINGLETON_ID)) {
    sources.settings = std::move(settings->data);
  }
  sources.services = store->all(SERVICES_TABLE);
  sources.staff = store->all(STAFF_TABLE);
  sources.appointments = store->all(APPOINTMENTS_TABLE);
  const std::int64_t now = util::nowMs();
  return composeBookingPage(sources, util::isoFromMs(now).substr(0, 10),
                            util::isoFromMs(now + kWindowMs).substr(0, 10));
}

}  // namespace velmora::bookings
