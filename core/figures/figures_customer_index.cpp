#include "core/figures/figures_customer_index.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/figures/figures_collation.hpp"
#include "core/figures/figures_money.hpp"
#include "core/figures/figures_name_order.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

// Locales whose order is kept: the salon's computers seldom show more than one.
constexpr std::size_t kHeldLocales = 4;
constexpr double kHighValueFactor = 1.5;
constexpr std::size_t kNumberDigits = 4;
constexpr std::uint64_t kNoVersion = std::numeric_limits<std::uint64_t>::max();

// The segments a row is in, as bits.
constexpr std::uint8_t kFresh = 1U;
constexpr std::uint8_t kReturning = 2U;
constexpr std::uint8_t kHighValue = 4U;

std::uint8_t bitsOf(CustomerSegment segment) {
  switch (segment) {
    case CustomerSegment::all:
      return kFresh | kReturning;  // every row is one of the two
    case CustomerSegment::fresh:
      return kFresh;
    case CustomerSegment::returning:
      return kReturning;
    case CustomerSegment::highValue:
      return kHighValue;
  }
  return 0;
}

// The numbers of the places one after another, lower-cased as the search compares them:
// "cust-0001" first.
class LoweredNumbers {
 public:
  std::string_view next() {
    std::size_t at = text_.size() - 1;
    for (; text_[at] == '9'; --at) text_[at] = '0';
    if (text_[at] == '-') {
      text_.insert(at + 1, 1, '1');
    } else {
      ++text_[at];
    }
    return text_;
  }

 private:
  std::string text_ = "cust-0000";
};

}  // namespace

std::optional<CustomerSegment> segmentNamed(std::string_view name) {
  if (name == "all") return CustomerSegment::all;
  if (name == "new") return CustomerSegment::fresh;
  if (name == "returning") return CustomerSegment::returning;
  if (name == "high-value") return CustomerSegment::highValue;
  return std::nullopt;
}

std::string customerNumber(std::size_t position) {
  std::string digits = std::to_string(position);
  if (digits.size() < kNumberDigits) digits.insert(0, kNumberDigits - digits.size(), '0');
  return "CUST-" + digits;
}

struct CustomerIndex::State {
  // The last rows a search and segment matched, as places in the whole order.
  struct Matched {
    std::uint64_t version = kNoVersion;
    CustomerSegment segment = CustomerSegment::all;
    std::string search;
    std::vector<std::uint32_t> places;
  };
  struct Locale {
    Locale(std::string sortsBy, NameCollation collation)
        : sortsBy(std::move(sortsBy)), order(std::move(collation)) {}
    std::string sortsBy;  // collationOf the tags it serves
    NameOrder order;
    std::uint64_t version = kNoVersion;  // of the rows `order` was made for
    std::uint64_t used = 0;
    Matched matched;
  };

  // The list's rows in the order first met, as of `version`.
  std::uint64_t version = kNoVersion;
  std::vector<std::uint32_t> slotOf;
  std::vector<std::string_view> mobileOf;  // the empty text for a row without one
  std::vector<std::uint8_t> segmentsOf;
  SegmentCounts counts;
  // By slot: the name and it lower-cased, and the pass that last met it.
  std::vector<SlotName> names;
  std::vector<std::string> lowered;
  std::vector<std::uint64_t> metIn;
  std::uint64_t stamps = 0;
  std::uint64_t passes = 0;
  std::vector<double> spends;       // while the rows are read
  std::vector<std::uint8_t> found;  // while the rows are matched, by row

  std::vector<std::unique_ptr<Locale>> locales;
  std::uint64_t uses = 0;

