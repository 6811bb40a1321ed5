#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/net/http_client.hpp"

namespace velmora::updater {

// Reported while a download runs, from the downloading thread, in this order.
struct DownloadEvents {
  // The announced size, or nothing when the server does not tell it.
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  // Bytes received since the previous report.
  std::function<void(std::size_t chunkLength)> progress;
  std::function<void()> finished;
};

// GETs url with the core's HTTPS client under options (at most options.maxResponseBytes) and
// answers the body of a 2xx answer, byte for byte as sent: no content coding is asked for.
// Throws UpdateError; a transfer that ends early says the download stopped.
std::vector<std::uint8_t> download(const std::string& url, const net::HttpOptions& options,
                                   const DownloadEvents& events);

}  // namespace velmora::updater
