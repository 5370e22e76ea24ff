#pragma once

#include <cstdint>

// Little-endian loads from a byte buffer whose bounds the caller has checked.

inline uint16_t ReadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(ReadLe16(p)) |
         static_cast<uint32_t>(ReadLe16(p + 2)) << 16;
}

inline uint64_t ReadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(ReadLe32(p)) |
         static_cast<uint64_t>(ReadLe32(p + 4)) << 32;
}
