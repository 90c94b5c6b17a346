// Every public header, included by a program that compiles with the
// strictest usual warnings as errors, at C++17 and C++20: the headers must
// add none. Progress goes to callables taking the direction as it suits
// them (std::size_t, a reference, unsigned, double, a template), which must
// meet no implicit conversion inside the headers. tests/CMakeLists.txt
// compiles it.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_export.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include <conicarr/conic_version.h>
#include <conicarr/conicarr_c.h>
#include <conicarr/direction_done.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cstddef>
#include <vector>

namespace {

conicarr::ConicTables tables;
std::size_t last = 0;

void takeSize(std::size_t direction)
{
    last = direction;
}

struct SizeCounter {
    void operator()(std::size_t direction) const noexcept { last = direction; }
};

void takeSizeNoexcept(std::size_t direction) noexcept
{
    last = direction;
}

// Call operators qualified every way the header names a parameter through.
struct LvalueOnly {
    void operator()(std::size_t direction) & { last = direction; }
};

struct ConstLvalueNoexcept {
    void operator()(std::size_t direction) const& noexcept { last = direction; }
};

struct LvalueNoexcept {
    void operator()(std::size_t direction) & noexcept { last = direction; }
};

struct ConstLvalue {
    void operator()(std::size_t direction) const& { last = direction; }
};

struct MutableNoexcept {
    void operator()(std::size_t direction) noexcept { last = direction; }
};

}  // namespace

int main()
{
    std::vector<std::size_t> seen;
    conicarr::buildConicTables(tables, [&](std::size_t direction) { seen.push_back(direction); });
    conicarr::buildConicTables(tables, [](const unsigned long long& direction) { last = direction; });
    conicarr::buildConicTables(tables, [](auto direction) { last = static_cast<std::size_t>(direction); });
    conicarr::buildConicTables(tables, [](double direction) { last = static_cast<std::size_t>(direction); });
    conicarr::buildConicTables(tables, takeSize);
    conicarr::buildConicTables(tables, &takeSize);
    const SizeCounter counter;
    conicarr::buildConicTables(tables, counter);
    conicarr::buildConicTables(tables, takeSizeNoexcept);
    conicarr::buildConicTables(tables, &takeSizeNoexcept);
    LvalueOnly lvalueOnly;
    conicarr::buildConicTables(tables, lvalueOnly);
    conicarr::buildConicTables(tables, ConstLvalueNoexcept{});
    conicarr::buildConicTables(tables, MutableNoexcept{});
    LvalueNoexcept lvalueNoexcept;
    conicarr::buildConicTables(tables, lvalueNoexcept);
    conicarr::buildConicTables(tables, ConstLvalue{});
    auto sum = [total = 0u](unsigned direction) mutable { last = total += direction; };
    conicarr::buildConicTables(tables, sum);
    std::vector<std::uint8_t> file(conicarr::conicArrayBytes);
#if defined(__cpp_lib_span)
    const conicarr::ArrayFileStatus load = conicarr::loadConicArrayFromMemory(file, tables);
#else
    const conicarr::ArrayFileStatus load = conicarr::loadConicArrayFromMemory(file.data(), file.size(), tables);
#endif
    return load.ok() && seen.size() == 2048 ? 0 : 1;
}
