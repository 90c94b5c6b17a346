/*
 * Turns argv into an Options value in two stages. parseCommandLine first takes the options one at
 * a time, refusing a bad value on the spot, and notes which were given; conflict then judges the
 * combination, once every option and the file operand are known. A complaint from either stage
 * goes out through usageError, whose result becomes the return value, while -1 tells the caller to
 * go on. The usage text, the -f search and the lists of names in complaints all read the one table
 * of forms, so they agree on what exists.
 */
#include "command_line.h"

#include <getopt.h>

#include <cstdio>
#include <string_view>

#include "companion_messages.h"
#include "getopt_complaints.h"

namespace {

// Both ends are allowed. As the least size is above 0, a bankSize of 0 is free to mean that no
// --bank was given.
constexpr std::size_t minBank = 256;
constexpr std::size_t maxBank = 65536;

std::string usageText()
{
    std::string text =
        "usage: conicexport -f FORM [--table angle|depth | --packed le|be] [--bank SIZE]\n"
        "                   [-o PATH] [--build | FILE]\n"
        "       conicexport --check [FILE]\n"
        "Writes the tables of a conic array file (FILE, default conicarr.arr; - for\n"
        "standard input) as source or raw bytes for a toolchain, or checks the file.\n"
        "forms:\n";
    for (const FormInfo& info : forms) {
        // With a name of up to nine characters, an about text may have 146: snprintf would cut a
        // longer line at 159 characters and lose its newline.
        char line[160];
        std::snprintf(line, sizeof line, "  %-9s %s\n", info.name, info.about);
        text += line;
    }
    text +=
        "options:\n"
        "  -f, --format FORM  the form to write\n"
        "  --table WHICH      only the angle or only the depth table\n"
        "  --packed ORDER     one 16-bit table, depth << 8 | angle, le or be byte order\n"
        "  --bank SIZE        banks of SIZE bytes (256 to 65536; 8K is 8192), a file each\n"
        "  -o, --output PATH  the file to write (default: standard output); for several\n"
        "                     files (bin of both tables, banks) the directory to write\n"
        "                     them into (default: the current directory)\n"
        "  --build            build the tables here instead of reading a file\n"
        "  --check            print the file's CRCs and whether they are conicarr's\n"
        "  -h, --help         show this help\n"
        "  --version          show the version\n";
    return text;
}

// A bank size: a whole number of bytes, or of KiB with K or KiB after it.
bool parseBankSize(std::string_view text, std::size_t& size)
{
    // Without a suffix the number counts bytes: 4096 stays 4096, while 8K and 8KiB both become 8 *
    // 1024 = 8192.
    std::size_t unit = 1;
    for (const std::string_view suffix : {"KiB", "K", "k"}) {
        // The suffix must leave something before it, so a bare "K" is not stripped and fails the
        // digits test below.
        if (text.size() > suffix.size() && text.ends_with(suffix)) {
            text.remove_suffix(suffix.size());
            unit = 1024;
            break;
        }
    }
    // Only one to six digits reach std::stoul, so it cannot throw, and the largest product, 999999
    // * 1024 = 1023998976, fits in 32 bits. Signs, spaces and fractions are refused here too.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::size_t value = std::stoul(std::string(text)) * unit;
    if (value < minBank || value > maxBank)
        return false;
    // Written only on success; a refused value leaves the caller's size as it was.
    size = value;
    return true;
}

// These options have no short letter. Their values start at 256, above any character code, so they
// cannot be taken for 'f', 'h', 'o' or getopt's own ':' and '?'.
enum LongOnly { tableOption = 256, packedOption, bankOption, buildOption, checkOption, versionOption };

// A null flag makes getopt_long return the last field, so --format and -f reach the same case. The
// row of nulls ends the table, and getopt_long would read past the array without it.
const option longOptions[] = {
    {"format", required_argument, nullptr, 'f'},        {"output", required_argument, nullptr, 'o'},
    {"table", required_argument, nullptr, tableOption}, {"packed", required_argument, nullptr, packedOption},
    {"bank", required_argument, nullptr, bankOption},   {"build", no_argument, nullptr, buildOption},
    {"check", no_argument, nullptr, checkOption},       {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},   {nullptr, 0, nullptr, 0},
};

std::string formNames()
{
    std::string names;
    for (const FormInfo& info : forms)
        names += std::string(names.empty() ? "" : ", ") + info.name;
    return names;
}

// What the options together ask for, where it makes no sense; "" when it does.
std::string conflict(const Options& options, bool tableGiven, bool packedGiven, bool outputGiven)
{
    // Checked first, because --check needs no form and would otherwise be stopped by the demand
    // for one below. A FILE is the one thing allowed beside it.
    if (options.check) {
        if (options.formGiven || tableGiven || packedGiven || options.bankSize != 0 || outputGiven || options.build)
            return "--check takes a FILE and no other option";
        return "";
    }
    if (!options.formGiven)
        return "give a form: -f " + formNames();
    // Both options write options.layout, so the later one would silently win if they were let
    // through together.
    if (tableGiven && packedGiven)
        return "--table and --packed: the packed table holds both";
    if (options.build && options.fileGiven)
        return "--build makes the tables: no FILE to read as well";
    if (options.bankSize != 0 && !formTakesBanks(options.form))
        return "--bank: the form c-tables keeps each table whole, as 200 rows of 320 (c takes banks)";
    // One table is 64000 bytes; both tables, or the packed one, are 128000.
    const std::size_t bytes = options.layout == Layout::AngleOnly || options.layout == Layout::DepthOnly
                                  ? conicarr::tableCells
                                  : 2 * conicarr::tableCells;
    // A limit of 0 is taken as none. With --bank the limit is not looked at, since the stream is
    // then cut into files of at most 65536 bytes.
    const std::size_t limit = formLimit(options.form);
    if (limit != 0 && options.bankSize == 0 && bytes > limit)
        return std::string("-f ") + infoOf(options.form).name + ": its assembler puts at most " +
               std::to_string(limit) + " bytes in one file, and these are " + std::to_string(bytes) +
               ": take --table angle or --table depth, or --bank SIZE";
    return "";
}

}  // namespace

