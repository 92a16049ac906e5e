// Names resolved to the files they lead to.
#include "common/file_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// The kernel gives up after 40 links in one name; so does the resolution.
constexpr int MOST_LINKS_FOLLOWED = 40;

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_name_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

// The name with its last symbolic links followed, whether or not the last
// target exists.
std::string follow_links(std::string path)
{
    for (int hops = 0; hops < MOST_LINKS_FOLLOWED; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) break;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : directory_of(path) + "/" + target;
    }
    return path;
}
}  // namespace

FilePlace file_place(const char* host_name)
{
    FilePlace place;
    std::string path = follow_links(host_name);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        place.exists = true;
        place.device = st.st_dev;
        place.inode = st.st_ino;
    }
    // The directory resolved, the last name as it stands: the file itself
    // need not exist. A directory that cannot be resolved keeps the name.
    char* directory = realpath(directory_of(path).c_str(), nullptr);
    if (directory) {
        std::string resolved = directory;
        std::free(directory);
        place.path = (resolved == "/" ? "" : resolved) + "/" + last_name_of(path);
    } else {
        place.path = absolute(path);
    }
    return place;
}

FilePlace stream_place(std::FILE* stream)
{
    FilePlace place;
    struct stat st;
    if (stream && fstat(fileno(stream), &st) == 0) {
        place.exists = true;
        place.device = st.st_dev;
        place.inode = st.st_ino;
    }
    return place;
}

bool same_place(const FilePlace& a, const FilePlace& b)
{
    if (a.exists || b.exists) return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return !a.path.empty() && a.path == b.path;
}

bool find_shared_file(const std::vector<CommandFile>& files, std::size_t* output, std::size_t* other)
{
    // A pair needs a written file, so a file only read is held against the
    // written ones alone: a fleet of files compared beside one chart is a
    // pass over the files, not over every pair.
    std::vector<std::size_t> written;
    for (std::size_t k = 0; k < files.size(); ++k)
        if (files[k].written) written.push_back(k);
    auto shared = [&](std::size_t i, std::size_t j) {
        if (!same_place(files[i].place, files[j].place)) return false;
        *output = files[j].written ? j : i;
        *other = files[j].written ? i : j;
        return true;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].written) {
            for (std::size_t j = i + 1; j < files.size(); ++j)
                if (shared(i, j)) return true;
        } else {
            for (auto j = std::upper_bound(written.begin(), written.end(), i); j != written.end(); ++j)
                if (shared(i, *j)) return true;
        }
    }
    return false;
}
