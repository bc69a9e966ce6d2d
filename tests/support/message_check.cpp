/*
 * Turns a placeholder rendered without its argument into a non-fatal failure of the running test,
 * naming the message by its catalogue identity.
 */
#include "support/message_check.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "i18n/catalogue.h"

namespace lomvara::test {

namespace {

void FailTheTest(MessageId message, std::string_view placeholder) {
    ADD_FAILURE() << "message " << kCatalogue[static_cast<std::size_t>(message)].identity
                  << " rendered without an argument for {" << placeholder << "}";
}

}  // namespace

void FailTestsOnUnfilledPlaceholders() { SetUnfilledPlaceholderHandler(FailTheTest); }

}  // namespace lomvara::test
