#include "host/prefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace conicarr::detail {

void prefaultForWriting(void* data, std::size_t size)
{
#if defined(MADV_POPULATE_WRITE)
    // Linux 5.14 and later; an older kernel refuses it with EINVAL, and the
    // pages then fault in as they are touched.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + size) / page * page;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace conicarr::detail
