/*
 * Allows two seconds per byte plus two more: 3 bytes give 8000 ms.
 */
#include "link/link.h"

namespace lomvara {

std::chrono::milliseconds WriteTimeout(std::size_t byteCount) {
    return std::chrono::milliseconds(2000 * static_cast<long long>(byteCount) + 2000);
}

}  // namespace lomvara
