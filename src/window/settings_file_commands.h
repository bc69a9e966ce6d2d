#pragma once
// Loading and saving the twelve printer settings fields through a settings file.
// Neither touches the port or the window's state.

#include <string>

#include "window/window_context.h"

namespace lomvara {

// Loads the printer settings fields from a file the user picks: a cancelled dialog or an
// unreadable file changes no field. The status bar says what the file held.
void OpenSettingsFile(WindowContext& context);
// The same for a file already chosen (one of the recent files).
void LoadSettingsFile(WindowContext& context, const std::string& path);

// Saves the printer settings fields to a file the user picks: a failure leaves any existing
// file as it was.
void SaveSettingsFile(WindowContext& context);

}  // namespace lomvara
