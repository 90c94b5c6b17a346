// The parent's own shared library, linking nothing of conicarr.

#include <zlib.h>

extern "C" __attribute__((visibility("default"))) unsigned long ownPluginCrc(const unsigned char* bytes, unsigned size)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, size);
}
