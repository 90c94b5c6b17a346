// conicview: pictures of a conic array file, and a frame of its tunnel.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "conic_array_file.h"
#include "png_file.h"
#include "table_pictures.h"

namespace {

constexpr const char* programName = "conicview";
constexpr int defaultScale = 2;
constexpr int maxScale = 8;

constexpr const char* usageText =
    "usage: conicview [-o DIR] [--scale N] [FILE]\n"
    "Reads a conic array file (FILE, default conicarr.arr) and writes three\n"
    "pictures of it into DIR (default: the current directory):\n"
    "  conic-angle.png   the angle table as a colour wheel\n"
    "  conic-depth.png   the depth table, dark near the centre, light far out\n"
    "  conic-tunnel.png  one frame of the tunnel effect the tables draw\n"
    "options:\n"
    "  -o DIR      write the pictures into DIR\n"
    "  --scale N   enlarge each picture N times, 1 to 8 (default 2)\n"
    "  --help      show this help\n";

struct Options {
    std::string file = conicArrayName;
    std::string dir;  // empty: the current directory
    int scale = defaultScale;
};

int usageError(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n%s", programName, why.c_str(), usageText);
    return 2;
}

bool parseScale(std::string_view text, int& scale)
{
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + maxScale)
        return false;
    scale = text[0] - '0';
    return true;
}

int fail(const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, name.c_str(), reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit is a failed write, reported as such

    Options options;
    bool haveFile = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsDone && arg == "--help") {
            std::fputs(usageText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && (arg == "-o" || arg == "--scale" || arg.starts_with("--scale="))) {
            const bool joined = arg.starts_with("--scale=");
            if (!joined && i + 1 >= argc)
                return usageError("option " + std::string(arg) + " needs a value");
            const std::string_view value = joined ? arg.substr(arg.find('=') + 1) : std::string_view(argv[++i]);
            if (arg == "-o")
                options.dir = value;
            else if (!parseScale(value, options.scale))
                return usageError("--scale takes a whole number from 1 to 8, not '" + std::string(value) + "'");
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + std::string(arg) + "'");
        } else if (haveFile) {
            return usageError("one FILE at most, not also '" + std::string(arg) + "'");
        } else {
            options.file = arg;
            haveFile = true;
        }
    }

    static ConicTables tables;
    const ArrayLoad load = loadConicArray(options.file.c_str(), tables);
    if (load.error == shortFile)
        return fail(options.file, std::to_string(load.size) + " bytes, but an array file holds " +
                                      std::to_string(conicArrayBytes));
    if (load.error != 0)
        return fail(options.file, std::strerror(load.error));

    struct Output {
        const char* name;
        Picture (*draw)(const ConicTables&);
    };
    const Output outputs[] = {
        {"conic-angle.png", anglePicture},
        {"conic-depth.png", depthPicture},
        {"conic-tunnel.png", tunnelPicture},
    };
    const std::string prefix = options.dir.empty() ? "" : options.dir + (options.dir.ends_with('/') ? "" : "/");
    for (const Output& output : outputs) {
        const std::string path = prefix + output.name;
        PngFailure failure;
        if (!writePngFile(path, enlarged(output.draw(tables), options.scale), failure)) {
            const std::string& name = failure.inDirectory ? (options.dir.empty() ? "." : options.dir) : path;
            return fail(name, failure.error != 0 ? std::strerror(failure.error) : failure.message);
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    }
    return 0;
}
