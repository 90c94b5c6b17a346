/*
 * Runs a program once per option and output target, each time in a fresh scratch directory that
 * must stay empty.
 */
#include "companion_checks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

void expectHelpAndVersion(RunOptions program, const std::string& name, const std::string& usageLine)
{
    struct Case {
        std::string option, out;
    };
    for (const Case& c :
         {Case{"--help", usageLine}, Case{"-h", usageLine}, Case{"--version", name + " " + CONICARR_VERSION + "\n"}}) {
        for (const StdoutTarget target : {StdoutTarget::File, StdoutTarget::DevFull}) {
            const bool full = target == StdoutTarget::DevFull;
            SCOPED_TRACE(c.option + (full ? " > /dev/full" : ""));
            ScratchDir dir;
            // The by-value copy is reused: each pass replaces arguments and target, while path and
            // environment carry over.
            program.args = {c.option};
            program.stdoutTarget = target;
            const RunResult run = runProgram(dir.path, program);
            EXPECT_EQ(run.exitStatus, full ? 1 : 0);
            // Compares only a prefix, so text after the usage line goes unchecked; with /dev/full,
            // a non-empty c.out makes this require no output.
            EXPECT_EQ(run.out.substr(0, c.out.size()), full ? "" : c.out);
            EXPECT_EQ(run.err, full ? name + ": standard output: " + std::strerror(ENOSPC) + "\n" : "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.path));
        }
    }
}
