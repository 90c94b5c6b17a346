// conictunnel: the tunnel in a window of the desktop, flying as the page
// does, through tables built here or read from a conic array file.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_textures.h>

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "companion_messages.h"
#include "getopt_complaints.h"
#include "host.h"
#include "keys.h"
#include "png_texture.h"
#include "tunnel_window.h"
#include "whole_file.h"

namespace {

constexpr const char* programName = "conictunnel";
constexpr int maxStepRate = 1000;
constexpr int maxKeysSeconds = 60;
constexpr int maxWindowSide = 16384;

constexpr const char* usageLine = "usage: conictunnel [OPTION]... [FILE]\n";

// The place in the list is the kind's number, so index 0, the default of Settings, is the first
// kind. 65536 is 256 x 256 texels.
std::vector<NamedTexture> builtInTextures()
{
    std::vector<NamedTexture> textures;
    for (int kind = 0; kind < conicarr::textureKindCount; ++kind) {
        NamedTexture texture{conicarr::textureName(static_cast<conicarr::TextureKind>(kind)),
                             std::vector<std::uint32_t>(65536)};
        conicarr::makeTexture(static_cast<conicarr::TextureKind>(kind), texture.texels.data());
        textures.push_back(std::move(texture));
    }
    return textures;
}

std::string textureNames(const std::vector<NamedTexture>& textures)
{
    std::string names;
    for (const NamedTexture& texture : textures)
        names += (names.empty() ? "" : ", ") + texture.name;
    return names;
}

// The ranges and defaults are written out by hand and repeat the constants and the defaults of
// Settings, so they must change together. The texture names and the keys come from their own
// tables.
std::string usageText()
{
    std::string text = usageLine;
    text +=
        "Flies through the tunnel in a window: through the tables of a conic array\n"
        "file (FILE), or without one through tables built here.\n"
        "Each option gives a setting's start value:\n"
        "  --forward N       the forward speed, rows a second, -80 to 80 (default 48)\n"
        "  --turning N       the turning speed, columns a second, -80 to 80 (default 16)\n"
        "  --paused          start paused\n"
        "  --fog on|off      fog toward the far end (default on)\n"
        "  --rows-per-depth N  texture rows per depth: 1, 2, 4 or 8 (default 2)\n"
        "  --repeats N       the texture's repeats around the tunnel, 1 to 16 (default 1)\n"
        "  --twist N         the twist, columns per depth step, -128 to 128 (default 0)\n"
        "  --texture NAME|FILE  a built-in texture (";
    text += textureNames(builtInTextures());
    text +=
        ")\n"
        "                    or a PNG file (default: the first built-in)\n"
        "  --aspect square|crt|stretch  the largest whole factors in square pixels or\n"
        "                    in a 4:3 screen's pixels (5 wide, 6 tall), centred; or\n"
        "                    stretched to fill the window (default square)\n"
        "  --size WxH        the window's size (default 640x400)\n"
        "  --fullscreen      start in fullscreen\n"
        "  -o DIR            save frames into DIR (default: the current directory)\n"
        "  --show-keys S     show the keys over the first S seconds, 0 to 60 (default 5)\n"
        "  -h, --help        show this help\n"
        "  --version         show the version\n"
        "For tests and recordings:\n"
        "  --step-rate HZ    each frame steps exactly 1/HZ of a second, whatever the\n"
        "                    clock, as fast as it can; no vsync, and the keys are not\n"
        "                    shown unless --show-keys is given\n"
        "  --script SCRIPT   input at given frames, with --step-rate: entries\n"
        "                    FRAME:KEY (SDL's key name, Shift+KEY), FRAME:drag:DX:DY,\n"
        "                    FRAME:double-click, FRAME:quit\n"
        "Keys:\n";
    text += keysHelp();
    return text;
}

int usageError(const std::string& why)
{
    return usageErrorAs(programName, why, usageText());
}

int fail(const std::string& name, const std::string& reason)
{
    return failAs(programName, name, reason);
}

// A whole number from low to high, written plainly: a minus sign at most.
bool parseNumber(std::string_view text, int low, int high, int& value)
{
    // Parsed into v first, so a refused text leaves value as it was. from_chars takes no plus sign
    // and no leading space, and stopping short of end refuses 5x.
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc() || at != end || text.empty() || v < low || v > high)
        return false;
    value = v;
    return true;
}

// Starts at 256, above the character codes, so that a long option can't be taken for -o, -h or
// getopt's own ? and :. forwardOption, the lowest, is passed on to optionName and getoptComplaint,
// so a new option belongs after it.
enum LongOnly {
    forwardOption = 256,
    turningOption,
    pausedOption,
    fogOption,
    rowsOption,
    repeatsOption,
    twistOption,
    textureOption,
    aspectOption,
    sizeOption,
    fullscreenOption,
    showKeysOption,
    stepRateOption,
    scriptOption,
    versionOption,
};

