// The limits a frame and a window keep alike: how small and how large the
// rectangle may be made, and where its corners may lie. Each value is kept
// as a one-byte screen coordinate (cut to 0..255), as the library's
// rectangles are.
#pragma once

#include <cstdint>

struct RectLimits {
  void SetSizeLimits(int min_width, int min_height, int max_width,
                     int max_height) {
    MinWidth = static_cast<uint8_t>(min_width);
    MinHeight = static_cast<uint8_t>(min_height);
    MaxWidth = static_cast<uint8_t>(max_width);
    MaxHeight = static_cast<uint8_t>(max_height);
  }
  void SetPosLimits(int min_x, int min_y, int max_x, int max_y) {
    MinX = static_cast<uint8_t>(min_x);
    MinY = static_cast<uint8_t>(min_y);
    MaxX = static_cast<uint8_t>(max_x);
    MaxY = static_cast<uint8_t>(max_y);
  }

  int32_t MinWidth = 0;
  int32_t MinHeight = 0;
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
  int32_t MinX = 0;
  int32_t MinY = 0;
  int32_t MaxX = 0;
  int32_t MaxY = 0;
};
