// conicview: pictures of a conic array file, a frame of its tunnel, and the
// tunnel in motion.

#include <conicarr/conic_array_file.h>

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "companion_messages.h"
#include "getopt_complaints.h"
#include "host.h"
#include "png_file.h"
#include "progress_line.h"
#include "table_pictures.h"
#include "texture_choice.h"
#include "tunnel_frames.h"
#include "tunnel_gif.h"
#include "whole_file.h"

namespace {

constexpr const char* programName = "conicview";
// This default and the limits below are written out as digits in the help and the error messages
// too; a change here needs the same change there.
constexpr int defaultScale = 2;
constexpr int maxScale = 8;

constexpr const char* usageLine =
    "usage: conicview [-o DIR] [--scale N] [--texture NAME|FILE.png] [--fog on|off]\n"
    "                 [--turn N] [--move N] [--rows-per-depth N] [--repeats N] [--twist N]\n"
    "                 [--aspect square|crt] [--size WxH [--fit whole|fit|stretch]]\n"
    "                 [--animate [--frames N]] [FILE]\n";
// The turn, the move and the twist: the library takes any int and uses its
// low 8 bits, so these reach every value there is, either way.
constexpr int maxAngleOrRow = 255;
constexpr int maxRowsPerDepth = 64;
constexpr int maxRepeats = 16;
constexpr int maxSide = 4096;

// The help; a build without giflib says, under each of the animation's
// options, that it needs it.
std::string usageText()
{
    // Empty when the animation is built in, so that it can be appended after both options without
    // a test.
    const char* const needsGiflib = haveAnimation ? ""
                                                  : "               needs giflib (libgif-dev): not in this build\n";
    std::string text = usageLine;
    text +=
        "Reads a conic array file (FILE, default conicarr.arr; - for standard input)\n"
        "and writes pictures of it into DIR (default: the current directory):\n"
        "  conic-angle.png   the angle table as a colour wheel\n"
        "  conic-depth.png   the depth table, dark near the centre, light far out\n"
        "  conic-tunnel.png  one frame of the tunnel effect the tables draw\n"
        "  conic-tunnel.gif  with --animate: the tunnel moving, looped\n"
        "options:\n"
        "  -o DIR       write the pictures into DIR\n"
        "  --scale N    enlarge each picture N times, 1 to 8 (default 2)\n"
        "the tunnel, in the picture and the animation:\n"
        "  --texture NAME|FILE.png\n"
        "               one of ";
    // Taken from textureNames, as in the error for --texture, so the help follows the list of
    // built-in textures.
    text += textureNames();
    text +=
        ",\n"
        "               or a PNG file, sampled at 256 x 256 (default sectors)\n"
        "  --turn N     turn the texture N angle units more, -255 to 255 (default 0)\n"
        "  --move N     move the texture N rows more along, -255 to 255 (default 0)\n"
        "  --rows-per-depth N\n"
        "               texture rows a depth step, 1 to 64 (default 4)\n"
        "  --repeats N  the texture N times round the tunnel, 1 to 16 (default 1)\n"
        "  --twist N    turn the texture N angle units more a depth step, a spiral,\n"
        "               -255 to 255 (default 0)\n"
        "  --fog on|off dark toward the far end, or every depth in full light (default on)\n"
        "  --aspect square|crt\n"
        "               square pixels, or the picture 4:3 as a 320 x 200 mode showed on a\n"
        "               4:3 screen, each pixel 6/5 as tall as wide (default square)\n"
        "  --size WxH   the tunnel picture W x H pixels, each 1 to 4096, the frame placed\n"
        "               in it, black around (default: the frame alone, by the scale)\n"
        "  --fit whole|fit|stretch\n"
        "               with --size: the frame of the largest whole factors for the\n"
        "               pixel shape, the largest of its shape, or all of it (default whole)\n"
        "  --animate    also write conic-tunnel.gif\n";
    text += needsGiflib;
    text += "  --frames N   frames of the animation: 4, 8, 16, 32, 64, 128 or 256 (default 32)\n";
    text += needsGiflib;
    text +=
        "  -h, --help   show this help\n"
        "  --version    show the version\n";
    return text;
}

// What the command line asks for, with the defaults in place. Two values double as "not given",
// frames 0 and look.width 0, and the checks after the option loop rely on both.
struct Options {
    std::string file = conicarr::conicArrayName;  // "-": standard input
    std::filesystem::path dir;                    // empty: the current directory
    int scale = defaultScale;
    bool animate = false;
    int frames = 0;  // 0: not given
    TextureChoice texture;
    TunnelLook look;  // its texels come from texture once the options are read
    // Needed because look.fit cannot tell --fit whole from the default.
    bool fitGiven = false;
};

// Returns the exit status, so that a branch of the parser can complain and leave in one statement.
int usageError(const std::string& why)
{
    return usageErrorAs(programName, why, usageText());
}

int fail(const std::string& name, const std::string& reason)
{
    return failAs(programName, name, reason);
}

// A whole number from low to high, written plainly: no sign, no blanks.
bool parseCount(std::string_view text, int low, int high, int& value)
{
    // At most six digits, so that stoi can neither throw nor overflow; the character test has
    // already ruled out signs and blanks. Leading zeros count as digits: 000008 is 8, but 0000008
    // is refused.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int v = std::stoi(std::string(text));
    if (v < low || v > high)
        return false;
    // Written only once the number has passed, so a refused one leaves the caller's value as it
    // was.
    value = v;
    return true;
}

// A whole number from -high to high, with a sign or none.
bool parseSigned(std::string_view text, int high, int& value)
{
    // Takes off one sign and leaves the rest to parseCount, which refuses a second sign or nothing
    // at all: "+-5" and "-" both fail, while "-0" is 0.
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    int magnitude = 0;
    if (!parseCount(text, 0, high, magnitude))
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// A size written WxH, each side a whole number from 1 to high.
bool parseSize(std::string_view text, int high, int& width, int& height)
{
    // Splits at the first x; in 640x480x2 the second part is "480x2", which parseCount refuses.
    // The width is stored before the height is looked at, so after a failure it may already have
    // changed; the caller then exits.
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && parseCount(text.substr(0, x), 1, high, width) &&
           parseCount(text.substr(x + 1), 1, high, height);
}

// One of two words, the first giving false and the second true.
bool parseChoice(std::string_view text, std::string_view no, std::string_view yes, bool& value)
{
    if (text != no && text != yes)
        return false;
    value = text == yes;
    return true;
}

// Numbered from 256, above the values of characters, so that no long option can be mistaken for
// 'o', 'h', or the ':' and '?' with which getopt_long reports errors.
enum LongOnly {
    scaleOption = 256,
    animateOption,
    framesOption,
    versionOption,
    textureOption,
    repeatsOption,
    twistOption,
    fogOption,
    aspectOption,
    sizeOption,
    fitOption,
    turnOption,
    moveOption,
    rowsPerDepthOption
};

// The null flag pointers make getopt_long return the last field of an entry, which the switch in
// parseCommandLine tests. The entry of zeros ends the table and must stay last.
const option longOptions[] = {
    {"scale", required_argument, nullptr, scaleOption},
    {"animate", no_argument, nullptr, animateOption},
    {"frames", required_argument, nullptr, framesOption},
    {"texture", required_argument, nullptr, textureOption},
    {"repeats", required_argument, nullptr, repeatsOption},
    {"twist", required_argument, nullptr, twistOption},
    {"fog", required_argument, nullptr, fogOption},
    {"aspect", required_argument, nullptr, aspectOption},
    {"size", required_argument, nullptr, sizeOption},
    {"fit", required_argument, nullptr, fitOption},
    {"turn", required_argument, nullptr, turnOption},
    {"move", required_argument, nullptr, moveOption},
    {"rows-per-depth", required_argument, nullptr, rowsPerDepthOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// Parses the command line into options; returns -1 to go on, or the status
// to exit with.
int parseCommandLine(int argc, char** argv, Options& options)
{
    // Silences getopt's own messages, as the program words its own. The colon that opens the
    // option string makes a missing argument come back as ':' instead of '?', so the two errors
    // can be told apart.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":ho:", longOptions, nullptr)) != -1;) {
        switch (c) {
        case 'o':
            // An empty name is no directory; taken as one, it would be the
            // current directory, which is -o left out.
            if (*optarg == '\0')
                return usageError("-o takes a directory, not ''");
            options.dir = optarg;
            break;
        case scaleOption:
            if (!parseCount(optarg, 1, maxScale, options.scale))
                return usageError("--scale takes a whole number from 1 to 8, not '" + std::string(optarg) + "'");
            break;
        case animateOption:
            options.animate = true;
            break;
        case textureOption:
            if (!parseTextureChoice(optarg, options.texture))
                return usageError("--texture takes " + textureNames() + " or a FILE.png, not '" + std::string(optarg) +
                                  "'");
            break;
        case turnOption:
        case moveOption:
        case twistOption: {
            // The three options share a range and a parser; the reference picks the field to fill,
            // and c later picks the name for the message.
            int& value = c == turnOption ? options.look.turn : c == moveOption ? options.look.move : options.look.twist;
            if (!parseSigned(optarg, maxAngleOrRow, value))
                return usageError(optionName(longOptions, scaleOption, c) +
                                  " takes a whole number from -255 to 255, not '" + std::string(optarg) + "'");
            break;
        }
        case rowsPerDepthOption:
            if (!parseCount(optarg, 1, maxRowsPerDepth, options.look.rowsPerDepth))
                return usageError("--rows-per-depth takes a whole number from 1 to 64, not '" + std::string(optarg) +
                                  "'");
            break;
        case repeatsOption:
            if (!parseCount(optarg, 1, maxRepeats, options.look.repeats))
                return usageError("--repeats takes a whole number from 1 to 16, not '" + std::string(optarg) + "'");
            break;
        case fogOption:
            if (!parseChoice(optarg, "off", "on", options.look.fog))
                return usageError("--fog takes on or off, not '" + std::string(optarg) + "'");
            break;
        case aspectOption: {
            bool crt = false;
            if (!parseChoice(optarg, "square", "crt", crt))
                return usageError("--aspect takes square or crt, not '" + std::string(optarg) + "'");
            options.look.aspect = crt ? Aspect::crt : Aspect::square;
            break;
        }
        case sizeOption:
            if (!parseSize(optarg, maxSide, options.look.width, options.look.height))
                return usageError("--size takes WxH, each a whole number from 1 to 4096, not '" + std::string(optarg) +
                                  "'");
            break;
        case fitOption: {
            const std::string_view fit = optarg;
            if (fit != "whole" && fit != "fit" && fit != "stretch")
                return usageError("--fit takes whole, fit or stretch, not '" + std::string(optarg) + "'");
            // Whether --size was given too is tested after the loop, since the two may come in
            // either order.
            options.fitGiven = true;
            options.look.fit = fit == "whole" ? conicarr::FrameFit::wholeFactors
                               : fit == "fit" ? conicarr::FrameFit::fit
                                              : conicarr::FrameFit::stretch;
            break;
        }
        case framesOption:
            // The range alone does not settle it: a number between two of the listed counts, such
            // as 12, is left to the second test to refuse.
            if (!parseCount(optarg, minAnimationFrames, maxAnimationFrames, options.frames) ||
                !isAnimationFrameCount(options.frames))
                return usageError(std::string("--frames takes ") + animationFrameCounts + ", not '" +
                                  std::string(optarg) + "'");
            break;
        case 'h':
            // Leaves at once, so that options after -h are not read and cannot raise an error.
            return informAs(programName, usageText());
        case versionOption:
            return informAs(programName, std::string(programName) + " " + CONICVIEW_VERSION + "\n");
        default:
            // Reached for the errors getopt_long reports, an unknown option or a missing or
            // unwanted argument.
            return usageError(getoptComplaint(c, longOptions, scaleOption, argv));
        }
    }
    if (const std::string why = secondFileComplaint(argc, argv); !why.empty())
        return usageError(why);
    // The loop has moved optind past the options, so this is the file, if one was named; otherwise
    // the default name stays.
    if (optind < argc)
        options.file = argv[optind];
    // The checks that involve two options wait until the whole line is read, so that their order
    // on it does not matter.
    if (options.frames != 0 && !options.animate)
        return usageError("--frames goes with --animate");
    if (options.fitGiven && options.look.width == 0)
        return usageError("--fit goes with --size");
    // A placement of width 0 means that no frame fits: 300 x 200, for instance, is narrower than
    // the 320 columns of the smallest. Found here, it ends the run before a file is read or
    // written.
    if (options.look.width > 0 && framePlacement(options.look, options.scale).size.width == 0)
        return usageError(
            "--size " + std::to_string(options.look.width) + "x" + std::to_string(options.look.height) +
            ": no frame of whole factors fits in it (320 x 200 at the least); --fit fit or stretch draws one");
    if (options.animate && !haveAnimation)
        return usageError("--animate: this conicview was built without giflib (libgif-dev)");
    // Filled in only now, because the check of --frames against --animate needs the 0 to see that
    // it was left out.
    if (options.frames == 0)
        options.frames = defaultFrames;
    // Outside the exit statuses: main leaves on 0 or more and goes on with -1.
    return -1;
}

// Reads the tables from the file, or from standard input for "-"; on a
// failure returns the status to exit with, having said why.
int loadTables(const std::string& file, conicarr::ConicTables& tables)
{
    const bool standardInput = file == "-";
    const conicarr::ArrayFileStatus load = standardInput ? conicarr::readConicArray(STDIN_FILENO, tables)
                                                         : conicarr::loadConicArray(file.c_str(), tables);
    if (load.ok())
        return 0;
    std::string reason = conicarr::arrayFileMessage(load).text;
    // The hint is added when the missing file has the default name, in whatever directory:
    // pictures/conicarr.arr gets it, other names do not.
    if (load.error == ENOENT && std::filesystem::path(file).filename() == conicarr::conicArrayName)
        reason += " (conicarr makes it: run conicarr first)";
    return fail(standardInput ? "standard input" : file, reason);
}

}  // namespace

// Settles what can fail early first: the command line, then the tables, then the texture. After
// that the pictures are made and written one at a time, and the first failure ends the run with
// those already written left in place.
int main(int argc, char** argv)
{
    // A file size limit is a failed write, reported as such. The paths
    // printed are information: a standard output nobody reads stops nothing,
    // and a closed one is held, so that no picture can take its number.
    ignoreWriteSignals();
    holdStandardStreams();
    removeTemporaryFileOnSignals();

    Options options;
    // Status 0 leaves here too, as after --help, so the test is for 0 or more and not for an
    // error.
    if (const int status = parseCommandLine(argc, argv, options); status >= 0)
        return status;

    ProgressLine progress = startProgress();
    // Static, so that the tables do not take up room on the stack; the encoders below are built
    // from them.
    static conicarr::ConicTables tables;
    if (const int status = loadTables(options.file, tables); status != 0)
        return status;
    // Fills the look's texels, which the tunnel picture and the animation draw from, so it must
    // come before encoderOf is called.
    if (std::string reason; !loadTexels(options.texture, options.look.texels, reason))
        return fail(options.texture.file, reason);

    enum class Drawn { angle, depth, tunnel, animation };
    struct Output {
        const char* name;
        Drawn drawn;
    };
    // Written in this order, which is also the order of the paths on standard output.
    const Output outputs[] = {
        {"conic-angle.png", Drawn::angle},
        {"conic-depth.png", Drawn::depth},
        {"conic-tunnel.png", Drawn::tunnel},
        {"conic-tunnel.gif", Drawn::animation},
    };
    // Called once for each output when its turn comes, so a picture is not prepared before the one
    // ahead of it is written. With no return type given, the returns must agree in type, so a new
    // kind of output needs an encoder of the same type.
    const auto encoderOf = [&](Drawn drawn) {
        switch (drawn) {
        case Drawn::angle:
            return pngEncoder(enlarged(anglePicture(tables), options.scale));
        case Drawn::depth:
            return pngEncoder(enlarged(depthPicture(tables), options.scale));
        case Drawn::tunnel:
            // Takes the scale itself instead of going through enlarged, because --size, when
            // given, sets the picture's size in its place.
            return pngEncoder(tunnelPicture(tables, options.look, options.scale));
        case Drawn::animation:
            // Leads to the return after the switch, so that the function ends in a return on every
            // path.
            break;
        }
        return tunnelGifEncoder(tables, options.look, options.scale, options.frames, progress);
    };
    for (const Output& output : outputs) {
        if (output.drawn == Drawn::animation && !options.animate)
            continue;
        // With an empty dir this is the bare file name, and it is printed that way.
        const std::filesystem::path path = options.dir / output.name;
        showProgress(progress, output.name);
        const Encoder encode = encoderOf(output.drawn);
        WriteFailure failure;
        const bool written = writeWholeFile(path, encode, failure);
        // Ends the progress line before the failure or the path is printed, so that neither runs
        // into it.
        endProgress(progress);
        if (!written) {
            // A failure that concerns the directory is reported under the directory's name, with
            // "." for the empty one, as an empty name would tell the user nothing.
            const std::string name = failure.inDirectory ? (options.dir.empty() ? "." : options.dir.string())
                                                         : path.string();
            // A nonzero error is an errno value, put into words by the system; with 0 the failure
            // brings its own message.
            return fail(name, failure.error != 0 ? std::strerror(failure.error) : failure.message);
        }
        std::printf("%s\n", path.string().c_str());
        // Flushed after each picture, so that a program reading the paths through a pipe gets each
        // one once its file is complete.
        std::fflush(stdout);
    }
    return 0;
}
