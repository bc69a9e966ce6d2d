/*
 * Checks the ordering of ports from two sides: the sort that rearranges a whole list in place, and
 * the comparison of two names, asked in both directions where the answer must flip. Both rest on
 * digits counting as numbers, so ttyS2 comes before ttyS10.
 */
#include <gtest/gtest.h>

#include "serial/port_list.h"

namespace lomvara {
namespace {

TEST(SortPortsNaturally, OrdersNumbersByValueAndNamesByText) {
    std::vector<PortInfo> ports = {
        {"/dev/ttyUSB0", ""}, {"/dev/ttyS10", ""}, {"/dev/ttyS2", ""},  {"/dev/ttyACM0", ""},
        {"/dev/ttyS0", ""},   {"/dev/ttyS1", ""},  {"/dev/ttyUSB10", ""}, {"/dev/ttyUSB9", ""},
    };
    SortPortsNaturally(ports);
    std::vector<std::string> paths;
    for (const auto& port : ports) paths.push_back(port.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1",
                                               "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0",
                                               "/dev/ttyUSB9", "/dev/ttyUSB10"}));
}

TEST(NaturalLess, IsAStrictOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Equal names give false, as std::sort requires of a comparator. ttyS01 and ttyS1 have the
    // same value, so the leading zero breaks the tie and one order holds. The two long numbers do
    // not fit in 64 bits, so converting them to an integer would lose their order.
    const Case cases[] = {
        {"ttyS2", "ttyS10", true},         {"ttyS10", "ttyS2", false},
        {"ttyS2", "ttyS2", false},         {"ttyS", "ttyS0", true},
        {"ttyS01", "ttyS1", true},         {"ttyS1", "ttyS01", false},
        {"ttyS99999999999999999999", "ttyS100000000000000000000", true},
        {"rfcomm0", "ttyACM0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(NaturalLess(c.a, c.b), c.less);
    }
}

}  // namespace
}  // namespace lomvara
