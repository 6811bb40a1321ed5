/*
 * Saves the downloads of a web context through signals. Each started download gets one handler
 * that picks its destination and one that cleans up after a failure. Nothing is stored here: the
 * destination kept by the download itself tells the second handler which file the first one
 * reserved.
 */
#include "host/webview/gtk_downloads.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "host/webview/downloads.hpp"
#include "host/webview/gobject_ref.hpp"

namespace velmora::host::webview {
namespace {

// Exceptions stop here because they must not pass through the C code that emits the signal. TRUE
// tells WebKit that the destination has been dealt with, even when the download was cancelled.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  try {
    const auto path = reserveDownloadPath(downloadFolder(), suggested != nullptr ? suggested : "");
    const GText uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) throw std::runtime_error("no file address");
    // The empty file reserved the name; the download fills it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora: cannot save a download: %s\n", error.what());
    webkit_download_cancel(download);
  }
  return TRUE;
}

void onFailed(WebKitDownload* download, GError* error, gpointer) {
  // Null when the download failed before a destination was set; then there is no file to remove.
  if (const char* destination = webkit_download_get_destination(download)) {
    if (const GText file(g_filename_from_uri(destination, nullptr, nullptr)); file) {
      std::remove(file.get());
    }
  }
  // A cancellation is not logged as a failure; when onDecideDestination cancels, it has already
  // printed the reason.
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    std::fprintf(stderr, "velmora: a download failed: %s\n", error->message);
  }
}

void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(&onDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&onFailed), nullptr);
}

}  // namespace

void saveDownloadsOf(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(&onStarted), nullptr);
}

}  // namespace velmora::host::webview
