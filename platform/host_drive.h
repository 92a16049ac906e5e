// The host engine's own parts beyond its table of operations
// (host_drive_engine, declared with the interface in platform/drive_engine.h).
#pragma once

#include "platform/drive_engine.h"

// The host engine's stream over an open file, in direct I/O or in the
// buffered fallback as the caller says (a test puts a file of any
// filesystem in the fallback so); the stream owns fd. Null when it cannot
// be made.
DriveStream* host_stream_over(int fd, bool direct);
