/*
 * Turns an export stream, or one bank of it, into the contents of an output file, built whole in
 * memory as a string. The entry point at the end picks a writer by form: one for a C array, one
 * for C tables of rows, a plain copy for raw bytes, and a single writer for all the assemblers,
 * which differ only in a small record of syntax. A bank is a range of offsets into the whole
 * stream, and its label is made in one place, so C and assembler sources name it alike.
 */
#include "source_forms.h"

#include <cstdio>

using conicarr::screenColumns;
using conicarr::screenRows;
using conicarr::tableCells;

const FormInfo forms[9] = {
    {Form::CArray, "c", "h", "C/C++ header, as xxd -i writes the file: unsigned char conicarr_arr[]"},
    {Form::CTables, "c-tables", "h", "C/C++ header of two static [200][320] arrays, as the page's conicarr.h"},
    {Form::Binary, "bin", "bin", "raw bytes: angle.bin and depth.bin, for incbin or #embed"},
    {Form::Nasm, "nasm", "asm", "NASM and YASM: db"},
    {Form::Gas, "gas", "s", "GNU as: .byte, in .rodata"},
    {Form::Ca65, "ca65", "s", "ca65 (cc65): .byte, in segment RODATA"},
    {Form::Acme, "acme", "a", "ACME: !byte"},
    {Form::Tass64, "64tass", "asm", "64tass: .byte"},
    {Form::M68k, "m68k", "s", "68000 assemblers, GNU as for m68k among them: dc.b"},
};

const FormInfo& infoOf(Form form)
{
    // Found by searching, so the order of the table is free to follow --help and need not match
    // the enum.
    for (const FormInfo& info : forms)
        if (info.form == form)
            return info;
    // Reached only for a value with no row in the table; a reference has to refer to something.
    return forms[0];
}

bool formTakesBanks(Form form)
{
    // cTablesText is given no bank and writes full 200 by 320 arrays, so part of a table has no
    // place in it.
    return form != Form::CTables;
}

std::size_t formLimit(Form form)
{
    // ACME's output, a 6502's memory, ends at 64 KiB.
    return form == Form::Acme ? 65536 : 0;
}

namespace {

// How an assembler writes what conicexport needs of it.
struct Syntax {
    const char* commentOpen;
    // Put after each note; "" where a comment ends with its line.
    const char* commentClose;
    const char* byteDirective;
    // ACME and 64tass take a bare name on its own line as a label; the others are given a colon.
    bool labelColon;
    const char* exportDirective;  // "" where a label needs none
};

Syntax syntaxOf(Form form)
{
    switch (form) {
    // Block comments, because the character that starts a line comment in GNU as changes with the
    // target machine.
    case Form::Gas:
        return {"/* ", " */", ".byte", true, ".globl"};
    case Form::Ca65:
        return {"; ", "", ".byte", true, ".export"};
    case Form::Acme:
        return {"; ", "", "!byte", false, ""};
    case Form::Tass64:
        return {"; ", "", ".byte", false, ""};
    // A * opens a comment at the start of a line, which is where assemblerText puts the notes.
    case Form::M68k:
        return {"* ", "", "dc.b", true, ""};
    // NASM and YASM. formText sends the C forms and raw bytes elsewhere, so they do not come here.
    default:
        return {"; ", "", "db", true, ""};
    }
}

constexpr std::size_t bytesPerLine = 16;  // 20 lines to a row of cells

std::string bankLabel(const ExportStream& stream, int number, std::size_t bankCount)
{
    // A stream of one table or of packed cells puts its base in the label, so that banks of
    // different layouts can be linked together without a clash; the stream of both tables goes
    // without.
    const std::string prefix = stream.layout == Layout::Tables ? "conicarr_" : "conicarr_" + stream.base + "_";
    return prefix + "bank" + bankNumber(number, bankCount);
}

std::string assemblerText(Form form, const ExportStream& stream, const Bank* bank, std::size_t bankCount)
{
    const Syntax syntax = syntaxOf(form);
    // first and end bound a half-open range counted from the start of the whole stream, not of the
    // bank, as the offsets of the labels are.
    const std::size_t first = bank != nullptr ? bank->first : 0;
    const std::size_t end = bank != nullptr ? bank->first + bank->size : stream.bytes.size();
    std::vector<std::string> notes = describeStream(stream, bank, bankCount);
    const std::string segment = bank != nullptr ? "BANK" + bankNumber(bank->number, bankCount) : std::string("RODATA");
    if (form == Form::Ca65)
        notes.push_back("In segment " + segment +
                        (bank != nullptr ? ", for the linker's configuration to place." : "."));
    // Both tables together are 2 * 200 * 320 = 128,000 bytes and get this note; one table, 64,000
    // bytes, does not.
    if (form == Form::Tass64 && end - first > 65536)
        notes.push_back("Past 64 KiB: 64tass assembles it with --long-address.");

    std::string text;
    for (const std::string& note : notes)
        text += syntax.commentOpen + note + syntax.commentClose + "\n";
    // Without a section directive GNU as would put the tables in .text, among the code.
    if (form == Form::Gas)
        text += "\t.section .rodata\n";
    if (form == Form::Ca65)
        text += ".segment \"" + segment + "\"\n";

    // The bank's own label goes in first, so it is written ahead of a table's label at the same
    // offset.
    std::vector<Label> labels;
    if (bank != nullptr)
        labels.push_back({first, bankLabel(stream, bank->number, bankCount)});
    // A label at end belongs to the next bank. A table that began in an earlier bank has no label
    // in this one, only the bank's.
    for (const Label& label : stream.labels)
        if (label.offset >= first && label.offset < end)
            labels.push_back(label);

    auto isLabelled = [&](std::size_t offset) {
        for (const Label& label : labels)
            if (label.offset == offset)
                return true;
        return false;
    };
    bool lineOpen = false;
    char number[8];
    for (std::size_t offset = first; offset < end; ++offset) {
        const bool labelled = isLabelled(offset);
        // A line ends at a label or at a multiple of 16 in the whole stream. A bank starting at
        // offset 1000, which is 8 past a multiple, would open with a short line of 8 values and
        // then run in full lines.
        if (lineOpen && (labelled || offset % bytesPerLine == 0)) {
            text += '\n';
            lineOpen = false;
        }
        // Goes through the whole list without stopping at a match, since two labels may share an
        // offset.
        for (const Label& label : labels) {
            if (label.offset != offset)
                continue;
            if (*syntax.exportDirective != '\0')
                text += std::string("\t") + syntax.exportDirective + " " + label.name + "\n";
            text += label.name + (syntax.labelColon ? ":\n" : "\n");
        }
        // Decimal is read alike by all these assemblers, while their hexadecimal prefixes differ.
        // The longest value, 255, fits the buffer with room to spare.
        std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(stream.bytes[offset]));
        if (!lineOpen) {
            text += std::string("\t") + syntax.byteDirective + " " + number;
            lineOpen = true;
        } else {
            text += std::string(",") + number;
        }
    }
    // The loop ends a line only when it is about to start another, so the last one is still open
    // here.
    if (lineOpen)
        text += '\n';
    return text;
}

