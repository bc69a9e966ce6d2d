// A search over real pseudo-terminals among which another live process holds one: the port is
// claimed on its own worker, and the one held is a failed port of the search, never probed.

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "serial/serial_port.h"
#include "session/search.h"
#include "sim/pty_printer.h"
#include "support/exclusive_flag.h"
#include "support/holding_process.h"

namespace lomvara {
namespace {

bool AnythingArrived(int master) {
    pollfd watch{master, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

// Root opens a port past another's exclusive flag, so it shows the flag is left alone too.
TEST(SearchAmongHeldPorts, APortALiveProgramHoldsIsBusyNamedAndNeverProbed) {
    test::Pty silent;
    test::Pty held;
    for (test::Pty* pty : {&silent, &held}) {
        ASSERT_GE(pty->master, 0);
        ::close(pty->slave);
        pty->slave = -1;
    }
    const test::Claim claim = ::geteuid() == 0 ? test::Claim::ExclusiveFlag : test::Claim::None;
    const test::HoldingProcess cashdesk("cashdesk", held.name, claim);
    ASSERT_EQ(cashdesk.said(), "held");
    auto printer = sim::PtyPrinter::create();
    ASSERT_TRUE(printer.ok()) << printer.error().text();
    (*printer)->answerAtSpeeds({115200});
    const std::vector<std::string> ports{held.name, silent.name};
    std::vector<std::string> withPrinter = ports;
    withPrinter.push_back((*printer)->path());
    SerialPortOpener opener;

    const SearchResult withIt = SearchPrinter(withPrinter, opener, {}, {}, {});
    const auto* found = std::get_if<SearchFound>(&withIt);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->address.port, (*printer)->path());

    const SearchResult without = SearchPrinter(ports, opener, {}, {}, {});
    const auto* notFound = std::get_if<SearchNotFound>(&without);
    ASSERT_NE(notFound, nullptr);
    ASSERT_EQ(notFound->failedPorts.size(), 1u);
    EXPECT_EQ(notFound->failedPorts[0].port, held.name);
    EXPECT_EQ(notFound->failedPorts[0].error.kind, ErrorKind::Busy);
    EXPECT_EQ(notFound->failedPorts[0].error.text(), test::HeldBy(held.name, cashdesk));

    EXPECT_FALSE(AnythingArrived(held.master)) << "a probe went out on the held port";
    EXPECT_TRUE(AnythingArrived(silent.master)) << "the silent port was not probed";
    if (claim == test::Claim::ExclusiveFlag) {
        EXPECT_TRUE(test::ExclusiveFlagSet(held.name)) << "the holder's flag was cleared";
    }
}

}  // namespace
}  // namespace lomvara
