#pragma once
// The search for the printer's port settings, as the window runs it.

#include <string>
#include <vector>

#include "base/result.h"
#include "session/search.h"
#include "window/window_context.h"

namespace lomvara {

// How the window runs a search: the Qt window in a worker thread behind a modal progress
// dialog with a Cancel button, tests synchronously.
class SearchRunner {
public:
    virtual ~SearchRunner() = default;
    // The system's serial ports at this moment, in the port list's order.
    virtual Result<std::vector<std::string>> listPorts() = 0;
    // Returns once the search has ended, found nothing, or was cancelled.
    virtual SearchResult search(std::vector<std::string> ports, PortOpener& opener) = 0;
};

// Found: the four connection fields take the settings found, the port is opened again at
// those texts and the window is connected. Nothing found: one message, which also lists the
// ports that could not be tried and why. Cancelled: nothing changes.
void DetectAndConnect(WindowContext& context, SearchRunner& runner);

}  // namespace lomvara
