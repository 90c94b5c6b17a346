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


class Tables(ctypes.Structure):
    _fields_ = [("angle", ctypes.c_uint8 * CELLS), ("depth", ctypes.c_uint8 * CELLS)]


class View(ctypes.Structure):
    _fields_ = [("turn", ctypes.c_int), ("move", ctypes.c_int), ("rowsPerDepth", ctypes.c_int)]


class Message(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char * 128)]


Progress = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int)


def load(path):
    lib = ctypes.CDLL(path or ctypes.util.find_library("conicarr"))
    lib.conicarrBuildTables.argtypes = [ctypes.POINTER(Tables), Progress, ctypes.c_void_p]
    lib.conicarrMakeTexture.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_uint32)]
    lib.conicarrMakeFogShades.argtypes = [ctypes.POINTER(ctypes.c_uint8)]
    lib.conicarrDrawTunnelFogged32.argtypes = [
        ctypes.POINTER(Tables), ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint8),
        View, ctypes.c_int, ctypes.POINTER(ctypes.c_uint32), ctypes.c_ssize_t]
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

    # The frame c_consumer.c draws: plasma, fogged, at scale 2.
    texture = (ctypes.c_uint32 * (256 * 256))()
    fog = (ctypes.c_uint8 * 256)()
    frame = (ctypes.c_uint32 * (640 * 400))()
    view = View(turn=40, move=-17, rowsPerDepth=2)
    pitch = 640 * 4
    error = lib.conicarrMakeTexture(PLASMA, texture) or lib.conicarrMakeFogShades(fog) or \
        lib.conicarrDrawTunnelFogged32(ctypes.byref(tables), texture, fog, view, 2, frame, pitch)
    if error:
        sys.exit(f"c_consumer.py: frame: {lib.conicarrMessage(error, 0).text.decode()}")
    print(f"frame {zlib.crc32(bytes(frame)):#x}")

    # A pitch a pixel short of the row is refused and draws nothing.
    ctypes.memset(frame, 0, ctypes.sizeof(frame))
    short_pitch = lib.conicarrDrawTunnelFogged32(ctypes.byref(tables), texture, fog, view, 2, frame, pitch - 4)
    untouched = not any(frame)
    print(f"short pitch: {lib.conicarrMessage(short_pitch, 0).text.decode()}, "
          f"{'nothing drawn' if untouched else 'drawn'}")

    exact = directions == list(range(2048)) and angle == 0xD0C023BD and depth == 0xB330B699
    sys.exit(0 if exact and short_pitch == errno.EINVAL and untouched else 1)


main()
