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
#define BUFFER_WIDTH 420
#define BUFFER_HEIGHT 260
static uint32_t buffer[BUFFER_WIDTH * BUFFER_HEIGHT];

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

    // The frame main.cpp draws through the C++ call: the plasma, fogged,
    // twice round the tunnel and twisted, as the 4:3 screen showed it,
    // fitted into a buffer of BUFFER_WIDTH x BUFFER_HEIGHT.
    ConicarrView view;
    view.turn = 40;
    view.move = -17;
    view.rowsPerDepth = 2;
    ConicarrShape shape;
    shape.repeats = 2;
    shape.twist = 3;
    const ConicarrFramePlacement placed = conicarrPlaceFrame(BUFFER_WIDTH, BUFFER_HEIGHT, CONICARR_CRT_PIXELS,
                                                             CONICARR_FIT);
    uint32_t* const origin = buffer + placed.y * BUFFER_WIDTH + placed.x;
    const ptrdiff_t pitch = BUFFER_WIDTH * (ptrdiff_t)sizeof buffer[0];
    int error = conicarrMakeTexture(CONICARR_PLASMA, texture);
    if (error == 0)
        error = conicarrMakeFogShades(fog);
    if (error == 0)
        error = conicarrDrawShapedTunnelFogged32(&tables, texture, fog, view, shape, placed.size, origin, pitch);
    if (error != 0)
        return failed("frame", error, 0);
    printf("frame %d x %d at (%d, %d), %#lx\n", placed.size.width, placed.size.height, placed.x, placed.y,
           crcOf(buffer, sizeof buffer));

    // A pitch a pixel short of the frame's row is refused and draws nothing.
    memset(buffer, 0, sizeof buffer);
    const ptrdiff_t shortPitch = (placed.size.width - 1) * (ptrdiff_t)sizeof buffer[0];
    const int refused = conicarrDrawShapedTunnelFogged32(&tables, texture, fog, view, shape, placed.size, origin,
                                                         shortPitch);
    const int untouched = buffer[0] == 0 && memcmp(buffer, buffer + 1, sizeof buffer - sizeof buffer[0]) == 0;
    printf("short pitch: %s, %s\n", conicarrMessage(refused, 0).text, untouched ? "nothing drawn" : "drawn");

    const int exact = directions == 2048 && crcOf(tables.angle, sizeof tables.angle) == 0xD0C023BDul &&
                      crcOf(tables.depth, sizeof tables.depth) == 0xB330B699ul &&
                      memcmp(&tables, &loaded, sizeof tables) == 0;
    return exact && refused == EINVAL && untouched ? EXIT_SUCCESS : EXIT_FAILURE;
}