  void read(const CustomerList& list) {
    const std::size_t rows = list.size();
    slotOf.clear();
    mobileOf.clear();
    segmentsOf.clear();
    spends.clear();
    slotOf.reserve(rows);
    mobileOf.reserve(rows);
    segmentsOf.reserve(rows);
    spends.reserve(rows);
    const std::size_t slots = list.slots();
    if (names.size() < slots) {
      names.resize(slots);
      lowered.resize(slots);
      metIn.resize(slots);
    }
    const std::uint64_t pass = ++passes;
    Money total;
    counts = {};
    list.eachRow([&](const CustomerDraftView& row) {
      SlotName& named = names[row.slot];
      if (named.stamp == 0 || named.name != row.name) {
        named.name.assign(row.name);
        named.stamp = ++stamps;
        lowered[row.slot] = util::webLower(row.name);
      }
      metIn[row.slot] = pass;
      slotOf.push_back(row.slot);
      mobileOf.push_back(row.mobile.value_or(std::string_view{}));
      segmentsOf.push_back(row.visits <= 1 ? kFresh : kReturning);
      spends.push_back(row.totalSpend);
      total.add(row.totalSpend);
    });
    // A slot whose row went is named afresh when a row takes it again.
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      if (metIn[slot] == pass || names[slot].stamp == 0) continue;
      names[slot] = {};
      lowered[slot] = {};
    }
    const double average = rows == 0 ? 0 : total.value() / static_cast<double>(rows);
    for (std::size_t row = 0; row < rows; ++row) {
      if (average > 0 && spends[row] >= kHighValueFactor * average) segmentsOf[row] |= kHighValue;
      const std::uint8_t bits = segmentsOf[row];
      counts.fresh += (bits & kFresh) != 0 ? 1 : 0;
      counts.returning += (bits & kReturning) != 0 ? 1 : 0;
      counts.highValue += (bits & kHighValue) != 0 ? 1 : 0;
    }
    counts.all = static_cast<std::int64_t>(rows);
    version = list.version();
  }

  Locale& localeOf(const std::string& tag) {
    ++uses;
    const std::string sortsBy = collationOf(tag);
    for (const auto& held : locales) {
      if (held->sortsBy == sortsBy) {
        held->used = uses;
        return *held;
      }
    }
    auto collation = NameCollation::of(tag);
    if (!collation) throw std::runtime_error("The customers could not be put in order.");
    if (locales.size() == kHeldLocales) {
      locales.erase(std::ranges::min_element(
          locales, {}, [](const std::unique_ptr<Locale>& held) { return held->used; }));
    }
    locales.push_back(std::make_unique<Locale>(sortsBy, std::move(*collation)));
    locales.back()->used = uses;
    return *locales.back();
  }

  // The places in `order` of the rows that pass `query`'s search and segment.
  void match(const std::vector<std::uint32_t>& order, const CustomerQuery& query,
             Matched& matched) {
    matched.version = version;
    matched.segment = query.segment;
    matched.search = query.search;
    matched.places.clear();
    const std::uint8_t bits = bitsOf(query.segment);
    const bool searching = !util::webTrim(query.search).empty();
    const std::string lower = util::webLower(query.search);
    // Only a search of these letters can be found in a number.
    const bool numberLike =
        searching && lower.find_first_not_of("cust-0123456789") == std::string::npos;
    // The names and mobiles in the order the rows are held, which is near the order of their
    // texts in memory; then the numbers, by place.
    found.assign(segmentsOf.size(), 0);
    for (std::size_t row = 0; row < segmentsOf.size(); ++row) {
      if ((segmentsOf[row] & bits) == 0) continue;
      found[row] = !searching || lowered[slotOf[row]].find(lower) != std::string::npos ||
                   mobileOf[row].find(query.search) != std::string_view::npos;
    }
    LoweredNumbers numbers;
    for (std::size_t place = 0; place < order.size(); ++place) {
      const std::string_view number = numberLike ? numbers.next() : std::string_view{};
      const std::uint32_t row = order[place];
      if (found[row] == 0 &&
          ((segmentsOf[row] & bits) == 0 || number.find(lower) == std::string_view::npos)) {
        continue;
      }
      matched.places.push_back(static_cast<std::uint32_t>(place));
    }
  }
};

CustomerIndex::CustomerIndex() : state_(std::make_unique<State>()) {}
CustomerIndex::~CustomerIndex() = default;

CustomersWindow CustomerIndex::window(const CustomerList& list, const CustomerQuery& query) {
  State& state = *state_;
  if (state.version != list.version()) state.read(list);
  State::Locale& locale = state.localeOf(query.locale);
  if (locale.version != state.version) {
    locale.order.update(state.slotOf, state.names);
    locale.version = state.version;
  }
  const std::vector<std::uint32_t>& order = locale.order.rows();

  // Every row passes no search in every segment: no list of places is needed.
  const bool everyRow =
      query.segment == CustomerSegment::all && util::webTrim(query.search).empty();
  State::Matched& matched = locale.matched;
  if (!everyRow && (matched.version != state.version || matched.segment != query.segment ||
                    matched.search != query.search)) {
    state.match(order, query, matched);
  }
  const std::size_t matchedRows = everyRow ? order.size() : matched.places.size();

  CustomersWindow out;
  out.customers = state.counts.all;
  out.counts = state.counts;
  out.matched = static_cast<std::int64_t>(matchedRows);
  const auto copied = [](const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
  };
  const std::size_t end =
      query.from + std::min(query.count, matchedRows - std::min(query.from, matchedRows));
  for (std::size_t at = query.from; at < end; ++at) {
    const std::size_t place = everyRow ? at : matched.places[at];
    const CustomerDraftView row = list.row(order[place]);
    out.window.push_back(
        {static_cast<std::int64_t>(at),
         customerNumber(place + 1),
         {copied(row.recordId), std::string(row.name), copied(row.mobile), copied(row.district),
          copied(row.village), row.visits, row.totalSpend, copied(row.lastVisit)}});
  }
  return out;
}

}  // namespace velmora::figures
