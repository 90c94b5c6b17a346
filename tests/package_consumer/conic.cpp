// The parent's own program named conic, linking nothing of conicarr.

#include <cstdio>
#include <zlib.h>

int main()
{
    std::printf("zlib %s\n", zlibVersion());
}
