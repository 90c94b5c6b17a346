// The parent's own C program, linking nothing of conicarr: the twin of
// c_consumer.c's program, compiled and linked as it is but for conicarr.

#include <stdio.h>
#include <zlib.h>

int main(void)
{
    printf("zlib %s\n", zlibVersion());
    return 0;
}
