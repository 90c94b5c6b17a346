// conicexport: the tables of a conic array file as C, raw bytes or an
// assembler's source, whole, packed or in banks; or a check of the file.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "host.h"
#include "export_stream.h"
#include "output_files.h"
#include "source_forms.h"
#include "table_check.h"
#include "table_input.h"

namespace {

// The files the options ask for, each named as it would be in a directory.
std::vector<OutputFile> outputsOf(const Options& options, const conicarr::ConicTables& tables)
{
    std::vector<OutputFile> files;
    if (options.form == Form::Binary && options.layout == Layout::Tables && options.bankSize == 0) {
        for (const Layout table : {Layout::AngleOnly, Layout::DepthOnly}) {
            const ExportStream stream = exportStream(tables, table);
            files.push_back({stream.base + ".bin", formText(Form::Binary, stream, nullptr, 0)});
        }
        return files;
    }
    const ExportStream stream = exportStream(tables, options.layout);
    if (options.bankSize == 0) {
        files.push_back({"", formText(options.form, stream, nullptr, 0)});
        return files;
    }
    const std::vector<Bank> banks = banksOf(stream.bytes.size(), options.bankSize);
    for (const Bank& bank : banks) {
        files.push_back(
            {stream.base + "-bank" + bankNumber(bank.number, banks.size()) + "." + infoOf(options.form).extension,
             formText(options.form, stream, &bank, banks.size())});
    }
    return files;
}

int reportFailure(const OutputFailure& failure)
{
    return fail(failure.name, std::strerror(failure.error));
}

// One file: to standard output, to a device or FIFO as it stands, or as a
// regular file written whole.
int writeOne(const Options& options, const std::string& bytes)
{
    const std::string& path = options.output;
    if (path.empty() || path == "-") {
        if (const int error = writeAll(STDOUT_FILENO, bytes); error != 0)
            return fail("standard output", std::strerror(error));
        return 0;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return fail(path, std::strerror(EISDIR));
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(path, std::strerror(errno));
        int error = writeAll(fd, bytes);
        if (close(fd) != 0 && error == 0)
            error = errno;
        return error != 0 ? fail(path, std::strerror(error)) : 0;
    }
    const std::filesystem::path file(path);
    OutputFailure failure;
    if (!writeFilesWhole(file.parent_path(), {{file.filename().string(), bytes}}, failure))
        return reportFailure(failure);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Failed writes, not signals, for a reader gone and a file size limit, so
    // that they are reported; a closed standard stream is held, so that no
    // file read or written takes its number.
    ignoreWriteSignals();
    holdStandardStreams();
    removeTemporariesOnSignals();

    Options options;
    if (const int status = parseCommandLine(argc, argv, options); status >= 0)
        return status;

    static conicarr::ConicTables tables;
    if (options.build)
        conicarr::buildConicTables(tables);
    else if (const int status = readTables(options.file, tables); status != 0)
        return status;
    if (options.check)
        return checkTables(inputName(options.file), tables);

    std::vector<OutputFile> files = outputsOf(options, tables);
    if (files.size() == 1 && files.front().name.empty()) {
        if (options.form == Form::Binary && (options.output.empty() || options.output == "-") && isatty(STDOUT_FILENO))
            return usageError("raw bytes to a terminal: give -o FILE, or send them on with > or |");
        return writeOne(options, files.front().bytes);
    }
    const std::string dir = options.output == "-" ? "" : options.output;
    OutputFailure failure;
    if (!writeFilesWhole(dir, files, failure))
        return reportFailure(failure);
    return 0;
}
