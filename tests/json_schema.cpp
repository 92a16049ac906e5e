// A small JSON Schema checker.
#include "tests/json_schema.h"
#include "report/report_keys.h"

#include <fstream>
#include <set>

namespace {
using nlohmann::json;

// A type name not listed here fits no value. A number goes by how it was parsed: 3 fits both
// "integer" and "number", 3.0 only "number".
bool has_type(const json& value, const std::string& type)
{
    if (type == "null") return value.is_null();
    if (type == "boolean") return value.is_boolean();
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    if (type == "string") return value.is_string();
    if (type == "array") return value.is_array();
    if (type == "object") return value.is_object();
    return false;
}

// Walks schema and value together and appends what does not fit to problems. The path so far is in
// at, empty at the top and then such as /drive/letter.
void check(const json& root, const json& schema, const json& value, const std::string& at,
           std::vector<std::string>* problems)
{
    // References resolve from the top of the schema, which is why root is handed down unchanged.
    // Dropping the '#' turns "#/a/b" into the pointer "/a/b"; keywords beside the reference are
    // not looked at.
    if (schema.contains("$ref")) {
        std::string ref = schema["$ref"];
        check(root, root.at(json::json_pointer(ref.substr(1))), value, at, problems);
        return;
    }
    if (schema.contains("type")) {
        bool fits = false;
        if (schema["type"].is_string()) fits = has_type(value, schema["type"]);
        else
            for (const json& t : schema["type"]) fits = fits || has_type(value, t);
        // One mismatch of type ends the checks of this value, so it brings no follow-up problems.
        if (!fits) {
            problems->push_back(at + ": wrong type");
            return;
        }
    }
    if (schema.contains("enum") && std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
        problems->push_back(at + ": not one of the allowed values");
    // Reading a non-number as double would throw, hence the is_number test. A value equal to the
    // minimum fits.
    if (schema.contains("minimum") && value.is_number() && value.get<double>() < schema["minimum"].get<double>())
        problems->push_back(at + ": below the minimum");
    if (value.is_object()) {
        if (schema.contains("required"))
            for (const json& name : schema["required"])
                if (!value.contains(name.get<std::string>())) problems->push_back(at + ": no " + name.get<std::string>());
        // Without "properties" this is an empty object, so each member falls through to the
        // additionalProperties test, which objects only to a literal false.
        const json properties = schema.value("properties", json::object());
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (properties.contains(it.key())) check(root, properties[it.key()], it.value(), at + "/" + it.key(), problems);
            else if (schema.contains("additionalProperties") && schema["additionalProperties"] == false)
                problems->push_back(at + ": unexpected " + it.key());
        }
    }
    if (value.is_array()) {
        if (schema.contains("minItems") && value.size() < schema["minItems"].get<std::size_t>())
            problems->push_back(at + ": too few items");
        if (schema.contains("maxItems") && value.size() > schema["maxItems"].get<std::size_t>())
            problems->push_back(at + ": too many items");
        // One schema serves all the items; the second item of /warnings is reported as
        // /warnings/1.
        if (schema.contains("items"))
            for (std::size_t i = 0; i < value.size(); ++i)
                check(root, schema["items"], value[i], at + "/" + std::to_string(i), problems);
    }
}
}  // namespace

// The schema is passed twice, as the root for references and as the part to check. An empty list
// means the document fits.
std::vector<std::string> schema_problems(const json& schema, const json& document)
{
    std::vector<std::string> problems;
    check(schema, schema, document, "", &problems);
    return problems;
}

// Parsing throws when the schema file cannot be read or is not JSON.
json report_schema()
{
    std::ifstream in(QUORVANE_SOURCE_DIR "/docs/report.schema.json");
    return json::parse(in);
}

// Compares REPORT_OBJECTS with the schema both ways: a listed member must be described and
// required, and a described one must be listed.
std::vector<std::string> key_list_problems(const json& schema)
{
    std::vector<std::string> problems;
    for (const ReportObject& object : REPORT_OBJECTS) {
        const std::string at = object.schema_properties;
        const json::json_pointer properties(at);
        if (!schema.contains(properties) || !schema.at(properties).is_object()) {
            problems.push_back(at + ": not in the schema");
            continue;
        }
        std::set<std::string> listed(object.members, object.members + object.member_count), described, required;
        for (auto it = schema.at(properties).begin(); it != schema.at(properties).end(); ++it) described.insert(it.key());
        // The pointer ends at "properties"; its parent holds "required" and
        // "additionalProperties", so /properties/drive/properties leads to /properties/drive.
        const json& whole = schema.at(properties.parent_pointer());
        for (const json& name : whole.value("required", json::array())) required.insert(name.get<std::string>());
        for (const std::string& name : listed) {
            if (!described.count(name)) problems.push_back(at + ": no " + name);
            if (!required.count(name)) problems.push_back(at + ": " + name + " not required");
        }
        for (const std::string& name : described)
            if (!listed.count(name)) problems.push_back(at + ": " + name + " is in no key list");
        // Absent counts as true, so the schema has to say false outright.
        if (whole.value("additionalProperties", true) != false) problems.push_back(at + ": admits other members");
    }
    return problems;
}
