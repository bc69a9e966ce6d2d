#pragma once
// Just enough JSON for --json: strings, numbers, flags, objects and arrays, written by hand.

#include <string>
#include <string_view>
#include <vector>

namespace lomvara::cli {

// A JSON string literal: quotes, backslashes and control characters (DEL and C1 too)
// escaped; other bytes, UTF-8 included, pass through unchanged.
std::string JsonString(std::string_view text);

class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, long long value);
    JsonObject& flag(std::string_view key, bool value);
    JsonObject& raw(std::string_view key, std::string_view json);  // a value already in JSON

    std::string str() const;

private:
    std::vector<std::string> members_;
};

std::string JsonArray(const std::vector<std::string>& jsonItems);

}  // namespace lomvara::cli
