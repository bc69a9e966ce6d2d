#pragma once
// Connect and disconnect at the line settings the user chose.

#include <string>

#include "window/window_context.h"

namespace lomvara {

void ConnectPrinter(WindowContext& context);
void DisconnectPrinter(WindowContext& context);
// Fills the four connection fields with the port and settings, then connects as the connect
// button does.
void ConnectAt(WindowContext& context, const ConnectOffer& offer);
// Keeps where the printer can be reached and offers to connect there.
void OfferConnect(WindowContext& context, ConnectOffer offer);
// Closes the port and enters the disconnected state, every text kept, without a result of its
// own: for handlers that have just shown why.
void ClosePort(WindowContext& context);

// "Не подключено", or the open port with the settings it reports now, not those of the fields.
Message ConnectionStatus(WindowContext& context);

}  // namespace lomvara
