// The check both comparison fuzz targets make: whatever the bytes, reading
// them never throws, and every output of a comparison of the run (twice, as
// repeated runs) is valid UTF-8 without control characters, its JSON parses,
// and the table's lines are at most TEXT_WIDTH characters.
#pragma once
#include "common/byte_text.h"
#include "compare/compare.h"
#include "compare/compare_svg.h"
#include "data/reference_figures.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

inline void check_compare_output(const std::string& text, bool json)
{
    if (valid_utf8(text) != text) __builtin_trap();
    for (char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') __builtin_trap();
    if (json && nlohmann::json::parse(text, nullptr, false).is_discarded()) __builtin_trap();
}

inline void fuzz_compare_input(const std::string& bytes)
{
    static bool loaded = false;
    if (!loaded) load_reference_figures();
    loaded = true;
    CompareInput run;
    run.path = run.name = "fuzz";
    std::string reason;
    bool read = read_compare_bytes(bytes, &run, &reason);
    if (!read && reason.empty()) __builtin_trap();  // a file left out is always said why
    if (!read) return;
    std::vector<CompareInput> runs = {run, run};
    runs[1].path = "fuzz2";
    Comparison c = build_comparison(runs, {});
    const std::string text = comparison_text(c);
    check_compare_output(text, false);
    // Every line of the table keeps to its width, whatever the files' texts.
    std::size_t line_chars = 0;
    for (char ch : text) {
        if (ch == '\n') line_chars = 0;
        else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80 && ++line_chars > TEXT_WIDTH) __builtin_trap();
    }
    check_compare_output(comparison_csv(c), false);
    check_compare_output(comparison_json(c), true);
    if (!c.columns.empty()) check_compare_output(comparison_svg(c, 0, 1, 1), false);
}
