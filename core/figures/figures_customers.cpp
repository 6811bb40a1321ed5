#include "core/figures/figures_customers.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/figures/figures_money.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace customer_parts {

struct Mobile;

// The records of one key and what the row makes of them.
struct Group {
  // The name as the record that made the group wrote it, which most of its records share; the
  // key's name is this, trimmed and lower-cased.
  std::string spelling;
  std::pair<const std::string, Mobile>* mobile = nullptr;
  CustomerEntry* members = nullptr;  // the first of a list through the entries
  Money spend;
  // Each worked out again, from the members, once it is gone.
  CustomerEntry* place = nullptr;   // the first met; known while the group is placed
  CustomerEntry* values = nullptr;  // where the row's values come from
  const std::string* latest = nullptr;
  // In the list's order at `at`, else among the groups waiting to be placed, at `at`.
  std::uint32_t at = 0;
  std::uint32_t slot = 0;
  std::uint32_t visits = 0;
  bool latestKnown = true;
  bool placed = false;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The groups of one mobile's second and later names, by the key's name.
using OtherNames =
    std::unordered_map<std::string, std::unique_ptr<Group>, TextHash, std::equal_to<>>;

// The groups of one mobile. Nearly every mobile has one name, whose group lives here: a key
// then costs a node of one table and one lookup.
struct Mobile {
  Group first;  // unused while it has no members
  std::unique_ptr<OtherNames> others;
};

// Texts held once however many records hold them: a date or a village is mostly one of a few
// thousand, and so is a name spelled otherwise than its key's first record spelled it.
class Texts {
 public:
  const std::string* hold(std::string_view text) {
    auto found = held_.find(text);
    if (found == held_.end()) found = held_.emplace(std::string(text), 0).first;
    ++found->second;
    return &found->first;
  }
  void release(const std::string* text) {
    if (text == nullptr) return;
    const auto found = held_.find(*text);
    if (--found->second == 0) held_.erase(found);
  }

 private:
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> held_;
};

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// name.trim().toLowerCase() in `out`. Most names are ASCII, where both are plain byte work.
void fold(std::string_view name, std::string& out) {
  if (!std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out = util::webLower(util::webTrim(name));
    return;
  }
  while (!name.empty() && isAsciiSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && isAsciiSpace(name.back())) name.remove_suffix(1);
  out.assign(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// A bill's day may end in half a surrogate pair, which its text holds as the three bytes WTF-8
// writes for it.
bool holdsSurrogate(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
      return true;
    }
  }
  return false;
}

std::u16string unitsOf(std::string_view text) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t size = 1;
    char32_t cp = lead;
    if (lead >= 0xF0) {
      size = 4;
      cp = lead & 0x07U;
    } else if (lead >= 0xE0) {
      size = 3;
      cp = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      size = 2;
      cp = lead & 0x1FU;
    }
    if (size > 1 && i + size > text.size()) {
      size = 1;
      cp = 0xFFFD;
    } else {
      for (std::size_t k = 1; k < size; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
      }
    }
    if (cp >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
    i += size;
  }
  return units;
}

// a < b as JavaScript compares texts.
bool textBefore(std::string_view a, std::string_view b) {
  if (holdsSurrogate(a) || holdsSurrogate(b)) return unitsOf(a) < unitsOf(b);
  return util::compareUtf16(a, b) < 0;
}

}  // namespace customer_parts

struct CustomerList::State {
  using Source = CustomerEntry::Source;
  using Group = customer_parts::Group;
  using Mobile = customer_parts::Mobile;

  customer_parts::Texts texts;
  std::unordered_map<std::string, Mobile, customer_parts::TextHash, std::equal_to<>> mobiles;
  std::size_t groups = 0;
  std::uint64_t version = 0;
  // Slots below `slots` that no group holds.
  std::vector<std::uint32_t> freeSlots;
  std::uint32_t slots = 0;
  // The placed groups in the order first met, null where one was taken out since the last read.
  std::vector<Group*> order;
  std::size_t firstHole = kNoHole;
  std::vector<Group*> unplaced;
  // The key's name of the name being added, and of another.
  std::string folded;
  std::string otherFolded;

  static constexpr std::size_t kNoHole = std::numeric_limits<std::size_t>::max();

