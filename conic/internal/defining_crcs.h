// The CRC-32s (IEEE 802.3, as zlib's crc32) that define the finished
// tables, and a CRC-32 to check them with that needs no library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace conicarr::detail {

inline constexpr std::uint32_t angleTableCrc = 0xD0C023BD;
inline constexpr std::uint32_t depthTableCrc = 0xB330B699;

// Bit by bit: slow, and short enough to check by eye.
inline std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace conicarr::detail
