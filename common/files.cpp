// Whole-file writes through a temporary name.
#include "common/files.h"
#include "platform/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* write_whole_file(const char* host, const uint8_t* bytes, std::size_t length)
{
    struct stat st;
    if (stat(host, &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    // Written beside its final name and renamed, so that the name never
    // holds a cut file.
    char temporary[HOST_PATH_CHARS];
    int n = std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", host);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof temporary) return std::strerror(ENAMETOOLONG);
    int fd = mkstemp(temporary);
    if (fd < 0) return std::strerror(errno);
    mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    std::size_t done = 0;
    while (error == 0 && done < length) {
        ssize_t put = write(fd, bytes + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) error = put < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(put);
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary, host) != 0) error = errno;
    if (error != 0) {
        unlink(temporary);
        return std::strerror(error);
    }
    return nullptr;
}
