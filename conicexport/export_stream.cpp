/*
 * Lays the two tables out as one run of bytes and describes it in words, with no output syntax.
 * exportStream builds the bytes, the labels that mark where each table starts, and the CRCs;
 * banksOf cuts a length into consecutive pieces, which hold offsets into the stream and no bytes
 * of their own. describeStream brings them together, so a bank passed to it must have been cut
 * from that same stream.
 */
#include "export_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

using conicarr::tableCells;

// Calling crc32_z with a null buffer yields zlib's starting value, from which the real bytes are
// then summed. The _z form takes a size_t length.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes, size));
}

std::string crcText(std::uint32_t crc)
{
    // Ten characters and the terminating null fit; the leading zeros are kept, so the text has the
    // same width for every CRC.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(crc));
    return text;
}

ExportStream exportStream(const conicarr::ConicTables& tables, Layout layout)
{
    ExportStream stream;
    stream.layout = layout;
    // Both CRCs are taken from the source tables whatever the layout, so even an export of one
    // table can name the pair it came from.
    stream.angleCrc = crc32Of(tables.angle, tableCells);
    stream.depthCrc = crc32Of(tables.depth, tableCells);
    std::vector<std::uint8_t>& bytes = stream.bytes;
    switch (layout) {
    case Layout::Tables:
        bytes.assign(tables.angle, tables.angle + tableCells);
        bytes.insert(bytes.end(), tables.depth, tables.depth + tableCells);
        // Each label's offset must match the order of the two copies above: the depth table starts
        // at byte 64000, right after the angles.
        stream.labels = {{0, "conicarr_angle"}, {tableCells, "conicarr_depth"}};
        stream.base = "conicarr";
        break;
    case Layout::AngleOnly:
        bytes.assign(tables.angle, tables.angle + tableCells);
        stream.labels = {{0, "conicarr_angle"}};
        stream.base = "angle";
        break;
    case Layout::DepthOnly:
        bytes.assign(tables.depth, tables.depth + tableCells);
        stream.labels = {{0, "conicarr_depth"}};
        stream.base = "depth";
        break;
    case Layout::PackedLittle:
    case Layout::PackedBig: {
        const bool little = layout == Layout::PackedLittle;
        bytes.resize(2 * tableCells);
        for (std::size_t i = 0; i < tableCells; ++i) {
            // The entry is depth << 8 | angle, so little-endian puts the angle first. Angle 0x12
            // and depth 0x34 make 0x3412, stored as 12 34 in little order and 34 12 in big.
            bytes[2 * i] = little ? tables.angle[i] : tables.depth[i];
            bytes[2 * i + 1] = little ? tables.depth[i] : tables.angle[i];
        }
        stream.labels = {{0, "conicarr_packed"}};
        stream.base = "packed";
        break;
    }
    }
    return stream;
}

// bankSize must be above 0, or the loop would never advance. 128000 bytes in banks of 8192 give 16
// banks, numbered 0 to 15: fifteen full ones and a last of 5120. An empty stream gives no banks.
std::vector<Bank> banksOf(std::size_t streamSize, std::size_t bankSize)
{
    std::vector<Bank> banks;
    for (std::size_t first = 0; first < streamSize; first += bankSize)
        banks.push_back(Bank{static_cast<int>(banks.size()), first, std::min(bankSize, streamSize - first)});
    return banks;
}

std::string bankNumber(int number, std::size_t bankCount)
{
    // The width comes from the last number, bankCount - 1, and is at least two: 16 banks run from
    // 00 to 15, 500 banks from 000 to 499. bankCount must be at least 1, as 0 would wrap round.
    const int digits = std::max(2, static_cast<int>(std::to_string(bankCount - 1).size()));
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, number);
    return text;
}

// A null bank means the whole stream is described, and bankCount is then not used.
std::vector<std::string> describeStream(const ExportStream& stream, const Bank* bank, std::size_t bankCount)
{
    const std::string crcs = "angle CRC-32 " + crcText(stream.angleCrc) + ", depth CRC-32 " + crcText(stream.depthCrc);
    std::vector<std::string> lines;
    switch (stream.layout) {
    case Layout::Tables:
        lines = {"conicarr's tables, the 128000 bytes of conicarr.arr: the angle table, then",
                 "the depth table, each 64000 bytes, 200 rows of 320, cell (x, y) at y * 320 + x.",
                 "conicarr_angle: each cell's angle about the screen's centre, 256 to the turn;",
                 "conicarr_depth (byte 64000): its depth, 0 to 198, growing with the log of its",
                 "distance from the centre. " + crcs + "."};
        break;
    case Layout::AngleOnly:
        lines = {"conicarr's angle table, 64000 bytes, 200 rows of 320, cell (x, y) at",
                 "y * 320 + x: conicarr_angle, each cell's angle about the screen's centre,", "256 to the turn.",
                 "Of conicarr's tables, " + crcs + "."};
        break;
    case Layout::DepthOnly:
        lines = {"conicarr's depth table, 64000 bytes, 200 rows of 320, cell (x, y) at",
                 "y * 320 + x: conicarr_depth, each cell's depth, 0 to 198, growing with the log",
                 "of its distance from the centre.", "Of conicarr's tables, " + crcs + "."};
        break;
    case Layout::PackedLittle:
    case Layout::PackedBig: {
        const bool little = stream.layout == Layout::PackedLittle;
        // The packed bytes interleave the tables, so neither table's CRC can be checked against
        // them directly; the last line therefore adds a CRC of the packed stream itself.
        lines = {std::string("conicarr's tables packed: conicarr_packed, 64000 16-bit ") + (little ? "little" : "big") +
                     "-endian entries,",
                 "200 rows of 320, entry (x, y) at byte 2 * (y * 320 + x): depth << 8 | angle,",
                 std::string(little ? "the angle first, then the depth" : "the depth first, then the angle") +
                     "; the angle about the screen's centre, 256",
                 "to the turn, the depth 0 to 198, growing with the log of the distance.",
                 "Of the tables, " + crcs + ";",
                 "of these 128000 bytes, CRC-32 " + crcText(crc32Of(stream.bytes.data(), stream.bytes.size())) + "."};
        break;
    }
    }
    if (bank != nullptr) {
        // Numbers count from 0, so the last of 16 banks reads "Bank 15 of 16", and the byte range
        // includes both ends. With banks of 8192, bank 7 covers bytes 57344 to 65535, and the
        // depth table begins at its byte 64000 - 57344 = 6656. A label on a bank's very first byte
        // gets no line.
        lines.push_back("Bank " + std::to_string(bank->number) + " of " + std::to_string(bankCount) + ", " +
                        std::to_string(bank->size) + " bytes: bytes " + std::to_string(bank->first) + " to " +
                        std::to_string(bank->first + bank->size - 1) + " of the " +
                        std::to_string(stream.bytes.size()) + ", CRC-32 " +
                        crcText(crc32Of(stream.bytes.data() + bank->first, bank->size)) + ".");
        // A table that begins inside the bank, where its label is.
        for (const Label& label : stream.labels)
            if (label.offset > bank->first && label.offset < bank->first + bank->size)
                lines.push_back(label.name + " begins at byte " + std::to_string(label.offset - bank->first) +
                                " of this bank.");
    }
    return lines;
}
