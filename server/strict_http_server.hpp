#pragma once

#include <httplib.h>

namespace velmora::server {

// httplib's server, one request per connection, whose request head is read and checked here
// first (requestHeadProblem) before httplib parses it.
class StrictHttpServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace velmora::server
