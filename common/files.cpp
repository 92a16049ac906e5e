// Whole-file writes through a temporary name.
#include "common/files.h"
#include "common/file_place.h"
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A new file beside the name, its name in temporary; -1 with errno set when
// none can be made there.
int make_file_beside(const char* host, char (&temporary)[HOST_PATH_CHARS])
{
    int n = std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", host);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof temporary) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return mkstemp(temporary);
}

// Whether a file can be made beside the name (and is removed again).
const char* refusal_beside(const char* host)
{
    char temporary[HOST_PATH_CHARS];
    int fd = make_file_beside(host, temporary);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(temporary);
    return nullptr;
}
}  // namespace

const char* whole_file_refusal(const char* host)
{
    struct stat st;
    if (stat(host, &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    return refusal_beside(host);
}

const char* in_place_refusal(const char* host)
{
    struct stat st;
    if (stat(host, &st) != 0) {
        if (errno != ENOENT) return std::strerror(errno);
        return refusal_beside(file_place(host).path.c_str());
    }
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    int fd = open(host, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return nullptr;
}

const char* write_whole_file(const char* host, const uint8_t* bytes, std::size_t length)
{
    struct stat st;
    if (stat(host, &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    // Written beside its final name and renamed, so that the name never
    // holds a cut file.
    char temporary[HOST_PATH_CHARS];
    int fd = make_file_beside(host, temporary);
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