// With a null flag getopt_long returns the last field, so --help arrives as 'h' just like -h. The
// row of zeros ends the table.
const option longOptions[] = {
    {"forward", required_argument, nullptr, forwardOption},
    {"turning", required_argument, nullptr, turningOption},
    {"paused", no_argument, nullptr, pausedOption},
    {"fog", required_argument, nullptr, fogOption},
    {"rows-per-depth", required_argument, nullptr, rowsOption},
    {"repeats", required_argument, nullptr, repeatsOption},
    {"twist", required_argument, nullptr, twistOption},
    {"texture", required_argument, nullptr, textureOption},
    {"aspect", required_argument, nullptr, aspectOption},
    {"size", required_argument, nullptr, sizeOption},
    {"fullscreen", no_argument, nullptr, fullscreenOption},
    {"show-keys", required_argument, nullptr, showKeysOption},
    {"step-rate", required_argument, nullptr, stepRateOption},
    {"script", required_argument, nullptr, scriptOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// What can't go straight into the setup, because it needs work once the whole command line is
// read: takeTables uses file, takeTextures uses texture, and parseCommandLine the other two.
struct Options {
    std::string file;  // empty: build the tables
    std::string texture;
    std::string script;
    // 0 is a valid answer, so it can't stand for none. Not given, it becomes 5 seconds, or 0 with
    // a step rate.
    int keysSeconds = -1;  // -1: not given
};

// Cuts at the first x: 640x400 gives 640 and 400, while 640x400x2 fails as 400x2 is no number. The
// width may be set already when the height fails; takeOption then refuses and the program ends.
bool parseSize(std::string_view text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && parseNumber(text.substr(0, x), 1, maxWindowSide, width) &&
           parseNumber(text.substr(x + 1), 1, maxWindowSide, height);
}

// One option into the setup; -1 to go on, or the status to exit with.
int takeOption(int c, const char* value, char** argv, FlightSetup& setup, Options& options)
{
    Settings& s = setup.start;
    // Gives back the exit status, so a case can return it directly. It puts value into the
    // message, and getopt leaves that null for an option without an argument, so such cases must
    // not call it.
    const auto refuse = [&](const std::string& what) {
        return usageError(optionName(longOptions, forwardOption, c) + " takes " + what + ", not '" + value + "'");
    };
    switch (c) {
    case 'o':
        // An empty path stands for the current directory further on, so an empty argument would
        // pass unnoticed.
        if (*value == '\0')
            return usageError("-o takes a directory, not ''");
        setup.outputDir = value;
        return -1;
    case forwardOption:
        return parseNumber(value, -maxSpeed, maxSpeed, s.forward) ? -1 : refuse("a whole number from -80 to 80");
    case turningOption:
        return parseNumber(value, -maxSpeed, maxSpeed, s.turning) ? -1 : refuse("a whole number from -80 to 80");
    case pausedOption:
        s.paused = true;
        return -1;
    case fogOption:
        if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0)
            return refuse("on or off");
        s.fog = std::strcmp(value, "on") == 0;
        return -1;
    case rowsOption:
        // Two tests: 9 fails the range, while 3 passes it and fails the list. The 3 is then in the
        // settings already, which doesn't matter as the refusal ends the program.
        if (!parseNumber(value, 1, 8, s.rowsPerDepth) ||
            std::find(rowsPerDepthChoices.begin(), rowsPerDepthChoices.end(), s.rowsPerDepth) ==
                rowsPerDepthChoices.end())
            return refuse("1, 2, 4 or 8");
        return -1;
    case repeatsOption:
        return parseNumber(value, 1, maxRepeats, s.repeats) ? -1 : refuse("a whole number from 1 to 16");
    case twistOption:
        return parseNumber(value, -maxTwist, maxTwist, s.twist) ? -1 : refuse("a whole number from -128 to 128");
    case textureOption:
        if (*value == '\0')
            return refuse("a texture's name or a PNG file");
        options.texture = value;
        return -1;
    case aspectOption:
        if (std::strcmp(value, "square") == 0)
            s.aspect = Aspect::square;
        else if (std::strcmp(value, "crt") == 0)
            s.aspect = Aspect::crt;
        else if (std::strcmp(value, "stretch") == 0)
            s.aspect = Aspect::stretch;
        else
            return refuse("square, crt or stretch");
        return -1;
    case sizeOption:
        return parseSize(value, setup.width, setup.height) ? -1 : refuse("WIDTHxHEIGHT, each 1 to 16384");
    case fullscreenOption:
        setup.fullscreen = true;
        return -1;
    case showKeysOption:
        return parseNumber(value, 0, maxKeysSeconds, options.keysSeconds) ? -1 : refuse("seconds from 0 to 60");
    case stepRateOption:
        return parseNumber(value, 1, maxStepRate, setup.stepRate) ? -1 : refuse("frames a second from 1 to 1000");
    case scriptOption:
        options.script = value;
        return -1;
    case 'h':
        return informAs(programName, usageText());
    case versionOption:
        return informAs(programName, std::string(programName) + " " + CONICTUNNEL_VERSION + "\n");
    default:
        return usageError(getoptComplaint(c, longOptions, forwardOption, argv));
    }
}

int parseCommandLine(int argc, char** argv, FlightSetup& setup, Options& options)
{
    // Keeps getopt from printing. The colon that opens the option string makes a missing argument
    // come back as : and not as ?, and both reach takeOption's default case, which words the
    // complaint.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":ho:", longOptions, nullptr)) != -1;)
        if (const int status = takeOption(c, optarg, argv, setup, options); status >= 0)
            return status;
    if (const std::string why = secondFileComplaint(argc, argv); !why.empty())
        return usageError(why);
    if (optind < argc)
        options.file = argv[optind];
    // Tested after the loop, so the two options may come in either order. A 0 can't come from
    // --step-rate, whose least value is 1.
    if (!options.script.empty() && setup.stepRate == 0)
        return usageError("--script goes with --step-rate");
    std::string error;
    if (!parseKeyScript(options.script, setup.script, error))
        return usageError("--script: " + error);
    // The fixed-step mode's frames are the tunnel alone unless asked.
    setup.keysSeconds = options.keysSeconds >= 0 ? options.keysSeconds : setup.stepRate > 0 ? 0 : 5;
    return -1;
}

// The textures T steps through: the user's PNG first, when given, then the
// built-ins; or the built-in named, first.
int takeTextures(const Options& options, FlightSetup& setup)
{
    // The built-ins are searched first, so a file with the name of one has to be given by a path
    // such as ./NAME.
    setup.textures = builtInTextures();
    if (options.texture.empty())
        return 0;
    for (std::size_t i = 0; i < setup.textures.size(); ++i)
        if (setup.textures[i].name == options.texture) {
            // The list keeps its order and the start index moves: the third name gives 2.
            setup.start.texture = static_cast<int>(i);
            return 0;
        }
    NamedTexture own{options.texture, {}};
    std::string failure;
    if (!readPngTexture(options.texture, own.texels, failure))
        return fail(options.texture, failure);
    // Goes in front, so that the start index, left at 0, now means the user's picture; the
    // built-ins move up by one.
    setup.textures.insert(setup.textures.begin(), std::move(own));
    return 0;
}

int takeTables(const Options& options, conicarr::ConicTables& tables)
{
    if (options.file.empty()) {
        conicarr::buildConicTables(tables);
        return 0;
    }
    const conicarr::ArrayFileStatus load = conicarr::loadConicArray(options.file.c_str(), tables);
    return load.ok() ? 0 : fail(options.file, conicarr::arrayFileMessage(load).text);
}

// Run before the flight, so that a wrong -o shows at the start and not at the first save. stat
// follows links, so a link to a directory passes. Whether files can be written there isn't tested.
int checkDirectory(const std::filesystem::path& dir)
{
    if (dir.empty())
        return 0;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0)
        return fail(dir.string(), std::strerror(errno));
    return S_ISDIR(info.st_mode) ? 0 : fail(dir.string(), std::strerror(ENOTDIR));
}