int usageError(const std::string& why)
{
    return usageErrorAs(programName, why, usageText());
}

int parseCommandLine(int argc, char** argv, Options& options)
{
    bool tableGiven = false;
    bool packedGiven = false;
    bool outputGiven = false;
    // Silences getopt's own messages, so that complaints come from usageError alone.
    opterr = 0;
    // The leading colon in the option string makes a missing argument come back as ':' instead of
    // '?', which lets the default case tell it from an unknown option.
    for (int c; (c = getopt_long(argc, argv, ":f:ho:", longOptions, nullptr)) != -1;) {
        // optarg is null for an option without an argument, and a std::string must not be built
        // from null.
        const std::string value = optarg != nullptr ? optarg : "";
        switch (c) {
        case 'f': {
            // The whole name must match; -f takes no abbreviations.
            bool known = false;
            for (const FormInfo& info : forms) {
                if (value == info.name) {
                    options.form = info.form;
                    known = true;
                }
            }
            if (!known)
                return usageError("-f takes " + formNames() + ", not '" + value + "'");
            options.formGiven = true;
            break;
        }
        case 'o':
            options.output = value;
            outputGiven = true;
            break;
        case tableOption:
            if (value != "angle" && value != "depth")
                return usageError("--table takes angle or depth, not '" + value + "'");
            // Repeating --table is no error: the last one decides the layout. The same holds for
            // --packed.
            options.layout = value == "angle" ? Layout::AngleOnly : Layout::DepthOnly;
            tableGiven = true;
            break;
        case packedOption:
            if (value != "le" && value != "be")
                return usageError("--packed takes le (little-endian) or be (big-endian), not '" + value + "'");
            options.layout = value == "le" ? Layout::PackedLittle : Layout::PackedBig;
            packedGiven = true;
            break;
        case bankOption:
            if (!parseBankSize(value, options.bankSize))
                return usageError("--bank takes a size from 256 to 65536 bytes (8K, 16KiB, 4096), not '" + value + "'");
            break;
        case buildOption:
            options.build = true;
            break;
        case checkOption:
            options.check = true;
            break;
        case 'h':
            // Help and version return at once, so options after them are never read and the
            // combination is never judged; a bad option before them is still reported first.
            return informAs(programName, usageText());
        case versionOption:
            return informAs(programName, std::string(programName) + " " + CONICEXPORT_VERSION + "\n");
        default:
            return usageError(getoptComplaint(c, longOptions, tableOption, argv));
        }
    }
    if (const std::string why = secondFileComplaint(argc, argv); !why.empty())
        return usageError(why);
    // getopt_long leaves optind at the first operand. Without one, options.file keeps its default
    // name and fileGiven stays false, which is what lets --build through.
    if (optind < argc) {
        options.file = argv[optind];
        options.fileGiven = true;
    }
    if (const std::string why = conflict(options, tableGiven, packedGiven, outputGiven); !why.empty())
        return usageError(why);
    return -1;
}
