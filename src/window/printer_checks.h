#pragma once
// The proofs the printer gives on request, from the Printer menu: a test receipt on paper and
// its real-time status. Both go out only on a connection whose probe was answered, and both
// wait for the printer off the window's thread.

#include <cstdint>

#include "i18n/language.h"
#include "protocol/test_receipt.h"
#include "window/window_context.h"

namespace lomvara {

// What the receipt says of this connection: the port and its settings, what was written to
// the printer since it connected, the paper's columns as the width field gives them.
TestReceiptInput TestReceiptInputFor(const WindowContext& context, std::uint8_t codePage,
                                     Language language);

// Sends the receipt built at that code page, the status bar saying so meanwhile, and waits
// until its last byte has left: a port closed before that would lose the cut. A port that
// fails is closed.
void PrintTestReceipt(WindowContext& context, const TestReceipt& receipt, std::uint8_t codePage);

// Asks the printer for its real-time status and shows the answer in a box, its first line
// also in the status bar.
void ShowPrinterStatus(WindowContext& context);

}  // namespace lomvara
