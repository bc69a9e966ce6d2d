#include "json.h"

#include <cstdio>

#include "terminal_text.h"

namespace lomvara::cli {

namespace {

std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += ',';
        joined += item;
    }
    return joined;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    while (!text.empty()) {
        const char c = text[0];
        const ControlCharacter control = ControlCharacterAt(text);
        text.remove_prefix(control.length == 0 ? 1 : control.length);
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\b': json += "\\b"; break;
        case '\f': json += "\\f"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (control.length == 0) {
                json += c;
            } else {
                // DEL and C1 need no escape in JSON, but JSON is read on terminals too.
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", control.code);
                json += escaped;
            }
        }
    }
    return json + '"';
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) {
    return raw(key, JsonString(value));
}

JsonObject& JsonObject::number(std::string_view key, long long value) {
    return raw(key, std::to_string(value));
}

JsonObject& JsonObject::flag(std::string_view key, bool value) {
    return raw(key, value ? "true" : "false");
}

JsonObject& JsonObject::raw(std::string_view key, std::string_view json) {
    members_.push_back(JsonString(key) + ':' + std::string(json));
    return *this;
}

std::string JsonObject::str() const { return '{' + Join(members_) + '}'; }

std::string JsonArray(const std::vector<std::string>& jsonItems) { return '[' + Join(jsonItems) + ']'; }

}  // namespace lomvara::cli
