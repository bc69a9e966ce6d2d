#pragma once
// Loading and saving the twelve printer settings fields through a settings file.
// Neither touches the port or the window's state.

#include "window/window_context.h"

namespace lomvara {

// Open settings file (Ctrl+O): a cancelled dialog or an unreadable file changes no field.
void N5Click(WindowContext& context);

// Save settings to file (Ctrl+S): a failure leaves any existing file as it was.
void N6Click(WindowContext& context);

}  // namespace lomvara