std::string upperCase(std::string text)
{
    // Changes only a to z, whatever the locale; digits and underscores pass through, so a C name
    // remains one.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The body xxd -i writes for a file of these bytes named after name.
std::string xxdBody(const std::string& name, const std::uint8_t* bytes, std::size_t size)
{
    std::string text = "unsigned char " + name + "[] = {\n";
    char hex[8];
    // Twelve values to a line, with a comma after each but the last. Of 13 bytes, number 11 (from
    // 0) is followed by a comma and a newline, and number 12 starts a line with two spaces and
    // gets no comma.
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(bytes[i]));
        text += i % 12 == 0 ? "  " : " ";
        text += hex;
        if (i + 1 < size)
            text += i % 12 == 11 ? ",\n" : ",";
    }
    text += "\n};\nunsigned int " + name + "_len = " + std::to_string(size) + ";\n";
    return text;
}

std::string cArrayText(const ExportStream& stream, const Bank* bank, std::size_t bankCount)
{
    // conicarr_arr is the name xxd derives from conicarr.arr. A whole stream of another layout
    // takes its first label, so it must have one.
    const std::string name = bank != nullptr                   ? bankLabel(stream, bank->number, bankCount)
                             : stream.layout == Layout::Tables ? std::string("conicarr_arr")
                                                               : stream.labels.front().name;
    const std::size_t first = bank != nullptr ? bank->first : 0;
    const std::size_t size = bank != nullptr ? bank->size : stream.bytes.size();
    std::string text;
    const std::vector<std::string> notes = describeStream(stream, bank, bankCount);
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "/* " : " * ") + notes[i] + "\n";
    // Closes the comment that the first note opened, so describeStream has to return at least one
    // note. The arrays have external linkage, hence the advice to include the file once.
    text += " * This file defines " + name + " and " + name +
            "_len: include it in one file of a\n"
            " * program only, and declare them in the others:\n"
            " *   extern unsigned char " +
            name + "[];\n *   extern unsigned int " + name + "_len; */\n";
    const std::string guard = upperCase(name) + "_H";
    text += "#ifndef " + guard + "\n#define " + guard + "\n";
    text += xxdBody(name, stream.bytes.data() + first, size);
    text += "#endif\n";
    return text;
}

