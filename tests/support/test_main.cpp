// main() of the test programs without a window: GoogleTest's, with messages checked.

#include <gtest/gtest.h>

#include "support/message_check.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    lomvara::test::FailTestsOnUnfilledPlaceholders();
    return RUN_ALL_TESTS();
}
