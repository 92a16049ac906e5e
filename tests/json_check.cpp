// Checks JSON reports against the report's schema, for the end-to-end tests:
//   json_check FILE...   (status 0 when every file fits)
#include "tests/json_schema.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    nlohmann::json schema = report_schema();
    int status = argc > 1 ? 0 : 2;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
        if (report.is_discarded()) {
            std::printf("%s: not JSON\n", argv[i]);
            status = 1;
            continue;
        }
        for (const std::string& problem : schema_problems(schema, report)) {
            std::printf("%s: %s\n", argv[i], problem.c_str());
            status = 1;
        }
    }
    return status;
}
