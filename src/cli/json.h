#pragma once
// The documents of --json, written through nlohmann-json.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace lomvara::cli {

// Members stay in the order they were added, the order the help shows.
using Json = nlohmann::ordered_json;

// The document on one line. Bytes that are no UTF-8 (a file name from another system, say)
// become U+FFFD, so the output is valid JSON whatever the paths and texts hold.
std::string JsonText(const Json& json);

// A word for the failure that stays the same from release to release and in every language,
// for scripts to branch on: "busy", "permission", "no_answer", ...
std::string_view JsonErrorKind(const Error& error);

// {"kind":…,"error":…}: the kind, and the message as the window says it (in Russian, as all
// of the JSON, so that a document reads the same from any locale).
Json ErrorJson(const Error& error);

}  // namespace lomvara::cli
