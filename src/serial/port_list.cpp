#include "serial/port_list.h"

#include <algorithm>

#include "base/text.h"

namespace lomvara {
namespace {

std::string_view DigitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && IsAsciiDigit(text[end])) ++end;
    return text.substr(from, end - from);
}

// Digit runs of any length compare by value: leading zeros dropped, then the longer is larger.
int CompareNumbers(std::string_view a, std::string_view b) {
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            const auto runA = DigitRun(a, i);
            const auto runB = DigitRun(b, j);
            if (const int order = CompareNumbers(runA, runB); order != 0) return order < 0;
            i += runA.size();
            j += runB.size();
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    // Equal up to leading zeros ("ttyS01", "ttyS1"): the plain text decides, so the order is strict.
    return a < b;
}

void SortPortsNaturally(std::vector<PortInfo>& ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        return NaturalLess(a.path, b.path);
    });
}

}  // namespace lomvara
