#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Each mobile's last visit for the Offers page's broadcast audiences, kept as appointments come
// and go, as the page makes it (lastVisitByMobile in app/pages/catalog/offers.ts) over the
// appointments in record order (createdAt, then id, by UTF-16 units):
// - an appointment counts whatever its status; one of an empty mobile counts for nothing;
// - a mobile's last visit is the greatest of its appointments' dates by UTF-16 units (an empty
//   date the least), with the name of the first of them in record order to hold it;
// - the mobiles come in the order their first appointments are met.
namespace velmora::figures {

struct LastVisit {
  std::string mobile;
  std::string last;
  std::string name;
  bool operator==(const LastVisit&) const = default;
};

namespace last_visit_parts {
struct Mobile;
}

// One appointment's part. Held by address from add to remove: its owner keeps it unmoved and
// keeps the id and createdAt texts it was added with alive as long.
class VisitEntry {
 public:
  [[nodiscard]] bool added() const { return mobile_ != nullptr; }

 private:
  friend class LastVisits;
  std::string_view id_;
  std::string_view createdAt_;
  std::string date_;
  std::string name_;
  last_visit_parts::Mobile* mobile_ = nullptr;
  VisitEntry* next_ = nullptr;
  VisitEntry* previous_ = nullptr;
};

// Not safe for use from several threads at once.
class LastVisits {
 public:
  LastVisits();
  ~LastVisits();
  LastVisits(const LastVisits&) = delete;
  LastVisits& operator=(const LastVisits&) = delete;

  // Adds one appointment through `entry`; one added already is taken out first.
  void add(VisitEntry& entry, std::string_view id, std::string_view createdAt,
           std::string_view mobile, std::string_view date, std::string_view name);
  // `entry` taken out; one not added is no error.
  void remove(VisitEntry& entry);

  // Mobiles held.
  [[nodiscard]] std::size_t size() const;
  // Every mobile's last visit, in the order its first appointment is met.
  [[nodiscard]] std::vector<LastVisit> visits() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora::figures
