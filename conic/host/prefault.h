// Readying memory the generator is about to fill, one implementation per
// host (prefault_posix.cpp, prefault_windows.cpp).
#pragma once

#include <cstddef>

namespace conicarr::detail {

// Asks the system to map the whole pages within [data, data + size) for
// writing now, in one call, instead of one page fault at a time as the
// sweep first touches them. A hint: where it cannot be done, nothing is.
void prefaultForWriting(void* data, std::size_t size);

}  // namespace conicarr::detail
