#!/usr/bin/python3
# A pass-through FUSE drive that fails on cue, for the fault tests.
#
#   faultfs.py BACKING MOUNTPOINT CONTROL [OPTIONS]
#
# CONTROL is a text file read before every operation; each line names a fault:
#   fail_open NAME   opening the existing file NAME (not creating it) fails with EIO
#   eio NAME         every read and write of NAME fails with EIO
#   fail_opendir NAME  opening the directory NAME fails with EIO (it can still be
#                    entered, and files in it made)
#   statfs_eio       reading the drive's free space fails with EIO
#   rofs NAME        removing NAME fails with EROFS (a filesystem gone read-only),
#                    and so does hiding it while open (FUSE renames it then)
#
# Options give the drive known figures (none: it passes everything at once),
# as a drive with one head and its caches has them:
#   --rate B         the medium moves B bytes per second (reads and writes)
#   --access-ms MS   the head needs MS milliseconds to reach a transfer that
#                    neither continues where the last one ended nor starts
#                    where it started (the head is still over that block: a
#                    unit read and written back costs one access)
#   --read-cache B   an LRU read cache of B bytes in 4 KB blocks in front of
#                    the medium: what was read or written last is a hit
#   --write-cache B  a write-back cache of B bytes: a write goes into it at
#                    the cache's rate and the cache drains to the medium in
#                    the background at the medium's rate (it pauses while
#                    the head serves a read); a write that finds it full
#                    waits only until the drain has made room for it
#   --cache-rate B   hits of either cache move B bytes per second (default:
#                    at once)
#   --direct-io      mounted direct_io: no page cache, every read and write
#                    reaches the drive as the program made it, and the files
#                    cannot be mapped (as on many FUSE and network filesystems)
#   --transfers FILE each read and write as a line "read|write OFFSET LENGTH NAME",
#                    and each file made as "create NAME"
#   --stamps         each read and write line ends with two more fields, the
#                    drive's clock (CLOCK_MONOTONIC, seconds) when the drive
#                    got the request and when it answered
#
# CONTROL may also hold:
#   delay NAME MS... every read and write of NAME first waits the next of these
#                    milliseconds, in turn from the first (again from the first
#                    whenever the line changes); MSxN stands for N times MS:
#                    "delay Quorvane.tst 2x19 20" is 19 waits of 2 ms, then one of 20
import argparse
import collections
import errno
import os
import sys
import time

import fusepy
from fusepy import FUSE, FuseOSError, Operations


CACHE_BLOCK = 4096
SPIN_SECONDS = 0.001  # the last stretch of a service time, spun


