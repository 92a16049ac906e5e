// A small JSON Schema (draft-07) checker for the tests: type, enum,
// properties, required, additionalProperties, items, minItems, maxItems,
// minimum and local $ref, which is what the report's schema uses.
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The problems found, each with its JSON pointer; empty when the document fits.
std::vector<std::string> schema_problems(const nlohmann::json& schema, const nlohmann::json& document);
// The report's schema from the source tree.
nlohmann::json report_schema();
// Where the schema and the report's key list (report/report_keys.h) differ:
// every object of the list must be described with exactly its members, all
// of them required. Empty when they agree.
std::vector<std::string> key_list_problems(const nlohmann::json& schema);
