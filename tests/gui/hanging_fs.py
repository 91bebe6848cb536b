#!/usr/bin/python3
"""A FUSE file system of one file, sound.wav, holding the bytes of WAV, that
answers as MODE says:

  hang    reads never return
  slow    each read takes 3 s
  header  reads within the first 4 KB (the header and the first samples)
          return at once, every other read takes 1.5 s
  stat    looking the file up never returns; the root answers

SIGTERM or SIGINT makes every pending operation return, unmounts MOUNT and
ends the process. Each operation is logged on stderr with its wall-clock time.

usage: hanging_fs.py MODE WAV MOUNT
"""

import errno
import os
import signal
import stat
import subprocess
import sys
import threading
import time

import fusepy

MODES = ("hang", "slow", "header", "stat")
FILE = "/sound.wav"
HEADER = 4096


class HangingFs(fusepy.Operations):
    use_ns = True

    def __init__(self, mode, data):
        self.mode = mode
        self.data = data
        self.released = threading.Event()
        self.started = time.time()

    def log(self, *what):
        print(f"{time.time():.3f}", *what, file=sys.stderr, flush=True)

    # Waits $seconds, or for ever if None; a release ends the wait.
    def hold(self, seconds):
        self.released.wait(seconds)

    def getattr(self, path, fh=None):
        self.log("getattr", path)
        now = int(self.started * 1e9)
        times = {"st_atime": now, "st_mtime": now, "st_ctime": now}
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2, **times}
        if path != FILE:
            raise fusepy.FuseOSError(errno.ENOENT)
        if self.mode == "stat":
            self.hold(None)
            self.log("getattr released", path)
        return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(self.data), **times}

    def readdir(self, path, fh):
        return [".", "..", FILE[1:]]

    def open(self, path, flags):
        self.log("open", path)
        return 0

    def read(self, path, size, offset, fh):
        self.log("read", offset, size)
        delay = {"hang": None, "slow": 3, "header": 1.5}.get(self.mode, 0)
        if self.mode == "header" and offset + size <= HEADER:
            delay = 0
        if delay != 0:
            self.hold(delay)
            self.log("read answered", offset, size)
        return self.data[offset:offset + size]


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in MODES:
        sys.exit(__doc__)
    mode, wav, mount = sys.argv[1:]
    with open(wav, "rb") as f:
        fs = HangingFs(mode, f.read())
    # Blocked in every thread, libfuse's too, so that only this one takes them.
    ends = {signal.SIGTERM, signal.SIGINT}
    signal.pthread_sigmask(signal.SIG_BLOCK, ends)

    def end():
        signal.sigwait(ends)
        fs.log("released")
        fs.released.set()
        # Lazily: a process may still hold the file open.
        subprocess.run(["fusermount", "-u", "-z", mount], check=False)
        os._exit(0)

    threading.Thread(target=end, daemon=True).start()
    fs.log("serving", wav, "at", mount, "in the mode", mode)
    # Every read and look-up comes here: no page cache, no read-ahead, no
    # cached attributes or entries.
    fusepy.FUSE(fs, mount, foreground=True, ro=True, direct_io=True, entry_timeout=0, attr_timeout=0,
                negative_timeout=0, fsname="hanging_fs")


if __name__ == "__main__":
    main()
