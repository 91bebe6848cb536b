#!/usr/bin/env python3
"""Writes a second of a 440 Hz sine at half the full scale, mono at 44.1 kHz,
through libsndfile's own writer, as a WAV file of a kind that sox cannot make:
"rf64" (16-bit PCM in an RF64 file, as long recordings are kept) or "mp3"
(MPEG Layer III in a WAV file, format tag 0x55; libsndfile writes the stream
alone, so it is put into the WAV file here).

Usage: sndfile_wave.py rf64|mp3 OUT
"""
import ctypes
import ctypes.util
import math
import os
import struct
import sys
import tempfile

SFM_WRITE = 0x20
SF_FORMAT_RF64, SF_FORMAT_MPEG = 0x220000, 0x230000
SF_FORMAT_PCM_16, SF_FORMAT_MPEG_LAYER_III = 0x0002, 0x0082
RATE = 44100


class Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write(path, kind):
    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    sndfile.sf_writef_float.restype = ctypes.c_int64
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    info = Info(0, RATE, 1, kind, 0, 0)
    out = sndfile.sf_open(os.fsencode(path), SFM_WRITE, ctypes.byref(info))
    if not out:
        sys.exit(f"libsndfile cannot write {path}")
    sine = (ctypes.c_float * RATE)(*(0.5 * math.sin(2 * math.pi * 440 * i / RATE) for i in range(RATE)))
    written = sndfile.sf_writef_float(out, sine, RATE)
    sndfile.sf_close(out)
    if written != RATE:
        sys.exit(f"libsndfile wrote {written} of {RATE} frames")


def chunk(name, body):
    return name + struct.pack("<I", len(body)) + body + b"\0" * (len(body) % 2)


def main():
    kind, out = sys.argv[1:3]
    if kind == "rf64":
        write(out, SF_FORMAT_RF64 | SF_FORMAT_PCM_16)
        return
    with tempfile.TemporaryDirectory() as folder:
        stream = os.path.join(folder, "sine.mp3")
        write(stream, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
        with open(stream, "rb") as f:
            mpeg = f.read()
    # MPEGLAYER3WAVEFORMAT: tag, channels, rate, bytes a second, block
    # alignment, bits, then ID, flags, block size, frames per block, delay.
    fmt = struct.pack("<HHIIHHHHIHHH", 0x55, 1, RATE, 16000, 1, 0, 12, 1, 2, 417, 1, 1393)
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"fact", struct.pack("<I", RATE)) + chunk(b"data", mpeg)
    with open(out, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
