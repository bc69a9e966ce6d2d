#pragma once
// The documents of --json, written through nlohmann-json.

#include <string>

#include <nlohmann/json.hpp>

namespace lomvara::cli {

// Members stay in the order they were added, the order the help shows.
using Json = nlohmann::ordered_json;

// The document on one line. Bytes that are no UTF-8 (a file name from another system, say)
// become U+FFFD, so the output is valid JSON whatever the paths and texts hold.
std::string JsonText(const Json& json);

}  // namespace lomvara::cli
