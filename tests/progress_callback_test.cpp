// Every way of writing a progress callback that compiles: each is called
// with every direction in order, once, and the tables come out exact. Built
// at -O2 under AddressSanitizer, a callback that had gone out of scope would
// be reported here; the spellings that would dangle are compile checks
// (progress_callback_misuse.cpp).

#include <gtest/gtest.h>

#include <conicarr/conic_generator.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include "table_checks.h"

using namespace conicarr;

namespace {

// Where every spelling below records what it was called with.
std::vector<int> reported;

void record(int direction)
{
    reported.push_back(direction);
}

// A function object that holds where it records, as a caller's might.
struct Recorder {
    std::vector<int>* into;
    void operator()(int direction) const { into->push_back(direction); }
};

void recordInContext(void* context, int direction)
{
    static_cast<std::vector<int>*>(context)->push_back(direction);
}

// Takes a wider type and returns a value, which is dropped.
long recordWide(long direction)
{
    reported.push_back(static_cast<int>(direction));
    return direction;
}

struct Spelling {
    const char* name;
    void (*build)(ConicTables& tables);
};

const Spelling spellings[] = {
    {"a temporary lambda", [](ConicTables& t) { buildConicTables(t, [](int d) { reported.push_back(d); }); }},
    {"a lambda in a variable",
     [](ConicTables& t) {
         auto report = [](int d) { reported.push_back(d); };
         buildConicTables(t, report);
     }},
    {"a const lambda capturing by reference",
     [](ConicTables& t) {
         std::vector<int> local;
         const auto report = [&local](int d) { local.push_back(d); };
         buildConicTables(t, report);
         reported = local;
     }},
    {"a mutable lambda counting in its own state",
     [](ConicTables& t) {
         buildConicTables(t, [next = 0](int d) mutable { reported.push_back(d == next++ ? d : -1); });
     }},
    {"a generic lambda", [](ConicTables& t) { buildConicTables(t, [](auto d) { reported.push_back(d); }); }},
    {"a temporary function object", [](ConicTables& t) { buildConicTables(t, Recorder{&reported}); }},
    {"a const function object in a variable",
     [](ConicTables& t) {
         const Recorder recorder{&reported};
         buildConicTables(t, recorder);
     }},
    {"a function", [](ConicTables& t) { buildConicTables(t, record); }},
    {"the address of a function", [](ConicTables& t) { buildConicTables(t, &record); }},
    {"a function pointer in a variable",
     [](ConicTables& t) {
         void (*report)(int) = record;
         buildConicTables(t, report);
     }},
    {"a function taking long and returning a value", [](ConicTables& t) { buildConicTables(t, recordWide); }},
    {"a std::function",
     [](ConicTables& t) { buildConicTables(t, std::function<void(int)>([](int d) { reported.push_back(d); })); }},
    {"reportTo of a lambda, kept in a DirectionDone",
     [](ConicTables& t) {
         auto report = [](int d) { reported.push_back(d); };
         const DirectionDone progress = reportTo(report);
         buildConicTables(t, progress);
     }},
    {"reportTo of a function, kept in a DirectionDone",
     [](ConicTables& t) {
         const DirectionDone progress = reportTo(record);
         buildConicTables(t, progress);
     }},
    {"reportTo of a function pointer in a variable",
     [](ConicTables& t) {
         void (*report)(int) = record;
         buildConicTables(t, reportTo(report));
     }},
    {"a DirectionDone of a function and its context",
     [](ConicTables& t) {
         buildConicTables(t, DirectionDone{recordInContext, &reported});
     }},
};

TEST(ProgressCallback, EverySpellingIsCalledWithEachDirectionOnce)
{
    std::vector<int> everyDirection;
    for (int a = 0; a < 2048; ++a)
        everyDirection.push_back(a);
    static ConicTables tables;
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.name);
        reported.clear();
        std::memset(&tables, 0xEE, sizeof tables);
        spelling.build(tables);
        EXPECT_EQ(reported, everyDirection);
        EXPECT_EQ(firstDifference(tables, builtTables()), "");
    }
}

// No callback, in each form that says so, reports nothing and builds all
// the same; a null function pointer is no callback rather than a crash.
TEST(ProgressCallback, NoCallbackBuildsTheTables)
{
    static ConicTables tables;
    const Spelling none[] = {
        {"no argument", [](ConicTables& t) { buildConicTables(t); }},
        {"an empty DirectionDone", [](ConicTables& t) { buildConicTables(t, {}); }},
        {"a null function pointer",
         [](ConicTables& t) {
             void (*report)(int) = nullptr;
             buildConicTables(t, report);
         }},
        {"reportTo of a null function pointer",
         [](ConicTables& t) {
             void (*report)(int) = nullptr;
             const DirectionDone progress = reportTo(report);
             buildConicTables(t, progress);
         }},
    };
    for (const Spelling& spelling : none) {
        SCOPED_TRACE(spelling.name);
        std::memset(&tables, 0xEE, sizeof tables);
        spelling.build(tables);
        EXPECT_EQ(firstDifference(tables, builtTables()), "");
    }
}

// A callback that throws ends the program in std::terminate, at the throw:
// the exception never travels through the library, built without them.
TEST(ProgressCallbackDeathTest, AThrowEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static ConicTables tables;
    EXPECT_EXIT(
        {
            try {
                buildConicTables(tables, [](int d) {
                    if (d == 100)
                        throw d;
                });
            } catch (...) {
                std::fputs("the exception came out of buildConicTables\n", stderr);
                std::_Exit(3);
            }
            std::_Exit(4);
        },
        testing::KilledBySignal(SIGABRT), "terminat");
}

}  // namespace
