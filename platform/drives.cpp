// Drive table and DOS names on Linux.
#include "platform/drives.h"
#include "platform/drive_engine.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 21> pseudo_filesystems = {
    "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "binfmt_misc", "autofs", "nsfs", "efivarfs", "rpc_pipefs",
    "selinuxfs"};

struct Drive {
    bool present = false;
    const DriveEngine* engine = &host_drive_engine;
    // A mount of the mount table may give up its letter when letters run
    // out; a drive put in by its engine keeps it.
    bool from_mount_table = false;
    MountEntry mount{};
    std::string root;         // the mount point, or the engine's own name
    std::string current_dir;  // host path
};

std::array<Drive, DRIVE_COUNT> drives;
int current_drive = FIRST_DRIVE_LETTER_INDEX;
// Every filesystem of the mount table, lettered or not: a directory on a
// mount beyond Z still finds its own filesystem here.
std::vector<MountEntry> mount_table;

// Filesystems that keep their files in memory.
bool memory_filesystem(const char* fs_type)
{
    return std::strcmp(fs_type, "tmpfs") == 0 || std::strcmp(fs_type, "ramfs") == 0;
}

bool is_pseudo(const char* fs_type)
{
    for (const char* p : pseudo_filesystems)
        if (std::strcmp(p, fs_type) == 0) return true;
    return false;
}

// Copies with truncation, always terminated.
void copy_text(char* out, std::size_t size, const char* text)
{
    if (size == 0) return;
    std::snprintf(out, size, "%s", text);
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Mount tables escape blanks and the like as \ooo.
void unescape_field(const char* in, std::size_t len, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < len && n + 1 < size; ++i) {
        if (in[i] == '\\' && i + 3 < len && is_octal(in[i + 1]) && is_octal(in[i + 2]) && is_octal(in[i + 3])) {
            out[n++] = static_cast<char>((in[i + 1] - '0') * 64 + (in[i + 2] - '0') * 8 + (in[i + 3] - '0'));
            i += 3;
        } else {
            out[n++] = in[i];
        }
    }
    out[n] = '\0';
}

// Is path inside the directory tree at root?
bool path_within(const std::string& path, const char* root)
{
    std::size_t n = std::strlen(root);
    if (std::strcmp(root, "/") == 0) return !path.empty() && path[0] == '/';
    return path.compare(0, n, root) == 0 && (path.size() == n || path[n] == '/');
}

// Drive whose mount point is the longest prefix of the host path.
int drive_holding(const std::string& path)
{
    int best = -1;
    std::size_t best_len = 0;
    for (int n = 0; n < DRIVE_COUNT; ++n) {
        const Drive& d = drives[static_cast<std::size_t>(n)];
        if (!d.present) continue;
        std::size_t len = std::strlen(d.mount.mount_point);
        if (path_within(path, d.mount.mount_point) && (best < 0 || len > best_len)) {
            best = n;
            best_len = len;
        }
    }
    return best;
}

int next_free_letter()
{
    for (int n = FIRST_DRIVE_LETTER_INDEX; n < DRIVE_COUNT; ++n)
        if (!drives[static_cast<std::size_t>(n)].present) return n;
    return -1;
}

// Drive n becomes the host filesystem of the mount entry.
void put_mount(int n, const MountEntry& entry)
{
    Drive& d = drives[static_cast<std::size_t>(n)];
    d = Drive{};
    d.present = true;
    d.from_mount_table = true;
    d.mount = entry;
    d.root = entry.mount_point;
    d.current_dir = entry.mount_point;
}

// Does the filesystem mounted at mount_point hold the device dev? A mount
// point that cannot be read is taken at its word.
bool mount_holds_device(const char* mount_point, dev_t dev)
{
    struct stat st;
    if (stat(mount_point, &st) != 0) return true;
    return st.st_dev == dev;
}

// The mount that holds a resolved host path: the longest mount point above it
// whose filesystem is the path's own device (a path below a mount point can
// lie on a later mount over a subdirectory); by the path alone where no
// mount's device answers. Index into mount_table, or -1.
int mount_holding(const std::string& path, dev_t dev)
{
    int best = -1, best_by_path = -1;
    std::size_t best_len = 0, best_by_path_len = 0;
    for (std::size_t k = 0; k < mount_table.size(); ++k) {
        const char* mp = mount_table[k].mount_point;
        if (!path_within(path, mp)) continue;
        std::size_t len = std::strlen(mp);
        if (best_by_path < 0 || len > best_by_path_len) {
            best_by_path = static_cast<int>(k);
            best_by_path_len = len;
        }
        if (mount_holds_device(mp, dev) && (best < 0 || len > best_len)) {
            best = static_cast<int>(k);
            best_len = len;
        }
    }
    return best >= 0 ? best : best_by_path;
}

