// Long options.
#include "input/long_options.h"
#include "bench/report.h"
#include "file_io/volume.h"
#include "screen/byte_text.h"
#include "screen/compare.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int16_t Batch_Mode = 0;
int16_t Latency_Section = 0;
char Json_Report_Name[HOST_PATH_CHARS] = "";

namespace {
constexpr int USAGE_STATUS = 2;

const char USAGE[] =
    "Usage: quorvane [OPTION]...\n"
    "       quorvane --compare [--group=A,B] [--format=text|csv|json] [--svg=FILE] FILE...\n"
    "A disk benchmark: caches, transfer rates, FAT latency, random access and\n"
    "application mixes of one drive, against an IBM PS/2 model 95.\n"
    "\n"
    "  -Dx            drive to test: a letter (x or x:), else a host directory\n"
    "  -Sn            test file size in MB (at most 1024)\n"
    "  -Tn            test duration in minutes (default 15); a run takes about twice\n"
    "                 that: -T1 2.5 min, -T2 4.5, -T5 10.3, the default 27.6\n"
    "  -Lname         log (report) file\n"
    "  -Uname         user test-case file (default testcase.qvx)\n"
    "  -Rname         results data file (119 bytes), written at the end\n"
    "  -Fn            force the cache fill file to at least n MB\n"
    "  -V             verify the check blocks of every raw read\n"
    "  -M             monochrome screen\n"
    "  -C             no comment lines for the report\n"
    "  -?             the quick-help screen\n"
    "  --batch        run without a terminal (needs -D); the report goes to standard output\n"
    "  --json=FILE    write the JSON report to FILE at the end (- for standard output)\n"
    "  --latency      add the access time distribution of every measurement to the log\n"
    "  --compare      put results files and JSON reports side by side (see the man page)\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "More in the README (README.md) and in quorvane(1).\n";

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The value of the last -D, or null.
const char* drive_value(int argc, char** argv)
{
    const char* value = nullptr;
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '-' || argv[i][0] == '/') && (argv[i][1] == 'D' || argv[i][1] == 'd') && argv[i][2] != '\0')
            value = argv[i] + 2;
    return value;
}

// A JSON target is written whole at the end (beside it, then renamed): its
// directory must take a new file, and an old one must be a regular file.
bool json_target_writable(const char* name, std::string* reason)
{
    if (std::strcmp(name, "-") == 0) return true;
    struct stat st;
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    std::string dir = name;
    std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}
}  // namespace

void print_usage() { std::fputs(USAGE, stdout); }

int take_long_options(int* argc, char** argv)
{
    if (*argc > 1 && std::strcmp(argv[1], "--compare") == 0) return compare_main(*argc - 2, argv + 2);
    start_run_report(*argc, argv);
    Batch_Mode = 0;
    Latency_Section = 0;
    Json_Report_Name[0] = '\0';
    const char* unknown = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            print_usage();
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("Quorvane %s\n", QUORVANE_VERSION);
            return 0;
        }
        if (std::strcmp(a, "--batch") == 0) {
            Batch_Mode = 1;
        } else if (std::strcmp(a, "--latency") == 0) {
            Latency_Section = 1;
        } else if (starts_with(a, "--json=") && a[7] != '\0') {
            // A relative name means the start directory, wherever the run
            // goes meanwhile; a cut name would name another file.
            char start[HOST_PATH_CHARS] = "";
            if (a[7] != '/' && std::strcmp(a + 7, "-") != 0 && !getcwd(start, sizeof start)) {
                std::fprintf(stderr, "quorvane: the start directory cannot be named: %s\n", std::strerror(errno));
                return USAGE_STATUS;
            }
            int n = std::snprintf(Json_Report_Name, sizeof Json_Report_Name, "%s%s%s", start, start[0] ? "/" : "", a + 7);
            if (n < 0 || static_cast<std::size_t>(n) >= sizeof Json_Report_Name) {
                std::fprintf(stderr, "quorvane: the name of the JSON report is too long\n");
                return USAGE_STATUS;
            }
        } else {
            if (starts_with(a, "--") && !unknown) unknown = a;
            argv[kept++] = argv[i];
            continue;
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    if (Batch_Mode && unknown) {
        std::fprintf(stderr, "quorvane: unknown option %s (see quorvane --help)\n", visible_text(unknown).c_str());
        return USAGE_STATUS;
    }
    const char* drive = drive_value(*argc, argv);
    if (Batch_Mode && !drive) {
        std::fprintf(stderr, "quorvane: --batch needs the drive to test: -D<letter or directory>\n");
        return USAGE_STATUS;
    }
    // A terminal run says when it falls back to the current drive; a batch
    // run would fill another drive than asked without anybody seeing it. (A
    // value too long for the parse is refused there.)
    struct stat st;
    if (Batch_Mode && !names_drive_letter(drive) && std::strlen(drive) < TEXT_BUFFER_CHARS &&
        (stat(drive, &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::fprintf(stderr, "quorvane: -D%s is not a directory\n", visible_text(drive).c_str());
        return USAGE_STATUS;
    }
    std::string reason;
    if (Json_Report_Name[0] != '\0' && !json_target_writable(Json_Report_Name, &reason)) {
        std::fprintf(stderr, "quorvane: cannot write the JSON report to %s: %s\n", visible_text(Json_Report_Name).c_str(),
                     reason.c_str());
        return USAGE_STATUS;
    }
    return -1;
}
