#pragma once
// The fake link's record as short lines ("write 1B 69 @100", "apply 115200 8 No @100"), so a
// test can state a whole exchange, waits included, as one readable list.

#include <string>
#include <vector>

#include "support/fake_link.h"

namespace lomvara::test {

// The time is in milliseconds on the test's FakeClock, which starts at zero.
std::string DescribeLinkEvent(const LinkEvent& event);
std::vector<std::string> DescribeLinkEvents(const FakeLinkState& state);

}  // namespace lomvara::test
