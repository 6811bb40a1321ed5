#pragma once

#include <cstdint>
#include <optional>

#include "core/util/json.hpp"

#include "host/webview/runtime.hpp"

namespace velmora::host::protocol {

// A channel the page passed among a command's arguments (it travels as "__CHANNEL__:<id>").
// Messages are numbered from 0 and followed by an end mark; the bridge hands them to the
// page's handler in that order. One sender at a time, on any thread.
class EventChannel {
 public:
  // Nothing when the value is not a channel.
  static std::optional<EventChannel> fromArgument(const Json& value, webview::Runtime& runtime);

  void send(const Json& message);
  void end();

 private:
  EventChannel(std::uint32_t id, webview::Runtime& runtime) : id_(id), runtime_(&runtime) {}
  void deliver(const Json& packet);

  std::uint32_t id_;
  webview::Runtime* runtime_;
  std::uint64_t next_ = 0;
  bool ended_ = false;
};

}  // namespace velmora::host::protocol
