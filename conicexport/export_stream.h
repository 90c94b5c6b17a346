// What conicexport writes, before any syntax: the bytes, one stream, and
// the names a program finds them by.
#pragma once

#include <conicarr/conic_tables.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which bytes: both tables as conicarr.arr holds them, one of them, or the
// packed table, each entry depth << 8 | angle in two bytes of the order asked.
enum class Layout { Tables, AngleOnly, DepthOnly, PackedLittle, PackedBig };

// A name for the bytes from offset on.
struct Label {
    std::size_t offset;
    std::string name;
};

struct ExportStream {
    Layout layout = Layout::Tables;
    std::vector<std::uint8_t> bytes;
    std::vector<Label> labels;  // in offset order
    std::string base;           // the first part of the files' names: conicarr, angle, depth or packed
    std::uint32_t angleCrc = 0;
    std::uint32_t depthCrc = 0;
};

// Part of a stream, written to a file of its own.
struct Bank {
    int number;
    std::size_t first;
    std::size_t size;
};

// CRC-32 of IEEE 802.3, zlib's.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size);

// "0xD0C023BD".
std::string crcText(std::uint32_t crc);

ExportStream exportStream(const conicarr::ConicTables& tables, Layout layout);

// The stream cut into banks of bankSize bytes, the last holding what is left.
std::vector<Bank> banksOf(std::size_t streamSize, std::size_t bankSize);

// The bank's number as its files and labels carry it: as many digits as the
// last bank's, so that the names sort in order.
std::string bankNumber(int number, std::size_t bankCount);

// The lines that say what the bytes are, without comment marks; with a bank,
// which part of the stream it holds.
std::vector<std::string> describeStream(const ExportStream& stream, const Bank* bank, std::size_t bankCount);