class Medium:
    """One head over the medium, the read cache and the write-back cache."""

    def __init__(self, rate, cache_bytes, transfers, write_cache=0, cache_rate=0.0, access_seconds=0.0, stamps=False):
        self.stamps = stamps
        self.rate = rate
        self.access_seconds = access_seconds
        self.write_cache = write_cache
        self.dirty = 0.0  # bytes the write-back cache holds
        self.drain_from = time.monotonic()  # the drain has been accounted up to here
        self.cache_rate = cache_rate
        self.capacity = cache_bytes // CACHE_BLOCK
        self.cached = collections.OrderedDict()  # (path, block), oldest first
        self.head = ()  # (path, offset) where the last transfer started and where it ended
        self.transfers = open(transfers, "a", buffering=1) if transfers else None

    def _blocks(self, path, offset, length):
        return [(path, b) for b in range(offset // CACHE_BLOCK, (offset + max(length, 1) - 1) // CACHE_BLOCK + 1)]

    def _remember(self, keys):
        for key in keys:
            self.cached.pop(key, None)
            self.cached[key] = True
            if len(self.cached) > self.capacity:
                self.cached.popitem(last=False)

    def _drain(self):
        """What the medium has taken from the write-back cache since last asked."""
        now = time.monotonic()
        if self.rate:
            self.dirty = max(0.0, self.dirty - (now - self.drain_from) * self.rate)
        else:
            self.dirty = 0.0
        self.drain_from = now

    def _serve(self, seconds):
        """Answers after seconds: slept to its last stretch, which is spun,
        so that a cache hit of a fraction of a millisecond takes its time
        and not a sleep's overshoot."""
        if seconds <= 0:
            return
        end = time.monotonic() + seconds
        if seconds > SPIN_SECONDS:
            time.sleep(seconds - SPIN_SECONDS)
        while time.monotonic() < end:
            pass

    def destage(self):
        """A cache flush: the drive answers once the write-back cache is empty."""
        self._drain()
        if self.dirty and self.rate:
            self._serve(self.dirty / self.rate)
        self._drain()
        self.dirty = 0.0

    def created(self, path):
        if self.transfers:
            self.transfers.write("create %s\n" % os.path.basename(path))

    def transfer(self, kind, path, offset, length):
        line = "%s %d %d %s" % (kind, offset, length, os.path.basename(path))
        if self.transfers and not self.stamps:
            self.transfers.write(line + "\n")
        got = time.monotonic()
        self._serve_transfer(kind, path, offset, length)
        if self.transfers and self.stamps:
            self.transfers.write("%s %.6f %.6f\n" % (line, got, time.monotonic()))

    def _serve_transfer(self, kind, path, offset, length):
        keys = self._blocks(path, offset, length)
        self._drain()
        if kind == "write" and self.write_cache:
            # A write that does not fit waits while the drain makes room.
            over = self.dirty + length - self.write_cache
            if over > 0 and self.rate:
                self._serve(over / self.rate)
                self._drain()
            self.dirty += length
            self._serve(length / self.cache_rate if self.cache_rate else 0.0)
        elif kind == "read" and self.capacity > 0 and all(k in self.cached for k in keys):
            self._serve(length / self.cache_rate if self.cache_rate else 0.0)
        else:
            # The head serves it; the drain stands still meanwhile.
            seconds = length / self.rate if self.rate else 0.0
            if (path, offset) not in self.head:
                seconds += self.access_seconds
            self._serve(seconds)
            self.drain_from = time.monotonic()
            self.head = ((path, offset), (path, offset + length))
        if self.capacity > 0:
            self._remember(keys)


class FaultFS(Operations):
    def __init__(self, backing, control, medium):
        self.backing = backing
        self.control = control
        self.medium = medium
        self.delay_line = None  # the delay line in force, and the next of its waits
        self.delay_next = 0

    def _path(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _faults(self):
        try:
            with open(self.control) as f:
                return [line.split(None, 1) for line in f.read().splitlines() if line.strip()]
        except OSError:
            return []

    def _faulty(self, kind, path):
        name = os.path.basename(path)
        return any(f[0] == kind and len(f) > 1 and f[1].strip() == name for f in self._faults())

    @staticmethod
    def _waits(terms):
        waits = []
        for term in terms:
            ms, _, times = term.partition("x")
            waits += [float(ms) / 1000.0] * (int(times) if times else 1)
        return waits

    def _delay(self, path):
        name = os.path.basename(path)
        for f in self._faults():
            words = f[1].split() if len(f) > 1 else []
            if f[0] != "delay" or len(words) < 2 or words[0] != name:
                continue
            if f[1] != self.delay_line:
                self.delay_line, self.delay_next = f[1], 0
            waits = self._waits(words[1:])
            time.sleep(waits[self.delay_next % len(waits)])
            self.delay_next += 1

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        keys = ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size", "st_uid")
        return {k: getattr(st, k) for k in keys}

    def opendir(self, path):
        if self._faulty("fail_opendir", path):
            raise FuseOSError(errno.EIO)
        return 0

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def statfs(self, path):
        if any(f[0] == "statfs_eio" for f in self._faults()):
            raise FuseOSError(errno.EIO)
        st = os.statvfs(self._path(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
                "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def create(self, path, mode, fi=None):
        self.medium.created(path)
        return os.open(self._path(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def open(self, path, flags):
        if self._faulty("fail_open", path):
            raise FuseOSError(errno.EIO)
        return os.open(self._path(path), flags & ~(os.O_DIRECT | os.O_CREAT | os.O_EXCL))

    def read(self, path, size, offset, fh):
        if self._faulty("eio", path):
            raise FuseOSError(errno.EIO)
        self._delay(path)
        data = os.pread(fh, size, offset)
        self.medium.transfer("read", path, offset, len(data))
        return data

    def write(self, path, data, offset, fh):
        if self._faulty("eio", path):
            raise FuseOSError(errno.EIO)
        self._delay(path)
        self.medium.transfer("write", path, offset, len(data))
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        self.medium.destage()
        return 0

    def release(self, path, fh):
        os.close(fh)

    def unlink(self, path):
        if self._faulty("rofs", path):
            raise FuseOSError(errno.EROFS)
        os.unlink(self._path(path))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def rename(self, old, new):
        if self._faulty("rofs", old):
            raise FuseOSError(errno.EROFS)
        os.rename(self._path(old), self._path(new))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("control")
    parser.add_argument("--rate", type=float, default=0.0)
    parser.add_argument("--read-cache", type=int, default=0)
    parser.add_argument("--transfers", default=None)
    parser.add_argument("--write-cache", type=int, default=0)
    parser.add_argument("--cache-rate", type=float, default=0.0)
    parser.add_argument("--access-ms", type=float, default=0.0)
    parser.add_argument("--direct-io", action="store_true")
    parser.add_argument("--stamps", action="store_true")
    args = parser.parse_args()
    medium = Medium(args.rate, args.read_cache, args.transfers, args.write_cache, args.cache_rate,
                    args.access_ms / 1000.0, args.stamps)
    options = {"direct_io": True} if args.direct_io else {}
    FUSE(FaultFS(args.backing, args.control, medium), args.mountpoint, foreground=True, nothreads=True,
         allow_other=False, **options)
