// What the page cache holds of an open file, and dropping it: the drive
// streams' buffered fallback drops a file's pages on every cache flush, and
// the unit's probe asks whether a direct transfer went through memory.
#pragma once
#include <cstdint>

// Writes the file's dirty pages back and drops every page the cache holds of
// it (fdatasync, then POSIX_FADV_DONTNEED: dirty pages would stay); false
// when either failed.
bool drop_cached_pages(int fd);
// How many pages of [offset, offset + length) of the file the page cache
// holds, read with mincore on a mapping of them; -1 when it cannot be told
// (the file cannot be mapped).
int64_t cached_pages(int fd, int64_t offset, int64_t length);
// The page size of the page cache.
int64_t page_bytes();
