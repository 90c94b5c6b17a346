// A caller's mistakes, each answered as the headers say: an empty or
// false-testing progress callable reports nothing, and a null path or data
// pointer is refused with EINVAL before any system call, the tables as they
// were. Run in the sanitize stage too, where a null passed on to the system
// or a call through an empty callable would be reported.

#include <gtest/gtest.h>

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "table_checks.h"

using namespace conicarr;

namespace {

bool called = false;

// A callable whose bool says it is off, as an optional callback might.
struct SwitchedOff {
    explicit operator bool() const { return false; }
    void operator()(int) const { called = true; }
};

// Each mistake is made on tables filled with a mark, and returns what it
// answered; the case says what the answer and the tables must be.
struct Mistake {
    const char* name;
    ArrayFileStatus (*make)(ConicTables& tables);
    int error;         // the status the mistake must answer with
    bool tablesBuilt;  // true: the tables come out exact; false: untouched
};

const Mistake mistakes[] = {
    {"an empty std::function as the progress",
     [](ConicTables& t) {
         buildConicTables(t, std::function<void(int)>());
         return ArrayFileStatus{};
     },
     0, true},
    {"an empty std::function in a variable, through reportTo",
     [](ConicTables& t) {
         const std::function<void(long)> progress;
         buildConicTables(t, reportTo(progress));
         return ArrayFileStatus{};
     },
     0, true},
    {"a std::function emptied after reportTo pointed at it",
     [](ConicTables& t) {
         std::function<void(int)> progress = [](int) { called = true; };
         const DirectionDone done = reportTo(progress);
         progress = nullptr;
         buildConicTables(t, done);
         return ArrayFileStatus{};
     },
     0, true},
    {"a callable that tests false",
     [](ConicTables& t) {
         buildConicTables(t, SwitchedOff{});
         return ArrayFileStatus{};
     },
     0, true},
    {"a null function pointer",
     [](ConicTables& t) {
         void (*progress)(int) = nullptr;
         buildConicTables(t, progress);
         return ArrayFileStatus{};
     },
     0, true},
    {"loadConicArrayFromMemory of a null pointer with the tables' size",
     [](ConicTables& t) { return loadConicArrayFromMemory(nullptr, conicArrayBytes, t); }, EINVAL, false},
    {"loadConicArrayFromMemory of a null pointer with one byte",
     [](ConicTables& t) { return loadConicArrayFromMemory(nullptr, 1, t); }, EINVAL, false},
    {"loadConicArrayFromMemory of a null pointer with no bytes, an empty span's",
     [](ConicTables& t) { return loadConicArrayFromMemory(nullptr, 0, t); }, shortFile, false},
    {"loadConicArray of a null path", [](ConicTables& t) { return loadConicArray(nullptr, t); }, EINVAL, false},
    {"openConicArray of a null path, then its save",
     [](ConicTables& t) {
         ArrayFileStream stream = openConicArray(nullptr);
         if (stream.status().error != EINVAL)
             return stream.status();
         return saveConicArray(stream, t);
     },
     EINVAL, false},
    {"readConicArray of a descriptor not open", [](ConicTables& t) { return readConicArray(-1, t); }, EBADF, false},
};

TEST(CallerMistakes, AreAnsweredAndLeaveTheTablesSound)
{
    static ConicTables tables;
    static ConicTables marked;
    std::memset(&marked, 0x5A, sizeof marked);
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.name);
        tables = marked;
        called = false;
        const ArrayFileStatus answer = m.make(tables);
        EXPECT_EQ(answer.error, m.error) << arrayFileMessage(answer).text;
        EXPECT_FALSE(called) << "a callable that tests false was called";
        if (m.tablesBuilt)
            EXPECT_EQ(firstDifference(tables, builtTables()), "");
        else
            EXPECT_EQ(std::memcmp(&tables, &marked, sizeof tables), 0) << "the tables were changed";
    }
}

}  // namespace
