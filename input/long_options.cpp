// Long options.
#include "input/long_options.h"
#include "common/byte_text.h"
#include "common/files.h"
#include "input/option_table.h"
#include "input/options.h"
#include "platform/drives.h"
#include "platform/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int USAGE_STATUS = 2;
constexpr int OUTPUT_FAILED_STATUS = 1;
// The short form of --quiet, in exactly this spelling: the letters are the
// benchmark's, and -Q and /q stay the unknown option they always were.
constexpr const char* QUIET_SHORT = "-q";

// The value of the last -D, or null.
const char* drive_value(int argc, char** argv)
{
    const char* value = nullptr;
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '-' || argv[i][0] == '/') && (argv[i][1] == 'D' || argv[i][1] == 'd') && argv[i][2] != '\0')
            value = argv[i] + 2;
    return value;
}

// A JSON target is written whole at the end (beside it, then renamed): a
// new file must be possible beside it now, and an old one must be a regular
// file.
const char* json_target_refusal(const char* name)
{
    return std::strcmp(name, "-") == 0 ? nullptr : whole_file_refusal(name);
}
}  // namespace

int take_long_options(int* argc, char** argv)
{
    Batch_Mode = 0;
    Latency_Section = 0;
    Quiet_Mode = 0;
    Json_Report_Name[0] = '\0';
    const char* unknown = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* a = argv[i];
        int first = i;
        TakenOption taken = take_long_option(*argc, argv, &i);
        LongOption id = taken.option ? taken.option->long_id : LongOption::NONE;
        if (id == LongOption::HELP) {
            print_usage(stdout);
            return finish_standard_output() ? 0 : OUTPUT_FAILED_STATUS;
        }
        if (id == LongOption::VERSION) {
            std::printf("Quorvane %s\n", QUORVANE_VERSION);
            return finish_standard_output() ? 0 : OUTPUT_FAILED_STATUS;
        }
        if (id == LongOption::DRIVES) return DRIVES_ASKED;
        if (id == LongOption::BATCH) {
            Batch_Mode = 1;
        } else if (id == LongOption::QUIET || std::strcmp(a, QUIET_SHORT) == 0) {
            Quiet_Mode = 1;
        } else if (id == LongOption::LATENCY) {
            Latency_Section = 1;
        } else if (id == LongOption::JSON && taken.value_missing) {
            std::fprintf(stderr, "quorvane: --json needs the name of the report: --json=FILE or --json FILE\n");
            return USAGE_STATUS;
        } else if (id == LongOption::JSON) {
            // A relative name means the start directory, wherever the run
            // goes meanwhile; a cut name would name another file.
            const char* value = taken.value;
            char start[HOST_PATH_CHARS] = "";
            if (value[0] != '/' && std::strcmp(value, "-") != 0 && !getcwd(start, sizeof start)) {
                std::fprintf(stderr, "quorvane: the start directory cannot be named: %s\n", std::strerror(errno));
                return USAGE_STATUS;
            }
            int n = std::snprintf(Json_Report_Name, sizeof Json_Report_Name, "%s%s%s", start, start[0] ? "/" : "", value);
            if (n < 0 || static_cast<std::size_t>(n) >= sizeof Json_Report_Name) {
                std::fprintf(stderr, "quorvane: the name of the JSON report is too long\n");
                return USAGE_STATUS;
            }
        } else {
            // --compare and its options come first or not at all; like every
            // other long option they are unknown anywhere else. A value taken
            // with one stays with it.
            if (std::strncmp(a, "--", 2) == 0 && !unknown) unknown = a;
            for (int k = first; k <= i; ++k) argv[kept++] = argv[k];
            continue;
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    // -? asks for the help and nothing else: no refusal comes before it.
    if (help_parameter_exist(*argc, argv)) return -1;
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
    const char* refusal = Json_Report_Name[0] != '\0' ? json_target_refusal(Json_Report_Name) : nullptr;
    if (refusal) {
        std::fprintf(stderr, "quorvane: cannot write the JSON report to %s: %s\n", visible_text(Json_Report_Name).c_str(),
                     refusal);
        return USAGE_STATUS;
    }
    return -1;
}
