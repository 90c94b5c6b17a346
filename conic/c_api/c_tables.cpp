// The C interface to the tables: building them, loading and saving the
// array file, and the text of an error. A null tables, which the C++
// functions take as a reference, is refused here with EINVAL; a null path
// or data the C++ functions refuse themselves, with the same.
#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conicarr_c.h>

#include <cerrno>

#include "c_api/c_mirror.h"

using conicarr::detail::asStatus;
using conicarr::detail::asTables;

namespace {

// The C progress function and its context, reported to through the
// library's own progress type.
struct CProgress {
    ConicarrProgress report;
    void* context;
};

void reportToC(void* progress, int direction) noexcept
{
    const auto* c = static_cast<const CProgress*>(progress);
    c->report(c->context, direction);
}

ConicarrStatus refused()
{
    return ConicarrStatus{EINVAL, 0};
}

}  // namespace

ConicarrMessage conicarrMessage(int error, size_t size) noexcept
{
    const conicarr::ArrayFileMessage message = conicarr::arrayFileMessage(conicarr::ArrayFileStatus{error, size});
    return conicarr::detail::bitCast<ConicarrMessage>(message);
}

int conicarrBuildTables(ConicarrTables* tables, ConicarrProgress progress, void* context) noexcept
{
    if (tables == nullptr)
        return EINVAL;
    CProgress c{progress, context};
    conicarr::buildConicTables(asTables(*tables), progress == nullptr ? conicarr::DirectionDone{}
                                                                      : conicarr::DirectionDone{reportToC, &c});
    return 0;
}

ConicarrStatus conicarrLoad(const char* path, ConicarrTables* tables) noexcept
{
    if (tables == nullptr)
        return refused();
    return asStatus(conicarr::loadConicArray(path, asTables(*tables)));
}

ConicarrStatus conicarrLoadFromMemory(const void* data, size_t size, ConicarrTables* tables) noexcept
{
    if (tables == nullptr)
        return refused();
    return asStatus(conicarr::loadConicArrayFromMemory(data, size, asTables(*tables)));
}

ConicarrStatus conicarrSave(const char* path, const ConicarrTables* tables) noexcept
{
    if (tables == nullptr)
        return refused();
    conicarr::ArrayFileStream stream = conicarr::openConicArray(path);
    return asStatus(conicarr::saveConicArray(stream, asTables(*tables)));
}
