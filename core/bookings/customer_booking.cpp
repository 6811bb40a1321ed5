/*
 * Checks a customer's booking and rebuilds it from accepted fields, so that other members the
 * caller sent are not stored. keepBookingFields runs first and nameListedStylist then puts in the
 * stylist's stored name. holdsSlot and BookingRate serve the later check within the write
 * sequence, which refuses a taken time or a full minute. Where a function returns an optional
 * answer, an empty one means the booking may go on.
 */
#include "core/bookings/customer_booking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/api/body_fields.hpp"
#include "core/util/utf16.hpp"

namespace velmora::bookings {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr double kMaxMinutes = 24 * 60;
constexpr double kMaxPrice = 10'000'000;

// Compared as exact text, so "1:00 PM" without its leading zero is refused. Half-hour steps from
// 10 AM to 7 PM make 18 intervals and so 19 entries.
constexpr std::array<std::string_view, 19> kTimeSlots{
    "10:00 AM", "10:30 AM", "11:00 AM", "11:30 AM", "12:00 PM", "12:30 PM", "01:00 PM",
    "01:30 PM", "02:00 PM", "02:30 PM", "03:00 PM", "03:30 PM", "04:00 PM", "04:30 PM",
    "05:00 PM", "05:30 PM", "06:00 PM", "06:30 PM", "07:00 PM"};
constexpr std::array<std::string_view, 6> kPaymentMethods{"cash",   "upi",           "card",
                                                          "online", "bank-transfer", "other"};

// The one sentence answers both an empty text and one that is too long; maxChars counts UTF-16
// units.
struct TextField {
  const char* name;
  std::size_t maxChars;
  const char* refusal;
};
constexpr std::array<TextField, 5> kTexts{{
    {"clientName", 80, "Please enter your name (up to 80 characters)."},
    {"mobile", 20, "Please enter your phone number (up to 20 characters)."},
    {"village", 80, "Please enter your village or town (up to 80 characters)."},
    {"service", 2000, "Please choose at least one service."},
    {"stylist", 80, "Please choose a stylist."},
}};

api::ApiResponse bad(std::string_view sentence) { return api::errorResponse(400, sentence); }

bool isDateKey(const std::string& text) {
  // The length is tested first, so that positions 4 and 7 exist. Zero padding is required,
  // "2025-3-9" being too short, which keeps the keys in date order when busyOf compares them as
  // text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

bool isOneOf(const Json& value, std::span<const std::string_view> allowed) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return std::ranges::find(allowed, text) != allowed.end();
}

// Takes numbers only, unlike storedNumber: the text "45" is refused. Both 0 and max are accepted.
std::optional<double> amountOf(const Json& value, double max) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || number < 0 || number > max) return std::nullopt;
  return number;
}

std::string textOf(const Json& row, const char* name) {
  const Json* value = api::bodyField(row, name);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

std::optional<api::ApiResponse> keepBookingFields(Json& body) {
  Json kept = Json::object();
  if (const Json* id = api::bodyField(body, "id")) kept["id"] = *id;
  for (const auto& field : kTexts) {
    std::string text = api::trimmedText(body, field.name);
    if (text.empty() || util::utf16Length(text) > field.maxChars) return bad(field.refusal);
    kept[field.name] = std::move(text);
  }
  const std::string date = textOf(body, "date");
  if (!isDateKey(date)) return bad("Please choose a day.");
  kept["date"] = date;
  const Json& time = api::fieldOrNull(body, "time");
  if (!isOneOf(time, kTimeSlots)) return bad("Please choose a time.");
  kept["time"] = time;
  const auto minutes = amountOf(api::fieldOrNull(body, "durationMinutes"), kMaxMinutes);
  const auto price = amountOf(api::fieldOrNull(body, "price"), kMaxPrice);
  if (!minutes || !price) return bad("Please choose at least one service.");
  // amountOf has already found a number here, so the lookup can't add a member, and the value
  // keeps the number form it was sent in.
  kept["durationMinutes"] = body["durationMinutes"];
  kept["price"] = body["price"];
  // Set here whatever the caller sent, so a customer can't confirm a booking or mark it as paid.
  kept["status"] = "pending";
  const Json& method = api::fieldOrNull(body, "paymentMethod");
  if (!isOneOf(method, kPaymentMethods)) return bad("Please choose how you will pay.");
  kept["paymentMethod"] = method;
  kept["paymentStatus"] = "pending";
  // Replaced only after the last check, so a refusal leaves the body as it came. The time and
  // method references point into the old body and must not be used after this.
  body = std::move(kept);
  return std::nullopt;
}

std::optional<api::ApiResponse> nameListedStylist(Json& booking,
                                                  const std::vector<store::StoredRecord>& staff) {
  const std::string wanted = api::trimmedText(booking, "stylist");
  if (wanted == ANY_STYLIST) {
    booking["stylist"] = wanted;
    return std::nullopt;
  }
  for (const auto& member : staff) {
    if (textOf(member.data, "status") == "inactive") continue;  // not on the portal's page
    const Json* name = api::bodyField(member.data, "name");
    if (name == nullptr || !name->is_string() || api::trimmedText(member.data, "name") != wanted) {
      continue;
    }
    // The stored spelling is used, not the trimmed one, because holdsSlot compares stylists
    // exactly: a row named "Asha " must give "Asha " in each booking.
    booking["stylist"] = *name;
    return std::nullopt;
  }
  return bad(UNLISTED_STYLIST);
}

bool holdsSlot(const Json& appointment, const Json& booking) {
  if (!appointment.is_object() || textOf(appointment, "status") == "cancelled") return false;
  for (const char* field : {"stylist", "date", "time"}) {
    const Json* held = api::bodyField(appointment, field);
    const Json* wanted = api::bodyField(booking, field);
    // One differing field is enough to leave the slot free; the same stylist and time on another
    // day don't clash.
    if (held == nullptr || wanted == nullptr || !wanted->is_string() || *held != *wanted) {
      return false;
    }
  }
  // The loop has shown that the booking's stylist is present and is text, so the reference is
  // valid. Two bookings for ANY_STYLIST at one time don't block each other, since neither holds a
  // particular person.
  return api::bodyField(booking, "stylist")->get_ref<const std::string&>() != ANY_STYLIST;
}

// A sliding window: the times are queued as they are accepted, so the oldest is at the front. One
// taken at 1,000 still counts at 60,999 and is dropped at 61,000. A refused call isn't recorded,
// so repeated attempts don't lengthen the wait.
bool BookingRate::take(std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  while (!taken_.empty() && nowMs - taken_.front() >= kMinuteMs) taken_.pop_front();
  if (taken_.size() >= MAX_CUSTOMER_BOOKINGS_PER_MINUTE) return false;
  taken_.push_back(nowMs);
  return true;
}

void BookingRate::clear() {
  std::lock_guard lock(mutex_);
  taken_.clear();
}

}  // namespace velmora::bookings
