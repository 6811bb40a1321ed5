/*
 * Wraps embed::serveEmbeddedFile as a ServeFile and moves each answer into a web view response;
 * the content security policy header is set only when the answer brings one.
 */
#include "host/protocol/embedded_files.hpp"

#include "embed/serving/serving_rules.hpp"
#include "host/config/app_config.hpp"

namespace velmora::host::protocol {

ServeFile serveEmbeddedFiles(const embed::EmbeddedFileTable& files, std::string policy) {
  // The table is held by reference and must outlive the handler; the policy is the handler's own.
  return [&files, policy = std::move(policy)](const webview::Request& request) {
    auto answer = embed::serveEmbeddedFile(files, config::APP_ORIGIN, request.uri, policy);
    webview::Response response;
    response.status = answer.status;
    response.contentType = std::move(answer.contentType);
    response.headers.emplace_back("Access-Control-Allow-Origin", std::move(answer.allowOrigin));
    if (answer.contentSecurityPolicy) {
      response.headers.emplace_back("Content-Security-Policy",
                                    std::move(*answer.contentSecurityPolicy));
    }
    response.body = std::move(answer.body);
    return response;
  };
}

}  // namespace velmora::host::protocol