// A letter for a filesystem that has none: the next free one, else the last
// letter of the mount table that is not the current drive, which gives up its
// old filesystem. -1 when no letter can be had.
int letter_for(const MountEntry& entry)
{
    int n = next_free_letter();
    if (n < 0)
        for (int k = DRIVE_COUNT - 1; k > FIRST_DRIVE_LETTER_INDEX && n < 0; --k)
            if (k != current_drive && drives[static_cast<std::size_t>(k)].from_mount_table) n = k;
    if (n < 0) return -1;
    put_mount(n, entry);
    return n;
}

// The drive that holds a resolved host directory of device dev: the drive of
// the mount that holds it, lettered now if it had no letter. -1 when the path
// is on no mount.
int drive_holding_directory(const std::string& path, dev_t dev)
{
    int k = mount_holding(path, dev);
    if (k < 0) return -1;
    const MountEntry& entry = mount_table[static_cast<std::size_t>(k)];
    for (int n = 0; n < DRIVE_COUNT; ++n) {
        const Drive& d = drives[static_cast<std::size_t>(n)];
        if (d.present && std::strcmp(d.mount.mount_point, entry.mount_point) == 0) return n;
    }
    return letter_for(entry);
}

std::string dos_to_host_separators(const char* rest)
{
    std::string s(rest);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string join(const std::string& dir, const std::string& rest)
{
    if (rest.empty()) return dir;
    if (dir.empty() || dir.back() == '/') return dir + rest;
    return dir + "/" + rest;
}

const std::string& drive_root(int n) { return drives[static_cast<std::size_t>(n)].root; }

}  // namespace

int parse_mount_table(const char* text, MountEntry* out, int max)
{
    int count = 0;
    const char* line = text;
    while (*line) {
        const char* end = std::strchr(line, '\n');
        std::size_t len = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        // Fields: device, mount point, type, ...
        const char* fields[3];
        std::size_t lens[3];
        int nf = 0;
        std::size_t i = 0;
        while (nf < 3 && i < len) {
            while (i < len && line[i] == ' ') ++i;
            std::size_t start = i;
            while (i < len && line[i] != ' ') ++i;
            if (i > start) {
                fields[nf] = line + start;
                lens[nf] = i - start;
                ++nf;
            }
        }
        if (nf == 3) {
            MountEntry entry{};
            unescape_field(fields[0], lens[0], entry.device, sizeof entry.device);
            unescape_field(fields[1], lens[1], entry.mount_point, sizeof entry.mount_point);
            unescape_field(fields[2], lens[2], entry.fs_type, sizeof entry.fs_type);
            if (!is_pseudo(entry.fs_type)) {
                int same = -1;
                for (int k = 0; k < count; ++k)
                    if (std::strcmp(out[k].mount_point, entry.mount_point) == 0) same = k;
                if (same >= 0) out[same] = entry;  // the last mount is the one in force
                else if (count < max) out[count++] = entry;
            }
        }
        if (!end) break;
        line = end + 1;
    }
    return count;
}

void drives_clear()
{
    for (Drive& d : drives) d = Drive{};
    mount_table.clear();
    current_drive = FIRST_DRIVE_LETTER_INDEX;
}

int drives_add_host(const char* mount_point, const char* fs_type, const char* device)
{
    MountEntry entry{};
    copy_text(entry.mount_point, sizeof entry.mount_point, mount_point);
    copy_text(entry.fs_type, sizeof entry.fs_type, fs_type);
    copy_text(entry.device, sizeof entry.device, device);
    mount_table.push_back(entry);
    int n = next_free_letter();
    if (n < 0) return -1;
    put_mount(n, entry);
    return n;
}

int drives_add_engine(const DriveEngine* engine, const char* fs_type, const char* root_prefix)
{
    int n = next_free_letter();
    if (n < 0) return -1;
    Drive& d = drives[static_cast<std::size_t>(n)];
    d = Drive{};
    d.present = true;
    d.engine = engine;
    d.root = std::string(root_prefix) + static_cast<char>('A' + n) + ":";
    copy_text(d.mount.fs_type, sizeof d.mount.fs_type, fs_type);
    copy_text(d.mount.mount_point, sizeof d.mount.mount_point, d.root.c_str());
    d.current_dir = d.root;
    return n;
}

