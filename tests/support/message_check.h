#pragma once
// A placeholder left unfilled is a fault of the code that built the message (an argument
// forgotten, or its name misspelt): the user would read "{port}". Every test program that
// renders messages fails the running test on it.

#include "i18n/message.h"

namespace lomvara::test {

// Installs the failing handler; each test program's main() calls it once.
void FailTestsOnUnfilledPlaceholders();

// Another handler while it lives: for the tests of the handler itself.
class ScopedUnfilledPlaceholderHandler {
public:
    explicit ScopedUnfilledPlaceholderHandler(UnfilledPlaceholderHandler handler)
        : replaced_(SetUnfilledPlaceholderHandler(handler)) {}
    ~ScopedUnfilledPlaceholderHandler() { SetUnfilledPlaceholderHandler(replaced_); }
    ScopedUnfilledPlaceholderHandler(const ScopedUnfilledPlaceholderHandler&) = delete;
    ScopedUnfilledPlaceholderHandler& operator=(const ScopedUnfilledPlaceholderHandler&) = delete;

private:
    UnfilledPlaceholderHandler replaced_;
};

}  // namespace lomvara::test
