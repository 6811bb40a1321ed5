// Input: the method on the first line, the path on the second, the body after
// it. A method starting with '@' is sent with the owner's session token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/store/memory_store.hpp"

namespace {

using velmora::Json;

struct Harness {
  std::shared_ptr<velmora::store::MemoryStore> store =
      std::make_shared<velmora::store::MemoryStore>();
  std::string ownerToken;

  Harness() { velmora::store::setStore(store); }

  // Every input starts from the same store and one live owner session, so a
  // crash reproduces from its input alone.
  void reset() {
    store->clearAll();
    const Json owner = {
        {"userId", "owner"}, {"name", "Owner"}, {"role", "owner"}, {"active", true}};
    store->put("users",
               {"user-owner", owner, "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
    ownerToken = velmora::auth::startSession("user-owner", false).token;
  }
};

std::string_view takeLine(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  harness.reset();

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view method = takeLine(rest);
  velmora::backend::LocalRequest request;
  if (!method.empty() && method.front() == '@') {
    method.remove_prefix(1);
    request.bearerToken = harness.ownerToken;
  }
  request.method = std::string(method);
  request.path = std::string(takeLine(rest));
  if (!rest.empty()) request.body = std::string(rest);

  const auto response = velmora::backend::handleLocalRequest(request);
  if (response.status < 200 || response.status > 599 || !response.data.is_object())
    __builtin_trap();
  return 0;
}
