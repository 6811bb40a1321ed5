#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/figures/figures_customers.hpp"

// The few fields of an appointment, a bill, an expense and a customer record that the figures are
// drawn from, read
// from a record's stored data text exactly as the page's row decoders read them
// (app/data/rows/fields.ts and the tables' decoders), without building the whole record.
namespace velmora::figures {

inline constexpr std::string_view APPOINTMENTS_TABLE = "appointments";
inline constexpr std::string_view BILLS_TABLE = "bills";
inline constexpr std::string_view EXPENSES_TABLE = "expenses";
inline constexpr std::string_view CUSTOMERS_TABLE = "customers";
inline constexpr std::string_view WHATSAPP_LOG_TABLE = "whatsapp_log";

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
  std::string clientName;
  std::optional<std::string> village;
  // The stored data's district when it is text: the decoder passes unknown fields through, and
  // older appointments have one.
  std::optional<std::string> district;
  double price = 0;
  AppointmentStatus status = AppointmentStatus::pending;
};

// A bill's payment method and status; an unknown method reads as other, an unknown status as
// pending.
enum class PaymentMethod : std::uint8_t { cash, upi, card, online, bankTransfer, other };
enum class PaymentStatus : std::uint8_t { paid, pending, partial, refunded };

// The method's name as the page writes it.
std::string_view nameOf(PaymentMethod method);

struct BillRow {
  std::string date;
  std::string day;  // dayOf its date
  std::string mobile;
  std::string staffName;  // empty when absent or no text
  std::string customerName;
  double totalAmount = 0;
  double amountPaid = 0;
  double discount = 0;
  PaymentMethod method = PaymentMethod::other;
  PaymentStatus status = PaymentStatus::pending;
};

struct ExpenseRow {
  std::string date;
  std::string category;
  std::optional<double> amount;  // nothing when it is neither a number nor a numeric text
};

// The row the page makes of a record with this data text, or nothing when the page leaves the
// record out (the data holds an "id" of its own that is not text, or is no JSON at all). Data
// that is JSON but no object reaches the page as a row of the record's id alone, every field at
// its fallback, as the data route sends it.
std::optional<AppointmentRow> readAppointment(std::string_view data);
std::optional<BillRow> readBill(std::string_view data);
std::optional<ExpenseRow> readExpense(std::string_view data);
std::optional<CustomerRecord> readCustomer(std::string_view data);

// A text the page reads as a number: /^\s*-?\d+(\.\d+)?\s*$/ (JavaScript's white space, Unicode
// spaces included), read as Number() reads it; nothing for any other text.
std::optional<double> numericText(std::string_view text);

// The first ten UTF-16 code units of `date`, as date.slice(0, 10) keeps them. A surrogate pair
// cut in two leaves its first half, held as the three bytes WTF-8 writes for it.
std::string dayOf(std::string_view date);

}  // namespace velmora::figures
