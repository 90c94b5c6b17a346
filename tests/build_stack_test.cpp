// The stack conic_generator.h says a build needs is enough: a thread given
// buildStackBytes builds the tables with every kernel and inner-cell solver
// this processor runs, and through buildConicTables itself. The thread's
// stack is painted first, so the test also prints how much of it the build
// took, the figure docs/library.md quotes. x86-64 only, and not under a
// sanitizer, which makes every frame larger.

#include <gtest/gtest.h>

#include <conicarr/conic_generator.h>

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "internal/kernel_lists.h"
#include "expected_choice.h"
#include "table_checks.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CONIC_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CONIC_TEST_SANITIZED 1
#endif
#endif
#ifndef CONIC_TEST_SANITIZED
#define CONIC_TEST_SANITIZED 0
#endif

using namespace conicarr;
using namespace conicarr::detail;

namespace {

constexpr unsigned char paint = 0xA5;

struct Build {
    const SweepKernel* kernel;  // nullptr: buildConicTables
    const InnerCellSolver* solver;
    ConicTables* tables;
    std::size_t used;  // bytes of stack below the thread's own frame the build wrote
};

// Out of line, so that its frame lies above the painted bytes.
[[gnu::noinline]] void paintStack(unsigned char* low, unsigned char* high)
{
    for (volatile unsigned char* p = low; p < high; ++p)
        *p = paint;
}

void* buildOnThisThread(void* argument)
{
    Build& build = *static_cast<Build*>(argument);
    pthread_attr_t attributes;
    void* stackLow = nullptr;
    std::size_t stackSize = 0;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstack(&attributes, &stackLow, &stackSize);
    pthread_attr_destroy(&attributes);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    unsigned char* const low = static_cast<unsigned char*>(stackLow) + page;
    unsigned char* const frame = static_cast<unsigned char*>(__builtin_frame_address(0));
    // Room for paintStack's own frame between the paint and this one.
    paintStack(low, frame - 1024);
    if (build.kernel == nullptr)
        buildConicTables(*build.tables);
    else
        buildTables(*build.kernel, *build.solver, *build.tables);
    const unsigned char* touched = low;
    while (touched < frame && *touched == paint)
        ++touched;
    build.used = static_cast<std::size_t>(frame - touched);
    return nullptr;
}

// Builds on a fresh thread with a stack of stackBytes; a build that needs
// more runs into the guard page below it and ends the test program.
std::size_t buildOnAThreadWithStack(Build build, std::size_t stackBytes)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    EXPECT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes, buildOnThisThread, &build), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return build.used;
}

TEST(BuildStack, AThreadWithTheStackTheHeaderNamesBuildsTheTables)
{
#if !defined(__x86_64__) || CONIC_TEST_SANITIZED
    GTEST_SKIP() << "the stack is measured for x86-64 builds without a sanitizer";
#endif
    static ConicTables tables;
    struct Case {
        std::string name;
        Build build;
    };
    std::vector<Case> cases{{"buildConicTables", {nullptr, nullptr, &tables, 0}}};
    EXPECT_EQ(supportedListsDiffer(), "");
    for (const SweepKernel* kernel : supportedKernels())
        for (const InnerCellSolver* solver : supportedSolvers())
            cases.push_back({std::string(kernel->name) + ", " + solver->name, {kernel, solver, &tables, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&tables, 0xEE, sizeof tables);
        const std::size_t used = buildOnAThreadWithStack(c.build, buildStackBytes);
        EXPECT_EQ(firstDifference(tables, builtTables()), "");
        std::printf("%s: %zu bytes of stack\n", c.name.c_str(), used);
    }
}

}  // namespace
