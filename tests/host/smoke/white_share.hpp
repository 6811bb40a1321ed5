#pragma once

// How much of a screenshot is plain white: an unstyled page is mostly white, the styled screens
// are drawn on the page colour and the warm surface tones, never on pure white.

#include <cairo.h>

#include <cstdint>

namespace smoke {

inline double whiteShare(cairo_surface_t* image) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  if (data == nullptr || width <= 0 || height <= 0) return 1.0;
  long white = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < width; ++x) {
      if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) ++white;
    }
  }
  return static_cast<double>(white) / (static_cast<double>(width) * height);
}

}  // namespace smoke
