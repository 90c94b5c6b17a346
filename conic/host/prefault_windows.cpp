#include "host/prefault.h"

namespace conicarr::detail {

// Windows maps a program's zeroed pages as they are touched; there is no
// call that prefaults them for writing, so this is left to the faults.
void prefaultForWriting(void*, std::size_t) {}

}  // namespace conicarr::detail
