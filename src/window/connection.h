#pragma once
// Connect and disconnect at the line settings the user chose.

#include <memory>
#include <string>

#include "window/window_context.h"

namespace lomvara {

void ConnectPrinter(WindowContext& context);
// Enters the connected state on a port at which the printer answered at the fields' settings,
// and remembers it as the printer last seen.
void TakeConnection(WindowContext& context, std::unique_ptr<Link> port, std::string portName);
void DisconnectPrinter(WindowContext& context);
// Fills the four connection fields with the port and settings, then connects as the connect
// button does.
void ConnectAt(WindowContext& context, const ConnectOffer& offer);
// The same without the user at hand: a failure is said in the status bar only, every field kept.
void ReconnectAt(WindowContext& context, const ConnectOffer& offer);
// Keeps where the printer can be reached and offers to connect there.
void OfferConnect(WindowContext& context, ConnectOffer offer);
// Closes the port and enters the disconnected state, every text kept, without a result of its
// own: for handlers that have just shown why. A port whose device is gone is kept in mind, so
// that its adapter is offered again once it is back.
void ClosePort(WindowContext& context);

// "Не подключено", or the open port with the settings it reports now, not those of the fields.
Message ConnectionStatus(WindowContext& context);

}  // namespace lomvara
