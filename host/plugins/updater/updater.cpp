/*
 * Takes an update from the first question to a started installer. The check asks the endpoints in
 * turn, compares versions and keeps a newer offer under a number. Installing takes that number and
 * downloads, verifies, stores and starts, in that order, and a step that throws stops the ones
 * after it. The address and signature used are those kept by the check, so the page supplies only
 * the number.
 */
#include "host/plugins/updater/updater.hpp"

#include <algorithm>

#include "host/plugins/updater/installer.hpp"
#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

// A manifest is a few hundred bytes; nothing larger is read into memory.
constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;

Version versionOf(const std::string& text) {
  auto parsed = parseVersion(text);
  if (!parsed) throw UpdateError("This program's version \"" + text + "\" is not a version.");
  return std::move(*parsed);
}

Json textOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Json FoundUpdate::describe() const {
  return Json{{"rid", rid},
              {"currentVersion", currentVersion},
              {"version", version},
              {"date", textOrNull(date)},
              {"body", textOrNull(body)},
              {"rawJson", rawJson}};
}

// current_ is read from config_, not from the moved parameter, so config_ has to stay declared
// before current_ in the class.
Updater::Updater(UpdaterConfig config)
    : config_(std::move(config)), current_(versionOf(config_.currentVersion)) {}

HostManifest Updater::fetchManifest(const std::string& endpoint) const {
  net::HttpOptions options = config_.http;
  // Lowers the configured limit to 1048576 bytes at most, but does not raise a smaller one.
  options.maxResponseBytes = std::min(options.maxResponseBytes, kMaxManifestBytes);
  net::HttpResponse response;
  try {
    response = net::sendHttpRequest(
        {"GET", endpoint, {{"Accept", "application/json"}}, std::nullopt}, options);
  } catch (const net::HttpError& error) {
    throw UpdateError(std::string("The update server could not be reached: ") + error.what());
  }
  if (response.status < 200 || response.status > 299) {
    throw UpdateError("The update server answered with status " + std::to_string(response.status) +
                      ".");
  }
  const auto document = util::parseJson(response.body);
  if (!document) throw UpdateError("The update manifest is not valid: it is not JSON.");
  return readManifest(*document, config_.platform);
}

std::optional<FoundUpdate> Updater::check() {
  if (config_.endpoints.empty()) throw UpdateError("No update address is configured.");
  std::optional<UpdateError> lastFailure;
  // The first endpoint with a readable manifest settles the matter: if its version is equal or
  // older, later endpoints are not asked.
  for (const auto& endpoint : config_.endpoints) {
    try {
      auto manifest = fetchManifest(endpoint);
      if (compareVersions(manifest.parsedVersion, current_) != std::strong_ordering::greater) {
        return std::nullopt;
      }
      FoundUpdate found;
      found.currentVersion = config_.currentVersion;
      found.version = manifest.version;
      found.date = manifest.pubDate;
      found.body = manifest.notes;
      found.rawJson = manifest.raw;
      // Moved last, because the lines above still copy from manifest.
      found.rid = resources_.add(std::move(manifest));
      return found;
    } catch (const UpdateError& error) {
      lastFailure = error;
    }
  }
  // Set by now: there is at least one endpoint, and each pass either leaves the function or stores
  // its failure.
  throw *lastFailure;
}

StartedInstaller Updater::downloadAndInstall(std::uint32_t rid, const DownloadEvents& events) {
  // exchange sets the flag and tells its old value in one step, so of two calls at once just one
  // goes on. Done must be created after this test, or a refused call would clear the flag of the
  // running one.
  if (installing_.exchange(true)) throw UpdateError("An update is already being installed.");
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{installing_};

  const auto update = resources_.find(rid);
  if (!update) throw UpdateError("This update is no longer available. Check for updates again.");
  const auto bytes = download(update->url, config_.http, events);
  // Must stay between downloading and storing. The vector verified here is the same one that is
  // written next.
  verifySignature(bytes, update->signature, config_.publicKey);
  StartedInstaller started;
  started.file = storePrivately(config_.downloadFolder, bytes);
  started.pid = startDetached(started.file, installerArguments(config_.installMode));
  // Dropped only once the installer was started, so a failed attempt can be repeated with the same
  // rid.
  resources_.erase(rid);
  return started;
}

}  // namespace velmora::updater
