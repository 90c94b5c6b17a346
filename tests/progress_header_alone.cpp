// conic_generator.h, included alone, declares no std::function: it takes
// any callable through templates of its own, without <functional>. Were
// std::function declared, the unqualified name below would be ambiguous
// and this would not compile. tests/CMakeLists.txt compiles it.

#include <conicarr/conic_generator.h>

namespace own {
template <typename Signature>
struct function {
};
}  // namespace own

using namespace std;
using namespace own;

int main()
{
    [[maybe_unused]] const function<void(int)> unambiguous;
    static conicarr::ConicTables tables;
    int reported = 0;
    conicarr::buildConicTables(tables, [&reported](int) { ++reported; });
    return reported == 2048 ? 0 : 1;
}
