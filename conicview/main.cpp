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

#include "host.h"
#include "png_file.h"
#include "table_pictures.h"
#include "tunnel_frames.h"
#include "tunnel_gif.h"
#include "whole_file.h"

namespace {

constexpr const char* programName = "conicview";
constexpr int defaultScale = 2;
constexpr int maxScale = 8;

constexpr const char* usageLine = "usage: conicview [-o DIR] [--scale N] [--animate [--frames N]] [FILE]\n";

// The help; a build without giflib says, under each of the animation's
// options, that it needs it.
std::string usageText()
{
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
        "  --animate    also write conic-tunnel.gif\n";
    text += needsGiflib;
    text += "  --frames N   frames of the animation: 4, 8, 16, 32, 64, 128 or 256 (default 32)\n";
    text += needsGiflib;
    text +=
        "  -h, --help   show this help\n"
        "  --version    show the version\n";
    return text;
}

struct Options {
    std::string file = conicarr::conicArrayName;  // "-": standard input
    std::filesystem::path dir;                    // empty: the current directory
    int scale = defaultScale;
    bool animate = false;
    int frames = 0;  // 0: not given
};

int usageError(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n%s", programName, why.c_str(), usageText().c_str());
    return 2;
}

int fail(const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, name.c_str(), reason.c_str());
    return 1;
}

// Text for standard output, then status 0; or 1, having said why, when it
// could not be written.
int inform(const std::string& text)
{
    errno = 0;
    const bool put = std::fputs(text.c_str(), stdout) >= 0;
    if (put && std::fflush(stdout) == 0)
        return 0;
    return fail("standard output", errno != 0 ? std::strerror(errno) : "write failed");
}

// A whole number from low to high, written plainly: no sign, no blanks.
bool parseCount(std::string_view text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int v = std::stoi(std::string(text));
    if (v < low || v > high)
        return false;
    value = v;
    return true;
}

enum LongOnly { scaleOption = 256, animateOption, framesOption, versionOption };

const option longOptions[] = {
    {"scale", required_argument, nullptr, scaleOption},   {"animate", no_argument, nullptr, animateOption},
    {"frames", required_argument, nullptr, framesOption}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},     {nullptr, 0, nullptr, 0},
};

std::string optionName(int value)
{
    for (const option& o : longOptions)
        if (o.name != nullptr && o.val == value && value >= scaleOption)
            return std::string("--") + o.name;
    return std::string("-") + static_cast<char>(value);
}

// The long option that takes no value whose value getopt_long reports in
// optopt when it is given one anyway (--animate=yes); null for any other.
const char* optionTakingNoValue(int value)
{
    for (const option& o : longOptions)
        if (o.name != nullptr && o.has_arg == no_argument && o.val == value)
            return o.name;
    return nullptr;
}

// Parses the command line into options; returns -1 to go on, or the status
// to exit with.
int parseCommandLine(int argc, char** argv, Options& options)
{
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
        case framesOption:
            if (!parseCount(optarg, minAnimationFrames, maxAnimationFrames, options.frames) ||
                !isAnimationFrameCount(options.frames))
                return usageError(std::string("--frames takes ") + animationFrameCounts + ", not '" +
                                  std::string(optarg) + "'");
            break;
        case 'h':
            return inform(usageText());
        case versionOption:
            return inform(std::string(programName) + " " + CONICVIEW_VERSION + "\n");
        case ':':
            return usageError("option " + optionName(optopt) + " needs a value");
        default:
            if (const char* name = optionTakingNoValue(optopt))
                return usageError(std::string("option '--") + name + "' takes no value");
            return usageError("unknown option '" + (optopt != 0 ? optionName(optopt) : std::string(argv[optind - 1])) +
                              "'");
        }
    }
    if (argc - optind > 1)
        return usageError("one FILE at most, not also '" + std::string(argv[optind + 1]) + "'");
    if (optind < argc)
        options.file = argv[optind];
    if (options.frames != 0 && !options.animate)
        return usageError("--frames goes with --animate");
    if (options.animate && !haveAnimation)
        return usageError("--animate: this conicview was built without giflib (libgif-dev)");
    if (options.frames == 0)
        options.frames = defaultFrames;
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
    if (load.error == ENOENT && std::filesystem::path(file).filename() == conicarr::conicArrayName)
        reason += " (conicarr makes it: run conicarr first)";
    return fail(standardInput ? "standard input" : file, reason);
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit is a failed write, reported as such. The paths
    // printed are information: a standard output nobody reads stops nothing,
    // and a closed one is held, so that no picture can take its number.
    ignoreWriteSignals();
    holdStandardStreams();
    removeTemporaryFileOnSignals();

    Options options;
    if (const int status = parseCommandLine(argc, argv, options); status >= 0)
        return status;

    static conicarr::ConicTables tables;
    if (const int status = loadTables(options.file, tables); status != 0)
        return status;

    struct Output {
        const char* name;
        Picture (*draw)(const conicarr::ConicTables&);  // null: the animation
    };
    const Output outputs[] = {
        {"conic-angle.png", anglePicture},
        {"conic-depth.png", depthPicture},
        {"conic-tunnel.png", tunnelPicture},
        {"conic-tunnel.gif", nullptr},
    };
    for (const Output& output : outputs) {
        if (output.draw == nullptr && !options.animate)
            continue;
        const std::filesystem::path path = options.dir / output.name;
        const Encoder encode = output.draw != nullptr ? pngEncoder(enlarged(output.draw(tables), options.scale))
                                                      : tunnelGifEncoder(tables, options.scale, options.frames);
        WriteFailure failure;
        if (!writeWholeFile(path, encode, failure)) {
            const std::string name = failure.inDirectory ? (options.dir.empty() ? "." : options.dir.string())
                                                         : path.string();
            return fail(name, failure.error != 0 ? std::strerror(failure.error) : failure.message);
        }
        std::printf("%s\n", path.string().c_str());
        std::fflush(stdout);
    }
    return 0;
}
