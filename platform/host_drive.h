// The engine of the host's mounted filesystems: the drive table gives it to
// every drive of the mount table.
#pragma once
#include <cstddef>

#include "platform/drive_engine.h"

extern const DriveEngine host_drive_engine;
// The host engine's stream over an open file, in direct I/O or in the
// buffered fallback as the caller says (a test puts a file of any
// filesystem in the fallback so); the stream owns fd. Null when it cannot
// be made.
DriveStream* host_stream_over(int fd, bool direct);
// The device that holds a directory of the mount, as the report names it:
// "memory" for a filesystem in memory, else the block device of its device
// number (an overlay's upper directory's), else the mount's source. It lives
// with the drive table, which reads the mount table.
void host_device_name(const MountEntry& mount, const char* directory, char* out, std::size_t size);
