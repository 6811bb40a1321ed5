#pragma once

#include <string>
#include <string_view>

#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

// A record as every table read answers it: its id, then the members of its data.
namespace velmora::api {

// A row as the page sees it: the id, then the fields of the data.
Json rowOf(std::string_view id, const Json& data);

// Appends the row of one record, from the text the store keeps. Throws store::StoreError when
// that text cannot be read.
void appendRow(std::string& out, const store::RecordTextView& record, std::string_view table);

}  // namespace velmora::api
