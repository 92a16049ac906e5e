// Which figures of a JSON report come from a measurement that other work
// disturbed (its access times say "disturbed"), by the comparison's row keys.
#pragma once
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The keys of the disturbed figures; none for a report without access times
// (schema version 1). A raw access rate or a FAT latency is disturbed when
// one of the measurements it is made from was; a raw measurement's
// percentiles (p50_..., p99_...) when it was.
std::set<std::string> disturbed_figures(const nlohmann::json& report);
