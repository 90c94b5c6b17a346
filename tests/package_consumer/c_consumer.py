#!/usr/bin/env python3
"""The library from Python through ctypes and the C interface: builds the
tables, checks both against the defining CRC-32s, draws one frame and prints
its CRC-32, which check_all_ways.sh compares with the C++ call's, and checks
that a pitch too short for the frame is refused.

    python3 c_consumer.py [LIBRARY]

LIBRARY is the shared library's path; without it, the one the system's
loader finds as libconicarr. Status 0 when all is as it should be.
"""
import ctypes
import ctypes.util
import errno
import sys
import zlib

CELLS = 320 * 200
PLASMA = 3  # CONICARR_PLASMA
CRT_PIXELS = 1  # CONICARR_CRT_PIXELS
FIT = 1  # CONICARR_FIT
BUFFER_WIDTH, BUFFER_HEIGHT = 420, 260


class Tables(ctypes.Structure):
    _fields_ = [("angle", ctypes.c_uint8 * CELLS), ("depth", ctypes.c_uint8 * CELLS)]


class View(ctypes.Structure):
    _fields_ = [("turn", ctypes.c_int), ("move", ctypes.c_int), ("rowsPerDepth", ctypes.c_int)]


class Shape(ctypes.Structure):
    _fields_ = [("repeats", ctypes.c_int), ("twist", ctypes.c_int)]


class FrameSize(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int)]


class FramePlacement(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("size", FrameSize)]


class Message(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char * 128)]


Progress = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int)


def load(path):
    lib = ctypes.CDLL(path or ctypes.util.find_library("conicarr"))
    lib.conicarrBuildTables.argtypes = [ctypes.POINTER(Tables), Progress, ctypes.c_void_p]
    lib.conicarrMakeTexture.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_uint32)]
    lib.conicarrMakeFogShades.argtypes = [ctypes.POINTER(ctypes.c_uint8)]
    lib.conicarrPlaceFrame.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.conicarrPlaceFrame.restype = FramePlacement
    lib.conicarrDrawShapedTunnelFogged32.argtypes = [
        ctypes.POINTER(Tables), ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint8),
        View, Shape, FrameSize, ctypes.POINTER(ctypes.c_uint32), ctypes.c_ssize_t]
    lib.conicarrMessage.argtypes = [ctypes.c_int, ctypes.c_size_t]
    lib.conicarrMessage.restype = Message
    return lib


def main():
    lib = load(sys.argv[1] if len(sys.argv) > 1 else None)

    directions = []
    tables = Tables()
    lib.conicarrBuildTables(ctypes.byref(tables), Progress(lambda context, direction: directions.append(direction)),
                            None)
    angle, depth = zlib.crc32(bytes(tables.angle)), zlib.crc32(bytes(tables.depth))
    print(f"directions {len(directions)}, angle {angle:#x}, depth {depth:#x}")

    # The frame c_consumer.c draws: the plasma, fogged, twice round the
    # tunnel and twisted, as the 4:3 screen showed it, fitted into the buffer.
    texture = (ctypes.c_uint32 * (256 * 256))()
    fog = (ctypes.c_uint8 * 256)()
    buffer = (ctypes.c_uint32 * (BUFFER_WIDTH * BUFFER_HEIGHT))()
    view = View(turn=40, move=-17, rowsPerDepth=2)
    shape = Shape(repeats=2, twist=3)
    placed = lib.conicarrPlaceFrame(BUFFER_WIDTH, BUFFER_HEIGHT, CRT_PIXELS, FIT)
    origin = ctypes.cast(ctypes.byref(buffer, 4 * (placed.y * BUFFER_WIDTH + placed.x)),
                         ctypes.POINTER(ctypes.c_uint32))
    pitch = BUFFER_WIDTH * 4

    def draw(pitch):
        return lib.conicarrDrawShapedTunnelFogged32(ctypes.byref(tables), texture, fog, view, shape, placed.size,
                                                    origin, pitch)

    error = lib.conicarrMakeTexture(PLASMA, texture) or lib.conicarrMakeFogShades(fog) or draw(pitch)
    if error:
        sys.exit(f"c_consumer.py: frame: {lib.conicarrMessage(error, 0).text.decode()}")
    print(f"frame {placed.size.width} x {placed.size.height} at ({placed.x}, {placed.y}), "
          f"{zlib.crc32(bytes(buffer)):#x}")

    # A pitch a pixel short of the frame's row is refused and draws nothing.
    ctypes.memset(buffer, 0, ctypes.sizeof(buffer))
    refused = draw((placed.size.width - 1) * 4)
    untouched = not any(buffer)
    print(f"short pitch: {lib.conicarrMessage(refused, 0).text.decode()}, "
          f"{'nothing drawn' if untouched else 'drawn'}")

    exact = directions == list(range(2048)) and angle == 0xD0C023BD and depth == 0xB330B699
    sys.exit(0 if exact and refused == errno.EINVAL and untouched else 1)


main()
