// The files this process made that no way out may leave behind: a fixed
// table that a fatal signal's handler can empty with async-signal-safe calls
// alone (fstatat, unlinkat), as the orderly end empties it by the drive.
#pragma once
#include <cstdint>

// Remembers the file made under name in the directory open as dir_fd
// (AT_FDCWD for a name that is a path), as the file of that device and
// inode; a file of the same place noted before is replaced. Names longer
// than the table keeps are not noted.
void scratch_file_note(int dir_fd, const char* name, uint64_t device, uint64_t inode);
// Forgets the file at that place (it was removed, or given up).
void scratch_file_forget(int dir_fd, const char* name);
// Removes every noted file that is still the one made, and forgets it.
// Async-signal-safe.
void scratch_files_remove_now();