void drives_load()
{
    std::string text;
    if (std::FILE* f = std::fopen("/proc/self/mounts", "r")) {
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
        std::fclose(f);
    }
    char cwd[HOST_PATH_CHARS];
    drives_load_from(text.c_str(), getcwd(cwd, sizeof cwd) ? cwd : "/");
}

void drives_load_from(const char* mounts_text, const char* start_dir)
{
    drives_clear();
    int lines = 1;
    for (const char* c = mounts_text; *c; ++c) lines += *c == '\n';
    std::vector<MountEntry> entries(static_cast<std::size_t>(lines));
    entries.resize(static_cast<std::size_t>(parse_mount_table(mounts_text, entries.data(), lines)));
    // C is the root filesystem, as the first hard disk is on a PC.
    for (const MountEntry& e : entries)
        if (std::strcmp(e.mount_point, "/") == 0) drives_add_host(e.mount_point, e.fs_type, e.device);
    if (!drive_present(FIRST_DRIVE_LETTER_INDEX)) drives_add_host("/", "unknown", "unknown");
    for (const MountEntry& e : entries) {
        // Mount points the user cannot enter are drives without a medium.
        if (std::strcmp(e.mount_point, "/") == 0 || access(e.mount_point, X_OK) != 0) continue;
        drives_add_host(e.mount_point, e.fs_type, e.device);
    }
    drives_set_start(start_dir);
}

void drives_set_start(const char* host_dir)
{
    int n = drive_for_host_directory(host_dir);
    if (n >= 0) current_drive = n;
}

int drives_without_letter()
{
    int count = 0;
    for (const MountEntry& e : mount_table) {
        bool lettered = false;
        for (const Drive& d : drives)
            lettered = lettered || (d.present && std::strcmp(d.mount.mount_point, e.mount_point) == 0);
        count += lettered ? 0 : 1;
    }
    return count;
}

bool drive_present(int n) { return n >= 0 && n < DRIVE_COUNT && drives[static_cast<std::size_t>(n)].present; }

const DriveEngine& drive_engine(int n) { return drive_present(n) ? *drives[static_cast<std::size_t>(n)].engine : host_drive_engine; }

int drive_current() { return current_drive; }

int drive_select(int n)
{
    if (!drive_present(n)) return current_drive;
    const Drive& d = drives[static_cast<std::size_t>(n)];
    if (!d.engine->enter(d.current_dir.c_str())) return current_drive;
    current_drive = n;
    return current_drive;
}

void drive_current_directory(char* out, std::size_t size)
{
    const Drive& d = drives[static_cast<std::size_t>(current_drive)];
    const std::string& root = drive_root(current_drive);
    std::string below = d.current_dir.size() > root.size() ? d.current_dir.substr(root.size()) : "";
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    for (char& c : below)
        if (c == '/') c = '\\';
    copy_text(out, size, below.c_str());
}

int drive_of_host_directory(const char* host_dir, char* resolved)
{
    if (!realpath(host_dir, resolved)) return -1;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    return drive_holding_directory(resolved, st.st_dev);
}

int drive_for_host_directory(const char* host_dir)
{
    char resolved[HOST_PATH_CHARS];
    int n = drive_of_host_directory(host_dir, resolved);
    if (n >= 0) drives[static_cast<std::size_t>(n)].current_dir = resolved;
    return n;
}

bool drive_free_bytes(int n, uint64_t* bytes)
{
    if (!drive_present(n)) return false;
    const Drive& d = drives[static_cast<std::size_t>(n)];
    return d.engine->free_bytes(d.current_dir.c_str(), d.mount.mount_point, bytes);
}

DirectoryLock drive_lock_directory(int n, int* error)
{
    *error = ENODEV;
    if (!drive_present(n)) return DirectoryLock::could_not_lock;
    const Drive& d = drives[static_cast<std::size_t>(n)];
    return d.engine->lock(d.current_dir.c_str(), error);
}

bool drive_directory_replaced(int n)
{
    if (!drive_present(n)) return false;
    const Drive& d = drives[static_cast<std::size_t>(n)];
    return d.engine->replaced(d.current_dir.c_str());
}

const MountEntry* drive_mount(int n) { return drive_present(n) ? &drives[static_cast<std::size_t>(n)].mount : nullptr; }

bool drive_is_memory(int n)
{
    const MountEntry* m = drive_mount(n);
    return m && memory_filesystem(m->fs_type);
}

