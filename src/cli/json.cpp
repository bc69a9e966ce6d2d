#include "json.h"

namespace lomvara::cli {

std::string JsonText(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lomvara::cli
