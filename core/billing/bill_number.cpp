#include "core/billing/bill_number.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "core/store/table_names.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::billing {
namespace {

constexpr std::string_view kDefaultPrefix = "VL";
constexpr std::size_t kMaxPrefixUnits = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The year a "YYYY-MM-DD..." date names when it lies in 2000-2999, else this local year.
int billYear(const Json& bill) {
  const auto date = bill.find("date");
  if (date != bill.end() && date->is_string()) {
    const auto& text = date->get_ref<const std::string&>();
    const bool shaped = text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
                        std::all_of(text.begin(), text.begin() + 4, isDigit) && isDigit(text[5]) &&
                        isDigit(text[6]) && isDigit(text[8]) && isDigit(text[9]);
    if (shaped) {
      const int year = std::stoi(text.substr(0, 4));
      if (year >= 2000 && year <= 2999) return year;
    }
  }
  return util::localYear(util::nowMs());
}

// A counter's `last`. Our own writes only store whole numbers; anything else
// (text, negative, absurdly large) counts as no counter.
std::int64_t counterLast(const std::optional<store::StoredRecord>& counter) {
  if (!counter || !counter->data.is_object()) return 0;
  const auto last = counter->data.find("last");
  if (last == counter->data.end() || !last->is_number()) return 0;
  const double value = last->get<double>();
  constexpr double kMaxSafe = 9007199254740990.0;
  if (!std::isfinite(value) || value < 0 || value > kMaxSafe) return 0;
  return static_cast<std::int64_t>(std::floor(value));
}

std::string readInvoicePrefix(store::RecordStore& store) {
  const auto settings = store.get("settings", "singleton");
  if (settings && settings->data.is_object()) {
    const auto prefix = settings->data.find("invoicePrefix");
    if (prefix != settings->data.end() && prefix->is_string()) {
      std::string cut =
          util::cutUtf16(util::webTrim(prefix->get_ref<const std::string&>()), kMaxPrefixUnits);
      if (!cut.empty()) return cut;
    }
  }
  return std::string(kDefaultPrefix);
}

// The settings record also holds the salon's logo, a picture of up to a few MB, so it is read
// again only when the settings changed, not for every bill.
std::string invoicePrefix(store::RecordStore& store) {
  static std::mutex mutex;
  static const store::RecordStore* cachedStore = nullptr;
  static std::string cachedVersion;
  static std::string cachedPrefix;
  const std::string version = store.tableVersion("settings");
  std::lock_guard lock(mutex);
  if (cachedStore != &store || cachedVersion != version) {
    cachedPrefix = readInvoicePrefix(store);
    cachedStore = &store;
    cachedVersion = version;
  }
  return cachedPrefix;
}

std::string padded(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return digits;
}

}  // namespace

std::string nextBillNumber(store::RecordStore& store, const Json& bill) {
  const int year = billYear(bill);
  const std::string yearText = std::to_string(year);
  const std::string yearPart = "-" + yearText + "-";

  // The prefix plays no part, so numbers stay unique within a year when it changes.
  const std::int64_t highest = store.highestRunningNumber("bills", "billNumber", yearText);

  const std::string counterId = "bill-counter-" + yearText;
  const auto counter = store.get(store::META_TABLE, counterId);
  const std::int64_t next = std::max(counterLast(counter), highest) + 1;

  const std::string now = util::nowIso();
  store::StoredRecord updated{counterId, Json::object(), counter ? counter->createdAt : now, now};
  updated.data["last"] = next;
  store.put(store::META_TABLE, updated);

  return invoicePrefix(store) + yearPart + padded(next);
}

}  // namespace velmora::billing
