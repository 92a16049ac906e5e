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
