#include "core/figures/figures_last_visits.hpp"

#include <set>
#include <unordered_map>

#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace last_visit_parts {

// The appointments of one mobile, the first of them in record order and the one its last
// visit is taken from.
struct Mobile {
  const std::string* key = nullptr;
  VisitEntry* members = nullptr;
  VisitEntry* first = nullptr;
  VisitEntry* latest = nullptr;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace last_visit_parts

struct LastVisits::State {
  using Mobile = last_visit_parts::Mobile;

  static bool recordBefore(const VisitEntry& a, const VisitEntry& b) {
    if (const int c = util::compareUtf16(a.createdAt_, b.createdAt_); c != 0) return c < 0;
    return util::compareUtf16(a.id_, b.id_) < 0;
  }
  // Whether the page's walk would leave the last visit at `a` rather than at `b`: a later
  // date, or the same one met first (it replaces only on a strictly later date).
  static bool laterVisit(const VisitEntry& a, const VisitEntry& b) {
    if (const int c = util::compareUtf16(a.date_, b.date_); c != 0) return c > 0;
    return recordBefore(a, b);
  }
  struct FirstMet {
    bool operator()(const Mobile* a, const Mobile* b) const {
      return recordBefore(*a->first, *b->first);
    }
  };

  std::unordered_map<std::string, Mobile, last_visit_parts::TextHash, std::equal_to<>> mobiles;
  // Ordered by each mobile's first appointment, which is taken out before that one changes.
  std::set<Mobile*, FirstMet> order;

  template <class Better>
  static VisitEntry* bestOf(const Mobile& mobile, Better better) {
    VisitEntry* best = mobile.members;
    for (VisitEntry* entry = best->next_; entry != nullptr; entry = entry->next_) {
      if (better(*entry, *best)) best = entry;
    }
    return best;
  }

  void add(VisitEntry& entry, std::string_view mobileText) {
    auto home = mobiles.find(mobileText);
    if (home == mobiles.end()) home = mobiles.emplace(std::string(mobileText), Mobile{}).first;
    Mobile& mobile = home->second;
    mobile.key = &home->first;
    entry.mobile_ = &mobile;
    entry.previous_ = nullptr;
    entry.next_ = mobile.members;
    if (mobile.members != nullptr) mobile.members->previous_ = &entry;
    mobile.members = &entry;
    if (mobile.first == nullptr) {
      mobile.first = mobile.latest = &entry;
      order.insert(&mobile);
      return;
    }
    if (laterVisit(entry, *mobile.latest)) mobile.latest = &entry;
    if (recordBefore(entry, *mobile.first)) {
      order.erase(&mobile);
      mobile.first = &entry;
      order.insert(&mobile);
    }
  }

  void remove(VisitEntry& entry) {
    Mobile& mobile = *entry.mobile_;
    // Out of the order while its first is still there to be compared.
    if (mobile.first == &entry) order.erase(&mobile);
    if (entry.previous_ != nullptr) {
      entry.previous_->next_ = entry.next_;
    } else {
      mobile.members = entry.next_;
    }
    if (entry.next_ != nullptr) entry.next_->previous_ = entry.previous_;
    entry.mobile_ = nullptr;
    entry.next_ = entry.previous_ = nullptr;
    if (mobile.members == nullptr) {
      mobiles.erase(mobiles.find(*mobile.key));
      return;
    }
    if (mobile.latest == &entry) mobile.latest = bestOf(mobile, laterVisit);
    if (mobile.first == &entry) {
      mobile.first = bestOf(mobile, recordBefore);
      order.insert(&mobile);
    }
  }
};

LastVisits::LastVisits() : state_(std::make_unique<State>()) {}
LastVisits::~LastVisits() = default;

void LastVisits::add(VisitEntry& entry, std::string_view id, std::string_view createdAt,
                     std::string_view mobile, std::string_view date, std::string_view name) {
  remove(entry);
  if (mobile.empty()) return;
  entry.id_ = id;
  entry.createdAt_ = createdAt;
  entry.date_.assign(date);
  entry.name_.assign(name);
  state_->add(entry, mobile);
}

void LastVisits::remove(VisitEntry& entry) {
  if (entry.added()) state_->remove(entry);
}

std::size_t LastVisits::size() const { return state_->mobiles.size(); }

std::vector<LastVisit> LastVisits::visits() const {
  std::vector<LastVisit> out;
  out.reserve(state_->order.size());
  for (const auto* mobile : state_->order) {
    out.push_back({*mobile->key, mobile->latest->date_, mobile->latest->name_});
  }
  return out;
}

}  // namespace velmora::figures
