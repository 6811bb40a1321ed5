/*
 * Covers the feedback table as customers use it without a session: a create that takes a name, a
 * rating and a comment and picks its own id, and a read that answers a few public fields. The
 * tests start from one valid entry, change a part of it, send it with an empty token and then look
 * at the stored rows. The last test signs in to show that staff and owner still fall under the
 * ordinary table rules.
 */
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/backend/backend_support.hpp"

namespace velmora::backend {
namespace {

using testing::BackendTest;
using testing::bodyOf;
using testing::errorBody;

class CustomerFeedbackTest : public BackendTest {
 protected:
  api::ApiResponse send(const Json& body) { return call("POST", "/api/data/feedback", body, ""); }
};

// Valid once trimmed: the blanks around name and comment are gone in the stored row.
const Json kEntry = {{"customerName", "  Asha Rao "}, {"rating", 4}, {"comment", " Lovely cut. "}};

TEST_F(CustomerFeedbackTest, KeepsOnlyTheCustomersFieldsUnderANewId) {
  Json body = kEntry;
  // None of these three fields may reach the store: the id is replaced and the exact comparison of
  // the data below rules out the other two.
  body["id"] = "fb-chosen";
  body["status"] = "approved";
  body["customerId"] = "cust-9";
  const auto response = send(body);
  ASSERT_EQ(response.status, 200);
  const auto rows = store_->all("feedback");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_TRUE(rows[0].id.starts_with("fb-"));
  EXPECT_NE(rows[0].id, "fb-chosen");
  EXPECT_EQ(rows[0].data,
            (Json{{"customerName", "Asha Rao"}, {"rating", 4}, {"comment", "Lovely cut."}}));
  EXPECT_EQ(bodyOf(response)["row"]["id"], rows[0].id);
}

TEST_F(CustomerFeedbackTest, RefusesWhatTheFormCouldNotHaveSent) {
  const std::string noName = "Please enter your name (up to 80 characters).";
  const std::string noRating = "Please choose a rating from 1 to 5 stars.";
  const std::string noComment = "Please write a comment (up to 1000 characters).";
  struct Case {
    const char* field;
    Json value;
    std::string error;  // empty: accepted
  };
  // Lengths are tried on both sides of their limits, 80 and 81 for the name, 1000 and 1001 for the
  // comment. A rating must be a whole number: 4.5 and the text "4" are refused, while 5.0 passes.
  const std::vector<Case> cases = {
      {"customerName", "   ", noName},
      {"customerName", 7, noName},
      {"customerName", std::string(81, 'a'), noName},
      {"customerName", std::string(80, 'a'), ""},
      {"rating", 0, noRating},
      {"rating", 6, noRating},
      {"rating", 4.5, noRating},
      {"rating", "4", noRating},
      {"rating", nullptr, noRating},
      {"rating", 5.0, ""},
      {"rating", 1, ""},
      {"comment", "", noComment},
      {"comment", std::string(1001, 'c'), noComment},
      {"comment", std::string(1000, 'c'), ""},
  };
  std::size_t accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + util::toJson(c.value));
    Json body = kEntry;
    body[c.field] = c.value;
    const auto response = send(body);
    if (c.error.empty()) {
      EXPECT_EQ(response.status, 200);
      ++accepted;
    } else {
      EXPECT_EQ(response.status, 400);
      EXPECT_EQ(response.data, errorBody(c.error));
    }
  }
  // Four of the cases are accepted, so four rows are stored; a refused entry leaves none.
  EXPECT_EQ(store_->all("feedback").size(), accepted);
  // A body that is a list and not an object is not taken as a customer's entry, so it meets the
  // session check and answers 401, not 400.
  EXPECT_EQ(call("POST", "/api/data/feedback", std::string("[1]"), "").status, 401);
}