  static bool recordBefore(const CustomerEntry& a, const CustomerEntry& b) {
    if (const int c = util::compareUtf16(a.createdAt_, b.createdAt_); c != 0) return c < 0;
    return util::compareUtf16(a.id_, b.id_) < 0;
  }
  // Records, then appointments, then bills, each in record order: the order they are met in.
  static bool metBefore(const CustomerEntry& a, const CustomerEntry& b) {
    if (a.source_ != b.source_) return a.source_ < b.source_;
    return recordBefore(a, b);
  }
  // Whether the row would take its values from `a` rather than from `b`: the last record, else
  // the first appointment, else the first bill.
  static bool valuesFrom(const CustomerEntry& a, const CustomerEntry& b) {
    if (a.source_ != b.source_) return a.source_ < b.source_;
    return a.source_ == Source::record ? recordBefore(b, a) : recordBefore(a, b);
  }
  static bool placedBefore(const Group* a, const Group* b) {
    return metBefore(*a->place, *b->place);
  }

  template <class Better>
  static CustomerEntry* bestOf(const Group& group, Better better) {
    CustomerEntry* best = group.members;
    for (CustomerEntry* entry = best->next_; entry != nullptr; entry = entry->next_) {
      if (better(*entry, *best)) best = entry;
    }
    return best;
  }

  static const CustomerEntry& valuesOf(Group& group) {
    if (group.values == nullptr) group.values = bestOf(group, valuesFrom);
    return *group.values;
  }

  static const std::string* latestOf(Group& group) {
    if (!group.latestKnown) {
      group.latest = nullptr;
      for (const CustomerEntry* entry = group.members; entry != nullptr; entry = entry->next_) {
        if (entry->date_ == nullptr) continue;
        if (group.latest == nullptr || customer_parts::textBefore(*group.latest, *entry->date_)) {
          group.latest = entry->date_;
        }
      }
      group.latestKnown = true;
    }
    return group.latest;
  }

  // Each group of `mobile`.
  template <class Each>
  static void eachGroup(const Mobile& mobile, Each&& each) {
    if (mobile.first.members != nullptr) each(mobile.first);
    if (mobile.others) {
      for (const auto& [name, group] : *mobile.others) each(*group);
    }
  }

  // `group`, placed, taken out of the order to be placed again at the next read.
  void displace(Group& group) {
    order[group.at] = nullptr;
    firstHole = std::min<std::size_t>(firstHole, group.at);
    group.placed = false;
    group.at = static_cast<std::uint32_t>(unplaced.size());
    unplaced.push_back(&group);
  }

  // The group of `name` and `mobile`; a new one has no members yet.
  Group& groupOf(std::string_view name, std::string_view mobile) {
    auto home = mobiles.find(mobile);
    if (home == mobiles.end()) home = mobiles.emplace(std::string(mobile), Mobile{}).first;
    Mobile& held = home->second;
    // The same spelling is the same name; another may fold to it.
    if (held.first.members != nullptr && name == held.first.spelling) return held.first;
    customer_parts::fold(name, folded);
    if (held.first.members != nullptr) {
      customer_parts::fold(held.first.spelling, otherFolded);
      if (otherFolded == folded) return held.first;
    }
    if (held.others) {
      if (const auto found = held.others->find(folded); found != held.others->end()) {
        return *found->second;
      }
    }
    Group* group = &held.first;
    if (held.first.members != nullptr) {
      if (!held.others) held.others = std::make_unique<customer_parts::OtherNames>();
      group = held.others->emplace(folded, std::make_unique<Group>()).first->second.get();
    }
    group->mobile = &*home;
    group->spelling.assign(name);
    if (freeSlots.empty()) {
      group->slot = slots++;
    } else {
      group->slot = freeSlots.back();
      freeSlots.pop_back();
    }
    ++groups;
    return *group;
  }

  void drop(Group& group) {
    if (group.placed) {
      order[group.at] = nullptr;
      firstHole = std::min<std::size_t>(firstHole, group.at);
    } else {
      Group* last = unplaced.back();
      unplaced[group.at] = last;
      last->at = group.at;
      unplaced.pop_back();
    }
    --groups;
    freeSlots.push_back(group.slot);
    auto& [mobile, held] = *group.mobile;
    if (&group == &held.first) {
      held.first = Group{};
    } else {
      customer_parts::fold(group.spelling, otherFolded);
      held.others->erase(held.others->find(otherFolded));
      if (held.others->empty()) held.others.reset();
    }
    if (held.first.members == nullptr && !held.others) mobiles.erase(mobiles.find(mobile));
  }

