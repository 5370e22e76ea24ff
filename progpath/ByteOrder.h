#ifndef KELVANE_PROGPATH_BYTEORDER_H
#define KELVANE_PROGPATH_BYTEORDER_H

#include <cstdint>

// Little-endian loads from a byte buffer whose bounds the caller has checked.

inline std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(ReadLe16(p)) |
         static_cast<std::uint32_t>(ReadLe16(p + 2)) << 16;
}

inline std::uint64_t ReadLe64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(ReadLe32(p)) |
         static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32;
}

#endif
