// The page cache's view of an open file, through mincore and fadvise.
#include "platform/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

// Asks the kernel to drop a file's cached pages, and counts resident ones through a mapping that
// is never read, so counting loads nothing.
bool drop_cached_pages(int fd)
{
    bool synced = fdatasync(fd) == 0;
    // Runs even after a failed sync, so clean pages can still go.
    return posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && synced;
}

int64_t page_bytes() { return sysconf(_SC_PAGESIZE); }

int64_t cached_pages(int fd, int64_t offset, int64_t length)
{
    int64_t page = page_bytes();
    // mmap needs a page-aligned offset: with 4096-byte pages, offset 5000 and length 100 map 1004
    // bytes from 4096.
    int64_t first = offset / page * page;
    auto bytes = static_cast<std::size_t>(offset + length - first);
    if (length <= 0) return 0;
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, first);
    if (map == MAP_FAILED) return -1;
    std::vector<unsigned char> resident((bytes + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
    int64_t count = -1;
    if (mincore(map, bytes, resident.data()) == 0) {
        count = 0;
        // Only the lowest bit tells residency; mincore reserves the others.
        for (unsigned char r : resident) count += r & 1;
    }
    munmap(map, bytes);
    return count;
}
