/*
 * Builds the file dialog for a page's file field by testing its MIME types in order: plain bytes
 * first, then pictures, then a general dialog. A field that names both plain bytes and an image
 * type therefore gets the backup dialog.
 */
#include "host/webview/page_file_chooser.hpp"

#include <algorithm>

namespace velmora::host::webview {
namespace {

bool names(const std::vector<std::string>& types, bool (*match)(const std::string&)) {
  return std::any_of(types.begin(), types.end(), match);
}

}  // namespace

FileChooser pageFileChooser(const std::vector<std::string>& mimeTypes, bool multiple) {
  FileChooser chooser;
  chooser.mode = FileChooser::Mode::OpenFile;
  chooser.multiple = multiple;
  const FileChooser::Filter everything{"All files", {"*"}};
  // A backup has no registered type of its own: its field accepts plain bytes.
  if (names(mimeTypes,
            [](const std::string& type) { return type == "application/octet-stream"; })) {
    chooser.title = "Open backup file";
    chooser.filters = {{"Velmora backup (*.vlbackup)", {"*.vlbackup"}}, everything};
  } else if (names(mimeTypes, [](const std::string& type) { return type.starts_with("image/"); })) {
    chooser.title = multiple ? "Choose pictures" : "Choose a picture";
    // Upper-case patterns are listed too, for matching that respects case.
    chooser.filters = {
        {"Pictures", {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.PNG", "*.JPG", "*.JPEG"}},
        everything};
  } else {
    // No filters are set here, which shows every file.
    chooser.title = multiple ? "Open files" : "Open file";
  }
  return chooser;
}

}  // namespace velmora::host::webview
