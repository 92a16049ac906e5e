// The table of the files that every way out removes.
#include "platform/scratch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

constexpr int SCRATCH_SLOTS = 4;  // the test file, the cache fill file, the mode probe's file
constexpr std::size_t SCRATCH_NAME_CHARS = 4096;

struct ScratchFile {
    // Set last when a slot is filled and cleared first when it is emptied,
    // so that a handler never reads a slot half written.
    volatile std::sig_atomic_t in_use;
    int dir_fd;
    uint64_t device;
    uint64_t inode;
    char name[SCRATCH_NAME_CHARS];
};
ScratchFile table[SCRATCH_SLOTS];

bool same_place(const ScratchFile& f, int dir_fd, const char* name)
{
    return f.in_use && f.dir_fd == dir_fd && std::strcmp(f.name, name) == 0;
}

}  // namespace

void scratch_file_note(int dir_fd, const char* name, uint64_t device, uint64_t inode)
{
    if (std::strlen(name) >= SCRATCH_NAME_CHARS) return;
    scratch_file_forget(dir_fd, name);
    for (ScratchFile& f : table) {
        if (f.in_use) continue;
        f.dir_fd = dir_fd;
        f.device = device;
        f.inode = inode;
        std::memcpy(f.name, name, std::strlen(name) + 1);
        // The slot's fields are not volatile: the compiler must not move
        // their stores past the flag that a handler reads first.
        std::atomic_signal_fence(std::memory_order_release);
        f.in_use = 1;
        return;
    }
}

void scratch_file_forget(int dir_fd, const char* name)
{
    for (ScratchFile& f : table)
        if (same_place(f, dir_fd, name)) f.in_use = 0;
}

void scratch_files_remove_now()
{
    for (ScratchFile& f : table) {
        if (!f.in_use) continue;
        f.in_use = 0;
        std::atomic_signal_fence(std::memory_order_acquire);
        struct stat st;
        // Never through a symbolic link, and only the file this run made.
        if (fstatat(f.dir_fd, f.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (static_cast<uint64_t>(st.st_dev) != f.device || static_cast<uint64_t>(st.st_ino) != f.inode) continue;
        unlinkat(f.dir_fd, f.name, 0);
    }
}
