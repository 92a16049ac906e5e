// libFuzzer target: the JSON report writer with arbitrary bytes in every
// text field (the input split at NUL bytes, one piece per field in turn). The
// writer must not throw, its output must parse, and every field whose bytes
// were valid UTF-8 must come back unchanged.
#include "report/report.h"
#include "common/byte_text.h"
#include "report/json_report.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {
bool is_valid_utf8(const std::string& text) { return valid_utf8(text) == text; }

// Back unchanged when it was valid UTF-8, else as the replacement gives it.
void check(const nlohmann::json& value, const std::string& sent)
{
    const std::string& got = value.get_ref<const std::string&>();
    if (got != valid_utf8(sent)) __builtin_trap();
    if (is_valid_utf8(sent) && got != sent) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') pieces.emplace_back();
        else pieces.back().push_back(static_cast<char>(data[i]));
    }
    std::size_t next = 0;
    auto piece = [&pieces, &next] { return pieces[next++ % pieces.size()]; };

    RunReport r;
    r.started = piece();
    r.options = {piece(), piece()};
    r.drive_letter = piece();
    r.host_directory = piece();
    r.filesystem = piece();
    r.device = piece();
    r.io_mode = piece();
    r.deferred_write_cache = {piece(), 1, 2, piece()};
    r.read_cache = {piece(), {}, {}, piece()};
    r.applications = {{piece(), 1.5, 0.5}};
    r.user_cases = {{piece(), 2.5, true, piece()}};
    r.warnings = {piece()};
    r.raw_suite = piece();
    r.applications_suite = piece();
    r.user_suite = piece();

    std::string text;
    try {
        text = json_report_text(r);
    } catch (...) {
        __builtin_trap();
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) __builtin_trap();
    check(j["started"], r.started);
    check(j["options"][0], r.options[0]);
    check(j["options"][1], r.options[1]);
    const nlohmann::json& drive = j["drive"];
    check(drive["letter"], r.drive_letter);
    check(drive["host_directory"], r.host_directory);
    check(drive["filesystem"], r.filesystem);
    check(drive["device"], r.device);
    check(drive["io_mode"], r.io_mode);
    for (const char* cache : {"deferred_write_cache", "read_cache"}) {
        const CacheVerdict& sent = cache[0] == 'd' ? r.deferred_write_cache : r.read_cache;
        // A cache without a verdict is reported as null.
        if (sent.verdict.empty()) continue;
        check(j[cache]["verdict"], sent.verdict);
        check(j[cache]["text"], sent.text);
    }
    check(j["applications"][0]["name"], r.applications[0].name);
    check(j["user_cases"][0]["name"], r.user_cases[0].name);
    check(j["user_cases"][0]["reason"], r.user_cases[0].reason);
    check(j["warnings"][0], r.warnings[0]);
    check(j["suites"]["raw"], r.raw_suite);
    check(j["suites"]["applications"], r.applications_suite);
    check(j["suites"]["user"], r.user_suite);
    return 0;
}
