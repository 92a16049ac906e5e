// Where a file name leads, so that no output of a command replaces a file
// the same command reads or writes under another name.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// The file a name leads to: its device and inode when it exists, else the
// absolute path at which writing the name would create it (every symbolic
// link followed, also a last one whose target does not exist yet).
struct FilePlace {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};
FilePlace file_place(const char* host_name);
// The place of an open stream's file.
FilePlace stream_place(std::FILE* stream);
bool same_place(const FilePlace& a, const FilePlace& b);

// One file of a command: what it is to the user ("the log file"), the name
// as the user gave it, and where it leads.
struct CommandFile {
    const char* role;
    std::string shown_name;
    FilePlace place;
    bool written;  // written through its name: not only read, nor removed and made anew
};
// The first pair of the command's files that are one file where at least
// one of them is written: output the one written (the later one when both
// are), other the file it would replace. False when there is none.
bool find_shared_file(const std::vector<CommandFile>& files, std::size_t* output, std::size_t* other);
