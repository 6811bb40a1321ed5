#include "host/protocol/event_channel.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

namespace velmora::host::protocol {

std::optional<EventChannel> EventChannel::fromArgument(const Json& value,
                                                       webview::Runtime& runtime) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!std::string_view(text).starts_with(prefix)) return std::nullopt;
  std::uint32_t id = 0;
  const char* first = text.data() + prefix.size();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, id);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return EventChannel(id, runtime);
}

void EventChannel::send(const Json& message) {
  if (ended_) return;
  deliver({{"index", next_++}, {"message", message}});
}

void EventChannel::end() {
  if (ended_) return;
  ended_ = true;
  deliver({{"index", next_++}, {"end", true}});
}

void EventChannel::deliver(const Json& packet) {
  // The data goes in as JSON text, so nothing in it can run as script. Senders may be on a
  // worker thread; the page is reached on the main thread only.
  auto script = "window.__VELMORA_HOST__.__deliver(" + std::to_string(id_) + ", " +
                util::toJson(packet) + ");";
  runtime_->postToMain(
      [runtime = runtime_, script = std::move(script)] { runtime->evaluateScript(script); });
}

}  // namespace velmora::host::protocol