  void fill(CustomerEntry& entry, std::string_view id, std::string_view createdAt, Source source,
            double amount, std::string_view date, const std::optional<std::string>& district,
            const std::optional<std::string>& village) {
    entry.id_ = id;
    entry.createdAt_ = createdAt;
    entry.source_ = source;
    entry.amount_ = amount;
    entry.date_ = date.empty() ? nullptr : texts.hold(date);
    entry.district_ = district ? texts.hold(*district) : nullptr;
    entry.village_ = village ? texts.hold(*village) : nullptr;
  }

  void add(CustomerEntry& entry, std::string_view name, std::string_view mobile) {
    Group& group = groupOf(name, mobile);
    entry.group_ = &group;
    entry.name_ = name == group.spelling ? &group.spelling : texts.hold(name);
    const bool fresh = group.members == nullptr;
    entry.previous_ = nullptr;
    entry.next_ = group.members;
    if (group.members != nullptr) group.members->previous_ = &entry;
    group.members = &entry;
    if (entry.source_ == Source::appointment) ++group.visits;
    if (entry.source_ != Source::record) group.spend.add(entry.amount_);
    if (fresh) {
      group.place = &entry;
      group.values = &entry;
      group.latest = entry.date_;
      group.latestKnown = true;
      group.placed = false;
      group.at = static_cast<std::uint32_t>(unplaced.size());
      unplaced.push_back(&group);
      return;
    }
    if (group.values != nullptr && valuesFrom(entry, *group.values)) group.values = &entry;
    if (entry.date_ != nullptr && group.latestKnown &&
        (group.latest == nullptr || customer_parts::textBefore(*group.latest, *entry.date_))) {
      group.latest = entry.date_;
    }
    if (group.place != nullptr && metBefore(entry, *group.place)) {
      if (group.placed) displace(group);
      group.place = &entry;
    }
  }

  void remove(CustomerEntry& entry) {
    Group& group = *entry.group_;
    if (entry.previous_ != nullptr) {
      entry.previous_->next_ = entry.next_;
    } else {
      group.members = entry.next_;
    }
    if (entry.next_ != nullptr) entry.next_->previous_ = entry.previous_;
    if (entry.source_ == Source::appointment) --group.visits;
    if (entry.source_ != Source::record) group.spend.remove(entry.amount_);
    if (entry.name_ != &group.spelling) texts.release(entry.name_);
    if (group.members == nullptr) {
      drop(group);
    } else {
      if (group.values == &entry) group.values = nullptr;
      if (entry.date_ != nullptr && group.latestKnown && group.latest == entry.date_) {
        group.latestKnown = false;
      }
      if (group.place == &entry) {
        if (group.placed) displace(group);
        group.place = nullptr;
      }
    }
    for (const std::string* text : {entry.date_, entry.district_, entry.village_}) {
      texts.release(text);
    }
    entry.name_ = entry.date_ = entry.district_ = entry.village_ = nullptr;
    entry.group_ = nullptr;
    entry.next_ = entry.previous_ = nullptr;
  }

  static CustomerDraftView viewOf(Group& group) {
    const CustomerEntry& values = valuesOf(group);
    CustomerDraftView row;
    row.slot = group.slot;
    row.name = *values.name_;
    const std::string& mobile = group.mobile->first;
    switch (values.source_) {
      case Source::record:
        row.recordId = values.id_;
        row.mobile = mobile;
        break;
      case Source::appointment:
        if (!mobile.empty()) row.mobile = mobile;
        break;
      case Source::bill:
        row.mobile = mobile;
        break;
    }
    if (values.district_ != nullptr) row.district = *values.district_;
    if (values.village_ != nullptr) row.village = *values.village_;
    row.visits = group.visits;
    row.totalSpend = group.spend.value();
    if (const std::string* latest = latestOf(group)) row.lastVisit = *latest;
    return row;
  }

