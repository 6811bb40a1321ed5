/*
 * Refuses or reshapes feedback sent without a session, and narrows what a read without one gets
 * back. `registerTableHooks` ties three functions to the feedback table. On a create,
 * `keepCustomerFeedback` checks the body and rebuilds it with a provisional id, and `giveFreeId`
 * settles the final id at storing time. On a read, `publicFeedback` builds each row from a stored
 * record.
 */
#include "core/feedback/feedback_hooks.hpp"

#include <cstdint>
#include <string>

#include "core/api/body_fields.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::feedback {
namespace {

constexpr std::size_t kMaxNameChars = 80;
constexpr std::size_t kMaxCommentChars = 1000;

std::string feedbackId(std::int64_t ms) { return "fb-" + std::to_string(ms); }

// The next free millisecond, looked up inside the write sequence, so that customers sending at
// the same moment each keep their entry.
std::optional<api::ApiResponse> giveFreeId(store::RecordStore& store, std::string& id,
                                           const Json& /*data*/) {
  // With the clock at 1000 and fb-1000 and fb-1001 taken, the loop stops at 1002 and the id
  // becomes fb-1002.
  std::int64_t ms = util::nowMs();
  while (store.get(FEEDBACK_TABLE, feedbackId(ms))) ++ms;
  id = feedbackId(ms);
  return std::nullopt;
}

// Length counts UTF-16 units, so an emoji outside the basic plane uses two of the 80 or 1000.
bool fitsLength(const std::string& text, std::size_t maxChars) {
  return !text.empty() && util::utf16Length(text) <= maxChars;
}

// A whole number from 1 to 5; 4.0 counts, 4.5 and "4" do not.
std::optional<int> ratingOf(const Json& body) {
  const Json& value = api::fieldOrNull(body, "rating");
  if (value.is_number_integer()) {
    const auto rating = value.get<std::int64_t>();
    // Checked while still 64 bits wide: narrowed first, 4294967297 would pass as 1.
    if (rating >= 1 && rating <= 5) return static_cast<int>(rating);
    return std::nullopt;
  }
  if (value.is_number_float()) {
    const double rating = value.get<double>();
    // Comparing with each whole number avoids casting a fraction or a huge value to int.
    for (int whole = 1; whole <= 5; ++whole) {
      if (rating == whole) return whole;
    }
  }
  return std::nullopt;
}

// `body` is replaced only after all three checks pass; the first failure decides the message.
std::optional<api::ApiResponse> keepCustomerFeedback(Json& body) {
  const std::string name = api::trimmedText(body, "customerName");
  if (!fitsLength(name, kMaxNameChars)) {
    return api::errorResponse(400, "Please enter your name (up to 80 characters).");
  }
  const auto rating = ratingOf(body);
  if (!rating) return api::errorResponse(400, "Please choose a rating from 1 to 5 stars.");
  const std::string comment = api::trimmedText(body, "comment");
  if (!fitsLength(comment, kMaxCommentChars)) {
    return api::errorResponse(400, "Please write a comment (up to 1000 characters).");
  }
  // Anything else the caller sent, an id included, is dropped; the id is given when it is stored.
  body = Json{{"id", feedbackId(util::nowMs())},
              {"customerName", name},
              {"rating", *rating},
              {"comment", comment}};
  return std::nullopt;
}

Json publicFeedback(const store::StoredRecord& record) {
  Json row = Json::object();
  row["id"] = record.id;
  for (const char* field : {"customerName", "rating", "comment"}) {
    // A field the record lacks is left out of the row, not sent as null.
    if (const Json* value = api::bodyField(record.data, field)) row[field] = *value;
  }
  row["createdAt"] = record.createdAt;
  return row;
}

}  // namespace

void registerTableHooks(api::TableHookRegistry& registry) {
  registry.add(FEEDBACK_TABLE, {.anonymousCreate = &keepCustomerFeedback,
                                .anonymousRead = &publicFeedback,
                                .anonymousStore = &giveFreeId});
}

}  // namespace velmora::feedback
