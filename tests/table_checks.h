// What the finished conic array must be, as checks the tests share.
#pragma once

#include <cstdint>
#include <span>

#include "conic_tables.h"

inline constexpr std::uint32_t angleTableCrc = 0xD0C023BD;
inline constexpr std::uint32_t depthTableCrc = 0xB330B699;

// CRC-32 (IEEE 802.3), through zlib.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

// The tables the generator builds, built once for the whole test program.
const ConicTables& builtTables();
