#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The few fields of an appointment, a bill and an expense that the figures are drawn from, read
// from a record's stored data text exactly as the page's row decoders read them
// (app/data/rows/fields.ts and the tables' decoders), without building the whole record.
namespace velmora::figures {

inline constexpr std::string_view APPOINTMENTS_TABLE = "appointments";
inline constexpr std::string_view BILLS_TABLE = "bills";
inline constexpr std::string_view EXPENSES_TABLE = "expenses";

// An appointment's status; a missing or unknown one reads as pending.
enum class AppointmentStatus : std::uint8_t {
  pending,
  confirmed,
  inProgress,
  completed,
  cancelled,
  noShow,
};

struct AppointmentRow {
  std::string date;
  std::string time;
  std::string mobile;
  std::string stylist;
  double price = 0;
  AppointmentStatus status = AppointmentStatus::pending;
};

struct BillRow {
  std::string day;  // dayOf its date
  std::string mobile;
  double totalAmount = 0;
  double amountPaid = 0;
  double discount = 0;
};

struct ExpenseRow {
  std::string date;
  std::optional<double> amount;  // nothing when it is neither a number nor a numeric text
};

// The row the page makes of a record with this data text, or nothing when the page leaves the
// record out (the data holds an "id" of its own that is not text, or is no JSON at all). Data
// that is JSON but no object reaches the page as a row of the record's id alone, every field at
// its fallback, as the data route sends it.
std::optional<AppointmentRow> readAppointment(std::string_view data);
std::optional<BillRow> readBill(std::string_view data);
std::optional<ExpenseRow> readExpense(std::string_view data);

// A text the page reads as a number: /^\s*-?\d+(\.\d+)?\s*$/ (JavaScript's white space, Unicode
// spaces included), read as Number() reads it; nothing for any other text.
std::optional<double> numericText(std::string_view text);

// The first ten UTF-16 code units of `date`, as date.slice(0, 10) keeps them. A surrogate pair
// cut in two leaves its first half, held as the three bytes WTF-8 writes for it.
std::string dayOf(std::string_view date);

}  // namespace velmora::figures