// Sets a flag and nothing more, as little else is allowed in a signal handler; the flight's end is
// left to code that reads the flag.
extern "C" void askToQuit(int)
{
    quitAsked = 1;
}

// Ctrl-C and SIGTERM end the flight as a quit would: the frame being saved
// is finished, and the status is 0. Left ignored when the parent ignored
// them.
void quitOnSignals()
{
    // The braces zero sa_flags: without SA_RESTART, a blocking system call that the signal breaks
    // into can return EINTR instead of waiting on.
    struct sigaction action {};
    action.sa_handler = askToQuit;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // With a null new action sigaction only reads the present one. A shell without job control
        // starts background commands with SIGINT ignored, and the test below leaves that as it is.
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

}  // namespace

// Signals are set up first, before files are read or written. quitOnSignals comes last of these
// calls, so its handler replaces one set earlier for SIGINT or SIGTERM. The tables, the textures
// and the directory are then checked before fly, so that their errors end the program ahead of the
// flight.
int main(int argc, char** argv)
{
    ignoreWriteSignals();
    holdStandardStreams();
    removeTemporaryFileOnSignals();
    quitOnSignals();

    FlightSetup setup;
    Options options;
    // Here 0 is an exit too, as after --help, and -1 means go on; in the steps below, 0 means go
    // on.
    if (const int status = parseCommandLine(argc, argv, setup, options); status >= 0)
        return status;
    // Static storage keeps the tables off the stack; setup holds just a pointer to them, so they
    // must outlive fly.
    static conicarr::ConicTables tables;
    setup.tables = &tables;
    if (const int status = takeTables(options, tables); status != 0)
        return status;
    if (const int status = takeTextures(options, setup); status != 0)
        return status;
    if (const int status = checkDirectory(setup.outputDir); status != 0)
        return status;
    return fly(setup, programName);
}
