#pragma once

#include <string_view>

#include "core/api/route_call.hpp"

// The money figures of the Dashboard and the Reports page, the Dashboard's confirmation list,
// the appointments of the booking wizard's days, the Billing and Payments pages' past bills,
// figures and highest bill number, the Staff page's work, the Expenses page's list and totals, the
// Customers page's list and one customer's history, the WhatsApp log page's list and every id of
// it, and the Offers page's last visits, worked out in the core:
//
//   GET /api/figures/dashboard?today=YYYY-MM-DD
//   GET /api/figures/revenue?from=YYYY-MM-DD&to=YYYY-MM-DD
//   GET /api/figures/bookings?today=YYYY-MM-DD&from=N&count=M
//   GET /api/figures/day-bookings?from=YYYY-MM-DD&to=YYYY-MM-DD
//   GET /api/figures/bills?from=N&count=M
//   GET /api/figures/payments?today=YYYY-MM-DD
//   GET /api/figures/bill-number?year=YYYY
//   GET /api/figures/staff?day=YYYY-MM-DD&month=YYYY-MM
//   GET /api/figures/expenses?from=N&count=M
//   GET /api/figures/customers?from=N&count=M&segment=S&search=T&locale=L
//   GET /api/figures/customer?mobile=M
//   GET /api/figures/messages?from=N&count=M
//   GET /api/figures/message-ids
//   GET /api/figures/last-visits
//
// For a signed-in caller allowed to read the tables they are drawn from (appointments, bills and
// expenses; the confirmation list and the days' appointments, appointments alone; the bills,
// payments and bill number, bills alone; the Staff page's work and a customer's history,
// appointments and bills; the expenses, expenses alone; the customers, customers, appointments and
// bills; the log, whatsapp_log; the last visits, appointments alone), by the check the table read
// GET /api/data/<table> applies;
// otherwise the answer that read gives (401 without a session, 403 without the right). A day that
// is missing or no valid day answers 400, and so does a month that is not the first seven
// characters of a valid day, and a year that is not four digits, and a history that names no
// mobile. Store failures throw; the router answers them with 500.
//
// The list answers {"today", "bookings", "entries", "from", "window"}: how many bookings it has,
// how many entries with the days' heads, and its entries from index `from` (default 0), at most
// `count` (1 to 500, default 100) of them. An entry is {"head": <the date text of the first
// booking under it>} or {"index": <the booking's place among the bookings>, "row": <the
// appointment as the table read writes it>}.
//
// The days' appointments answer {"from", "to", "appointments"}: every appointment whose date is
// a text from `from` to `to` (compared as text, both included; cancelled ones too), as the table
// read writes it, in record order. A `to` before `from`, or more than 62 days, answers 400 as a
// day that is not valid does.
//
// The past bills list answers {"bills", "from", "window"}: how many bills it has and its bills
// from index `from`, at most `count`, each {"index", "row": <the bill as the table read writes
// it>}; `from` and `count` as for the confirmation list. The Payments page's figures answer
// {"today", "collectedToday", "todaysBills", "pendingDues", "dues", "weekCollections",
// "weekBills", "bills", "split": [{"method", "amount", "share"}]}. The bill number answers
// {"year", "highest"}: the highest running number of that year among the stored bills, 0 when
// there is none.
//
// The Staff page's work answers {"day", "month", "onDay", "inMonth"}, each list
// [{"name", "jobs", "revenue"}] by name. The expenses answer {"expenses", "total", "byCategory":
// [{"category", "total"}], "from", "window"}: how many expenses are listed, every amount spent,
// the totals per category largest first, and the window as the past bills list's.
//
// The customers answer {"customers", "counts": {"all", "new", "returning", "high-value"},
// "matched", "from", "window"}: how many customers there are, how many of them are in each
// segment, how many pass the search and the segment, and those from index `from`, at most
// `count`, each {"index", "row": {"customerId", "recordId", "name", "mobile", "district",
// "village", "visits", "totalSpend", "lastVisit"}} as figures_customer_index.hpp tells; a member
// a row has not is left out. `from` and `count` as for the confirmation list; the segment is
// "all" (the default), "new", "returning" or "high-value"; the search any text, empty by default;
// the locale a BCP 47 tag of letters, digits and hyphens (1 to 64), ICU's root when absent. A
// part that is not valid answers 400. A history answers {"mobile",
// "appointments", "bills"}: every appointment and bill whose mobile is M exactly (the empty text
// too), each as the table read writes it, in record order.
//
// The log answers {"messages", "from", "window"}: how many entries it has and its entries newest
// first (record order turned round) from index `from`, at most `count`, each {"index", "row": <the
// entry as the table read writes it>}, as the past bills list. The ids answer {"ids": [...]}: every
// id of the log in record order.
//
// The last visits answer {"visits": [{"mobile", "last", "name"}]}: each mobile's last visit as
// figures_last_visits.hpp tells, in the order its first appointment is met.
namespace velmora::figures {

inline constexpr std::string_view BAD_DAY_SENTENCE = "Please choose a valid day.";
inline constexpr std::string_view BAD_PART_SENTENCE = "Please ask for a valid part of the list.";
inline constexpr std::string_view BAD_YEAR_SENTENCE = "Please choose a valid year.";
inline constexpr std::string_view BAD_CUSTOMER_SENTENCE = "Please choose a customer.";

api::ApiResponse handleFigures(const api::RouteCall& call);

}  // namespace velmora::figures
