#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora::host::config {

// An RGBA image, rows top to bottom, four bytes a pixel.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The desktop's large-icon size; 32 when it answers nothing usable.
int largeIconSize();

// The product logo compiled into the executable.
std::span<const std::uint8_t> embeddedIconPng();

// The PNG scaled to size by size, or nothing when it cannot be decoded.
std::optional<WindowIcon> decodeWindowIcon(std::span<const std::uint8_t> png, int size);

}  // namespace velmora::host::config
