// The parent's own shared library, linking nothing of conicarr.

#include <zlib.h>

extern "C" unsigned long ownPluginCrc(const unsigned char* bytes, unsigned size)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, size);
}
