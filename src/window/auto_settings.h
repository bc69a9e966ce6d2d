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

// Searches the system's ports and the one typed in the port field, when the system does not
// list it (a pseudo-terminal, a link of the user's own). Found: the four connection fields take
// the settings found, the port is opened again at those texts and the window is connected.
// Nothing found: one message, which also lists the ports that could not be tried and why.
// Cancelled: no field changes, and the status bar says so.
void DetectAndConnect(WindowContext& context, SearchRunner& runner);

// The typed port after the listed ones, unless it is one of them by name or by device: a
// printer on a listed port wins as a search of the list alone would give it.
void AddTypedPort(std::vector<std::string>& listed, const std::string& typed);

}  // namespace lomvara
