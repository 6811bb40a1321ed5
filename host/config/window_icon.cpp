/*
 * Finds an icon size through GTK, exposes the PNG bytes linked into the executable, and decodes
 * PNG bytes into tightly packed RGBA rows. The functions share no state; the results of the first
 * two fit the parameters of the third.
 */
#include "host/config/window_icon.hpp"

#include <cstring>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

// Bytes placed by the assembler from the logo file (see host/CMakeLists.txt).
extern "C" const std::uint8_t velmora_icon_png_start[];
extern "C" const std::uint8_t velmora_icon_png_end[];

namespace velmora::host::config {

int largeIconSize() {
  int width = 0;
  int height = 0;
  if (gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &width, &height) == FALSE) return 32;
  // The smaller side, so that a square icon fits: 48 by 32 gives 32.
  const int size = width < height ? width : height;
  return size > 0 ? size : 32;
}

std::span<const std::uint8_t> embeddedIconPng() {
  return {velmora_icon_png_start, velmora_icon_png_end};
}

std::optional<WindowIcon> decodeWindowIcon(std::span<const std::uint8_t> png, int size) {
  if (png.empty() || size <= 0) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return std::nullopt;
  // Has to precede the first write to take effect. Both sides are forced, so an image that is not
  // square is stretched.
  gdk_pixbuf_loader_set_size(loader, size, size);
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  GdkPixbuf* decoded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<WindowIcon> icon;
  if (decoded != nullptr) {
    GdkPixbuf* withAlpha = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
    if (withAlpha != nullptr) {
      WindowIcon image;
      image.width = gdk_pixbuf_get_width(withAlpha);
      image.height = gdk_pixbuf_get_height(withAlpha);
      // Source rows may be padded: 32 pixels make 128 bytes, but the next row starts one stride
      // later, so rows are copied singly.
      const int stride = gdk_pixbuf_get_rowstride(withAlpha);
      const guchar* pixels = gdk_pixbuf_read_pixels(withAlpha);
      const auto rowBytes = static_cast<std::size_t>(image.width) * 4;
      image.rgba.resize(rowBytes * static_cast<std::size_t>(image.height));
      for (int row = 0; row < image.height; ++row) {
        std::memcpy(image.rgba.data() + rowBytes * static_cast<std::size_t>(row),
                    pixels + static_cast<std::ptrdiff_t>(stride) * row, rowBytes);
      }
      icon = std::move(image);
      g_object_unref(withAlpha);
    }
  }
  // The loader owns the decoded pixbuf, so it is released only after the pixels are copied.
  g_object_unref(loader);
  return icon;
}

}  // namespace velmora::host::config