// Customers sending in the same millisecond each keep their entry under an id of its own.
TEST_F(CustomerFeedbackTest, FiftyParallelSubmissionsAreAllStored) {
  const util::ScopedFakeClock standing(1'750'000'000'000);  // every reading the same millisecond
  store_->put("feedback", {"fb-1750000000000", Json::object(), "t", "t"});  // the page's own
  std::vector<std::thread> senders;
  // Sized before the threads start: each writes its own element and the list does not move. The
  // values are read only after every join.
  std::vector<int> statuses(50);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    senders.emplace_back([&, i] { statuses[i] = send(kEntry).status; });
  }
  for (auto& sender : senders) sender.join();
  for (const int status : statuses) EXPECT_EQ(status, 200);
  const auto rows = store_->all("feedback");
  ASSERT_EQ(rows.size(), 51U);
  std::set<std::string> ids;
  for (const auto& row : rows) ids.insert(row.id);
  EXPECT_EQ(ids.size(), 51U);
  // The planted row holds the id ending in 000, so the fifty entries take 001 to 050, whichever
  // thread comes first.
  EXPECT_TRUE(ids.contains("fb-1750000000050"));  // the next free milliseconds, in turn
}

TEST_F(CustomerFeedbackTest, ReadWithoutSessionAnswersOnlyThePublicFields) {
  // Stored directly because the customer's create would drop the mobile number.
  store_->put(
      "feedback",
      {"fb-1",
       {{"customerName", "Asha"}, {"rating", 5}, {"comment", "Great"}, {"mobile", "9876543210"}},
       "2025-06-01T10:00:00.000Z",
       "2025-06-01T10:00:00.000Z"});
  const auto open = call("GET", "/api/data/feedback");
  ASSERT_EQ(open.status, 200);
  EXPECT_EQ(open.data, (Json{{"rows",
                              {{{"id", "fb-1"},
                                {"customerName", "Asha"},
                                {"rating", 5},
                                {"comment", "Great"},
                                {"createdAt", "2025-06-01T10:00:00.000Z"}}}}}));

  // The owner still reads the whole row, under a tag of its own.
  const std::string owner = signIn("owner");
  const auto full = call("GET", "/api/data/feedback", std::nullopt, owner);
  ASSERT_EQ(full.status, 200);
  EXPECT_NE(api::answerBody(full).find(R"("mobile":"9876543210")"), std::string::npos);
  // Both answers come from one path, so a shared tag could pass a copy of one off as the other.
  EXPECT_NE(full.etag, open.etag);
}

TEST_F(CustomerFeedbackTest, SignedInRulesAreUnchanged) {
  store_->put("feedback", {"fb-1", {{"customerName", "Asha"}}, "", ""});
  const std::string staff = signIn("staff");
  // Staff lack the feedback module. GET and POST work without a session, yet a signed-in caller is
  // judged by role and does not fall back to the public rules.
  for (const char* method : {"GET", "POST", "DELETE"}) {
    SCOPED_TRACE(method);
    const auto response = call(method, "/api/data/feedback?id=fb-1", kEntry, staff);
    EXPECT_EQ(response.status, 403);
  }
  // Without a session nothing but the create and the read gets in.
  EXPECT_EQ(call("DELETE", "/api/data/feedback?id=fb-1").status, 401);
  EXPECT_EQ(call("PUT", "/api/data/feedback", Json{{"id", "fb-1"}}, "").status, 401);

  // The owner's create keeps its own id and fields, as for any table.
  const std::string owner = signIn("owner");
  Json entry = kEntry;
  entry["id"] = "fb-own";
  entry["note"] = "kept";
  ASSERT_EQ(call("POST", "/api/data/feedback", entry, owner).status, 200);
  EXPECT_EQ(store_->get("feedback", "fb-own")->data["note"], "kept");
  EXPECT_EQ(call("DELETE", "/api/data/feedback?id=fb-1", std::nullopt, owner).status, 200);
  EXPECT_FALSE(store_->get("feedback", "fb-1"));
}

}  // namespace
}  // namespace velmora::backend
