#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

// The page the cloud service hosts for customers: the salon's profile, what can be booked and
// which times are taken. Nothing about customers, and nothing of staff but a first name.
namespace velmora::bookings {

inline constexpr std::string_view SETTINGS_TABLE = "settings";
inline constexpr std::string_view SERVICES_TABLE = "services";
inline constexpr std::string_view STAFF_TABLE = "staff";
inline constexpr std::string_view SINGLETON_ID = "singleton";

// The stored rows the page is made from, in the store's order.
struct BookingPageSources {
  Json settings = Json::object();  // the stored settings data, without any defaults
  std::vector<store::StoredRecord> services;
  std::vector<store::StoredRecord> staff;
  std::vector<store::StoredRecord> appointments;
};

// BookingPageData: salonName, address, phone, openingTime, closingTime, workingDays, services,
// staff and busy, in that order. An appointment is busy when its date key is text from `today`
// to `lastDay`, both included, and it is neither cancelled nor a no-show. Pure.
Json composeBookingPage(const BookingPageSources& sources, std::string_view today,
                        std::string_view lastDay);

// Reads each table once, without the write lock, and composes the page for the current time:
// the window runs from today's UTC date to the UTC date 30 days on.
Json buildBookingPage();

// Texts from the store or the cloud as the page's String() would give them: a number in its
// JavaScript form, a yes/no as "true"/"false"; null, lists and objects give nothing.
std::optional<std::string> asText(const Json& value);

// A stored amount or count as the screens read it: a finite number, or the text of one that
// older rows hold ("45", " 1200.50 "); nothing for any other value.
std::optional<double> storedNumber(const Json& value);

// A whole number as an integer, so stored rows read as the page wrote them.
Json numberValue(double value);

// What a stored service costs wherever it is booked: its offer price when that is a number other
// than 0 (0 is how an owner says "no offer"), else its price, else 0. The service cards read the
// offer price the same way.
double chargedPrice(const Json& service);

// The text before the first blank.
std::string firstWord(std::string_view name);

}  // namespace velmora::bookings