// A static array of rows of 320, as the page writes its arrays.
template <typename Value>
std::string rowsArray(const char* type, const std::string& name, const Value* values)
{
    // The sizes are spelled out here but the loops run on screenRows and screenColumns; the two
    // must agree. Values are read row by row, cell (x, y) at y * 320 + x.
    std::string text = std::string("static const ") + type + " " + name + "[200][320] = {\n";
    for (int row = 0; row < screenRows; ++row) {
        text += "    {";
        for (int column = 0; column < screenColumns; ++column) {
            if (column > 0)
                text += ',';
            // to_string promotes a byte to int, so it comes out as a number and not as a
            // character.
            text += std::to_string(values[row * screenColumns + column]);
        }
        text += row + 1 < screenRows ? "},\n" : "}\n";
    }
    text += "};\n";
    return text;
}

// The end of a comment the caller has already opened; the second line closes it.
const char* staticNote[] = {
    " * The arrays are static: any number of files of a program may include this,",
    " * each one that uses them holding its own copy. */",
};

std::string cTablesText(const ExportStream& stream)
{
    std::string text;
    if (stream.layout == Layout::Tables) {
        // The page's conicarr.h, byte for byte (web/take_away.js).
        text =
            "/* conicarr.h: the conic array of conicarr.\n"
            " * conicarr_angle[y][x]: the angle of cell (x, y) about the screen's centre,\n"
            " *   256 steps to the turn; angle CRC-32 " +
            crcText(stream.angleCrc) +
            ".\n"
            " * conicarr_depth[y][x]: the cell's depth, 0 to 198, growing with the log of\n"
            " *   its distance from the centre, the tunnel's far end; depth CRC-32 " +
            crcText(stream.depthCrc) +
            ".\n"
            " * The same bytes as conicarr.arr, which holds the angle table then the depth\n"
            " * table, each 200 rows of 320.\n";
        text += std::string(staticNote[0]) + "\n" + staticNote[1] + "\n";
        text += "#ifndef CONICARR_TABLES_H\n#define CONICARR_TABLES_H\n\n";
        text += rowsArray("unsigned char", "conicarr_angle", stream.bytes.data()) + "\n";
        // The depth table follows the angle table in the stream, tableCells bytes in.
        text += rowsArray("unsigned char", "conicarr_depth", stream.bytes.data() + tableCells) + "\n";
        text += "#endif\n";
        return text;
    }
    const bool packed = stream.layout == Layout::PackedLittle || stream.layout == Layout::PackedBig;
    std::vector<std::string> notes = describeStream(stream, nullptr, 0);
    // Replaces the stream's own notes: this header holds 16-bit numbers, for which the byte order
    // of the stream no longer matters.
    if (packed) {
        notes = {"conicarr's tables packed: conicarr_packed[y][x], the 16-bit number depth << 8 | angle",
                 "of cell (x, y), in the machine's own byte order; the angle about the screen's centre,",
                 "256 steps to the turn, the depth 0 to 198, growing with the log of the distance.",
                 "Of the tables, angle CRC-32 " + crcText(stream.angleCrc) + ", depth CRC-32 " +
                     crcText(stream.depthCrc) + "."};
    }
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "/* " : " * ") + notes[i] + "\n";
    text += std::string(staticNote[0]) + "\n" + staticNote[1] + "\n";
    const std::string guard = upperCase(stream.labels.front().name) + "_H";
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    if (packed) {
        std::vector<unsigned> values(tableCells);
        const bool little = stream.layout == Layout::PackedLittle;
        // Puts each number together from its two bytes, so both packed layouts give the same
        // values. Angle 7 and depth 5 are stored as 7, 5 in little-endian order and 5, 7 in
        // big-endian; either way the result is 5 << 8 | 7 = 1287. The largest, 198 << 8 | 255 =
        // 50943, fits an unsigned short.
        for (std::size_t i = 0; i < tableCells; ++i) {
            const unsigned low = stream.bytes[2 * i + (little ? 0 : 1)];
            const unsigned high = stream.bytes[2 * i + (little ? 1 : 0)];
            values[i] = high << 8 | low;
        }
        text += rowsArray("unsigned short", "conicarr_packed", values.data());
    } else {
        text += rowsArray("unsigned char", stream.labels.front().name, stream.bytes.data());
    }
    text += "\n#endif\n";
    return text;
}

}  // namespace

std::string formText(Form form, const ExportStream& stream, const Bank* bank, std::size_t bankCount)
{
    switch (form) {
    case Form::CArray:
        return cArrayText(stream, bank, bankCount);
    // The bank is dropped without a word, so a caller must ask formTakesBanks before cutting the
    // stream.
    case Form::CTables:
        return cTablesText(stream);
    case Form::Binary: {
        const std::size_t first = bank != nullptr ? bank->first : 0;
        const std::size_t size = bank != nullptr ? bank->size : stream.bytes.size();
        // Built with an explicit size, since the tables may contain zero bytes, which would end a
        // C string.
        return std::string(reinterpret_cast<const char*>(stream.bytes.data() + first), size);
    }
    default:
        return assemblerText(form, stream, bank, bankCount);
    }
}