  // Puts the groups that moved or came in their places. Each read does this first.
  void settle() {
    if (unplaced.empty() && firstHole == kNoHole) return;
    std::size_t changedFrom = order.size();
    if (firstHole != kNoHole) {
      changedFrom = firstHole;
      const auto first = order.begin() + static_cast<std::ptrdiff_t>(firstHole);
      order.erase(std::remove(first, order.end(), nullptr), order.end());
      firstHole = kNoHole;
    }
    for (Group* group : unplaced) {
      if (group->place == nullptr) group->place = bestOf(*group, metBefore);
    }
    // A table read whole comes in record order, and so do its new keys.
    if (!std::ranges::is_sorted(unplaced, placedBefore)) std::ranges::sort(unplaced, placedBefore);
    if (!unplaced.empty()) {
      auto from = std::upper_bound(order.begin(), order.end(), unplaced.front(), placedBefore);
      const auto start = static_cast<std::size_t>(from - order.begin());
      changedFrom = std::min(changedFrom, start);
      std::vector<Group*> tail;
      tail.reserve(static_cast<std::size_t>(order.end() - from) + unplaced.size());
      for (Group* group : unplaced) {
        const auto to = std::upper_bound(from, order.end(), group, placedBefore);
        tail.insert(tail.end(), from, to);
        tail.push_back(group);
        from = to;
      }
      tail.insert(tail.end(), from, order.end());
      order.resize(start);
      order.insert(order.end(), tail.begin(), tail.end());
      unplaced.clear();
    }
    for (std::size_t i = changedFrom; i < order.size(); ++i) {
      order[i]->placed = true;
      order[i]->at = static_cast<std::uint32_t>(i);
    }
  }
};

CustomerList::CustomerList() : state_(std::make_unique<State>()) {}
CustomerList::~CustomerList() = default;

void CustomerList::add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
                       const CustomerRecord& record) {
  remove(entry);
  state_->fill(entry, id, createdAt, CustomerEntry::Source::record, 0, {}, record.district,
               record.village);
  state_->add(entry, record.name, record.mobile);
  ++state_->version;
}

void CustomerList::add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
                       const CustomerVisit& visit) {
  remove(entry);
  // A row made from an appointment copies only a district and a village that say something.
  const auto said = [](const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
  };
  state_->fill(entry, id, createdAt, CustomerEntry::Source::appointment, visit.price, visit.date,
               said(visit.district), said(visit.village));
  state_->add(entry, visit.clientName, visit.mobile);
  ++state_->version;
}

void CustomerList::add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
                       const CustomerBill& bill) {
  remove(entry);
  state_->fill(entry, id, createdAt, CustomerEntry::Source::bill, bill.totalAmount, bill.day,
               std::nullopt, std::nullopt);
  state_->add(entry, bill.customerName, bill.mobile);
  ++state_->version;
}

void CustomerList::remove(CustomerEntry& entry) {
  if (!entry.added()) return;
  state_->remove(entry);
  ++state_->version;
}

std::size_t CustomerList::size() const { return state_->groups; }
std::uint32_t CustomerList::slots() const { return state_->slots; }
std::uint64_t CustomerList::version() const { return state_->version; }

void CustomerList::eachRow(const std::function<void(const CustomerDraftView&)>& each) const {
  state_->settle();
  for (customer_parts::Group* group : state_->order) each(State::viewOf(*group));
}

CustomerDraftView CustomerList::row(std::size_t at) const {
  state_->settle();
  return State::viewOf(*state_->order[at]);
}

std::vector<CustomerDraft> CustomerList::rows() const {
  std::vector<CustomerDraft> out;
  out.reserve(size());
  const auto copied = [](const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
  };
  eachRow([&](const CustomerDraftView& row) {
    out.push_back({copied(row.recordId), std::string(row.name), copied(row.mobile),
                   copied(row.district), copied(row.village), row.visits, row.totalSpend,
                   copied(row.lastVisit)});
  });
  return out;
}

CustomerHistory CustomerList::history(std::string_view mobile) const {
  const auto held = state_->mobiles.find(mobile);
  if (held == state_->mobiles.end()) return {};
  std::vector<const CustomerEntry*> appointments;
  std::vector<const CustomerEntry*> bills;
  State::eachGroup(held->second, [&](const customer_parts::Group& group) {
    for (const CustomerEntry* entry = group.members; entry != nullptr; entry = entry->next_) {
      if (entry->source_ == CustomerEntry::Source::appointment) appointments.push_back(entry);
      if (entry->source_ == CustomerEntry::Source::bill) bills.push_back(entry);
    }
  });
  const auto ids = [](std::vector<const CustomerEntry*>& entries) {
    std::ranges::sort(entries, [](const CustomerEntry* a, const CustomerEntry* b) {
      return State::recordBefore(*a, *b);
    });
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const CustomerEntry* entry : entries) out.emplace_back(entry->id_);
    return out;
  };
  return {ids(appointments), ids(bills)};
}

}  // namespace velmora::figures
