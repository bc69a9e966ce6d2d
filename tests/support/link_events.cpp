/*
 * Turns recorded link events into text for comparison: one helper words the call with the details
 * its kind carries, the time is appended, and a whole record becomes one line per event in the
 * order recorded.
 */
#include "support/link_events.h"

#include "protocol/hex_command.h"
#include "session/connection.h"

namespace lomvara::test {

namespace {

std::string what(const LinkEvent& event) {
    switch (event.kind) {
        case LinkEvent::Kind::Apply:
            return "apply " + std::to_string(event.settings.baudRate) + " " +
                   std::to_string(event.settings.dataBits) + " " +
                   std::string(ParityText(event.settings.parity));
        case LinkEvent::Kind::Write:
            return "write " + FormatHex(event.bytes);
        case LinkEvent::Kind::Read:
            return "read";
        case LinkEvent::Kind::Discard:
            return "discard";
        case LinkEvent::Kind::Drain:
            return "drain";
        case LinkEvent::Kind::Close:
            return "close";
    }
    // Reached only by a value outside the named kinds, as each of those returns above.
    return "?";
}

}  // namespace

std::string DescribeLinkEvent(const LinkEvent& event) {
    // Fractions of a millisecond are cut off. An event recorded without a clock keeps its default
    // time and ends in "@0".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(event.at.time_since_epoch());
    return what(event) + " @" + std::to_string(ms.count());
}

std::vector<std::string> DescribeLinkEvents(const FakeLinkState& state) {
    std::vector<std::string> lines;
    for (const LinkEvent& event : state.events) lines.push_back(DescribeLinkEvent(event));
    return lines;
}

}  // namespace lomvara::test