namespace {
// The device of an overlay's upper directory, where the files made in the
// overlay lie: from the mount's "upperdir=" option in /proc/self/mounts.
bool overlay_upper_device(const char* mount_point, dev_t* dev)
{
    std::FILE* f = std::fopen("/proc/self/mounts", "r");
    if (!f) return false;
    bool found = false;
    char line[3 * HOST_PATH_CHARS];
    while (!found && std::fgets(line, sizeof line, f)) {
        char source[256], point[HOST_PATH_CHARS], type[64], options[2 * HOST_PATH_CHARS];
        if (std::sscanf(line, "%255s %4095s %63s %8191s", source, point, type, options) != 4) continue;
        char unescaped[HOST_PATH_CHARS];
        unescape_field(point, std::strlen(point), unescaped, sizeof unescaped);
        if (std::strcmp(type, "overlay") != 0 || std::strcmp(unescaped, mount_point) != 0) continue;
        const char* upper = std::strstr(options, "upperdir=");
        if (!upper) continue;
        upper += std::strlen("upperdir=");
        char upper_dir[HOST_PATH_CHARS];
        unescape_field(upper, std::strcspn(upper, ","), upper_dir, sizeof upper_dir);
        struct stat st;
        if (stat(upper_dir, &st) == 0) {
            *dev = st.st_dev;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}
}  // namespace

void drive_device_name(int n, char* out, std::size_t size)
{
    copy_text(out, size, "");
    if (!drive_present(n)) return;
    const Drive& d = drives[static_cast<std::size_t>(n)];
    d.engine->device_name(d.mount, d.current_dir.c_str(), out, size);
}

void host_device_name(const MountEntry& mount, const char* directory, char* out, std::size_t size)
{
    copy_text(out, size, mount.device);
    if (memory_filesystem(mount.fs_type)) {
        copy_text(out, size, "memory");
        return;
    }
    struct stat st;
    if (stat(directory, &st) != 0) return;
    dev_t dev = st.st_dev;
    if (std::strcmp(mount.fs_type, "overlay") == 0 && !overlay_upper_device(mount.mount_point, &dev)) return;
    BlockDevice device;
    if (block_device_of(major(dev), minor(dev), &device)) std::snprintf(out, size, "/dev/%s", device.name);
}

const char* drive_host_directory(int n)
{
    return drive_present(n) ? drives[static_cast<std::size_t>(n)].current_dir.c_str() : "";
}

int dos_to_host(const char* dos_name, char* out, std::size_t size)
{
    copy_text(out, size, "");
    std::string path;
    int drive;
    if (dos_name[0] == '/') {
        path = dos_name;
        drive = drive_holding(path);
    } else if (((dos_name[0] >= 'A' && dos_name[0] <= 'Z') || (dos_name[0] >= 'a' && dos_name[0] <= 'z')) &&
               dos_name[1] == ':') {
        drive = (dos_name[0] & ~0x20) - 'A';
        if (!drive_present(drive)) return -1;
        const char* rest = dos_name + 2;
        if (rest[0] == '\\' || rest[0] == '/') path = join(drive_root(drive), dos_to_host_separators(rest + 1));
        else path = join(drives[static_cast<std::size_t>(drive)].current_dir, dos_to_host_separators(rest));
    } else if (dos_name[0] == '\\') {
        drive = current_drive;
        path = join(drive_root(drive), dos_to_host_separators(dos_name + 1));
    } else {
        drive = current_drive;
        path = join(drives[static_cast<std::size_t>(drive)].current_dir, dos_to_host_separators(dos_name));
    }
    copy_text(out, size, path.c_str());
    return drive;
}

namespace {
// A number from a one-line /sys file; 0 when it cannot be read.
int64_t sys_number(const char* path)
{
    long long value = 0;
    std::FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    if (std::fscanf(f, "%lld", &value) != 1) value = 0;
    std::fclose(f);
    return value;
}
}  // namespace

bool block_device_of(unsigned major, unsigned minor, BlockDevice* out)
{
    char link[64], target[HOST_PATH_CHARS], sector[96];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major, minor);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    std::size_t len = std::min(std::strlen(name), sizeof out->name - 1);
    std::memcpy(out->name, name, len);
    out->name[len] = '\0';
    std::snprintf(sector, sizeof sector, "%s/queue/logical_block_size", link);
    out->logical_sector = sys_number(sector);
    if (out->logical_sector == 0) {
        std::snprintf(sector, sizeof sector, "%s/../queue/logical_block_size", link);
        out->logical_sector = sys_number(sector);
    }
    return true;
}
