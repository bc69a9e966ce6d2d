#include "serial/link.h"

namespace lomvara {

std::chrono::milliseconds WriteTimeout(std::size_t byteCount) {
    return std::chrono::milliseconds(2000 * static_cast<long long>(byteCount) + 2000);
}

std::string_view ParityText(Parity parity) {
    switch (parity) {
    case Parity::Odd: return "Odd";
    case Parity::Even: return "Even";
    case Parity::None: break;
    }
    return "No";
}

}  // namespace lomvara
