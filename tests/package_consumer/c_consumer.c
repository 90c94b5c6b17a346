// The library from C: builds the tables, saves and loads them, checks both
// against the defining CRC-32s, draws one frame and prints its CRC-32,
// which check_all_ways.sh compares with the C++ call's (main.cpp), and
// checks that a pitch too short for the frame is refused, nothing drawn.
// C11; compiled as C++ too. Status 0 when all is as it should be.

#include <conicarr/conicarr_c.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// A name of the program's own that the library's must not clash with.
const int screenColumns = 640;

static ConicarrTables tables;
static ConicarrTables loaded;
static uint32_t texture[CONICARR_TEXTURE_SIDE * CONICARR_TEXTURE_SIDE];
static uint8_t fog[256];
static uint32_t frame[CONICARR_TABLE_CELLS * 4];

static unsigned long crcOf(const void* bytes, size_t size)
{
    return crc32(crc32(0L, Z_NULL, 0), (const Bytef*)bytes, (uInt)size);
}

static void countDirection(void* context, int direction)
{
    int* count = (int*)context;
    if (direction == *count)
        ++*count;
}

static int failed(const char* what, int error, size_t size)
{
    fprintf(stderr, "c_consumer: %s: %s\n", what, conicarrMessage(error, size).text);
    return 1;
}

int main(void)
{
    int directions = 0;
    if (conicarrBuildTables(&tables, countDirection, &directions) != 0)
        return failed("build", EINVAL, 0);
    printf("directions %d, angle %#lx, depth %#lx (screen %d wide here)\n", directions,
           crcOf(tables.angle, sizeof tables.angle), crcOf(tables.depth, sizeof tables.depth), screenColumns);

    ConicarrStatus status = conicarrSave("c_consumer.arr", &tables);
    if (status.error == 0)
        status = conicarrLoad("c_consumer.arr", &loaded);
    if (status.error != 0)
        return failed("c_consumer.arr", status.error, status.size);

    // The frame main.cpp draws through the C++ call.
    ConicarrView view;
    view.turn = 40;
    view.move = -17;
    view.rowsPerDepth = 2;
    const int scale = 2;
    const ptrdiff_t pitch = CONICARR_SCREEN_COLUMNS * scale * (ptrdiff_t)sizeof frame[0];
    int error = conicarrMakeTexture(CONICARR_PLASMA, texture);
    if (error == 0)
        error = conicarrMakeFogShades(fog);
    if (error == 0)
        error = conicarrDrawTunnelFogged32(&tables, texture, fog, view, scale, frame, pitch);
    if (error != 0)
        return failed("frame", error, 0);
    printf("frame %#lx\n", crcOf(frame, sizeof frame));

    // A pitch a pixel short of the row is refused and draws nothing.
    memset(frame, 0, sizeof frame);
    const int shortPitch = conicarrDrawTunnelFogged32(&tables, texture, fog, view, scale, frame,
                                                      pitch - (ptrdiff_t)sizeof frame[0]);
    const int untouched = frame[0] == 0 && memcmp(frame, frame + 1, sizeof frame - sizeof frame[0]) == 0;
    printf("short pitch: %s, %s\n", conicarrMessage(shortPitch, 0).text, untouched ? "nothing drawn" : "drawn");

    const int exact = directions == 2048 && crcOf(tables.angle, sizeof tables.angle) == 0xD0C023BDul &&
                      crcOf(tables.depth, sizeof tables.depth) == 0xB330B699ul &&
                      memcmp(&tables, &loaded, sizeof tables) == 0;
    return exact && shortPitch == EINVAL && untouched ? EXIT_SUCCESS : EXIT_FAILURE;
}
