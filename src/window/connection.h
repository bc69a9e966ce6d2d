#pragma once
// Connect and disconnect at the line settings the user chose, and what the status bar offers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "window/window_context.h"

namespace lomvara {

void ConnectPrinter(WindowContext& context);
// Enters the connected state on a port at which the printer answered at the fields' settings,
// and remembers it as the printer last seen. The status bar tells the byte that answered.
void TakeConnection(WindowContext& context, std::unique_ptr<Link> port, std::string portName,
                    std::optional<std::uint8_t> answer);
void DisconnectPrinter(WindowContext& context);
// Fills the four connection fields with the port and settings, then connects as the connect
// button does.
void ConnectAt(WindowContext& context, const PrinterAddress& address);
// The same without the user at hand: a failure is said in the status bar only, every field kept.
void ReconnectAt(WindowContext& context, const PrinterAddress& address);
// Keeps where the printer can be reached and offers to connect there.
void OfferConnect(WindowContext& context, PrinterAddress address);
// Closes the port and enters the disconnected state, every text kept, without a result of its
// own: for handlers that have just shown why.
void ClosePort(WindowContext& context);
// A port that failed cannot be trusted with what follows: the box says why and that the port
// was closed, and the window disconnects with every text kept, so the user can reconnect and
// try again.
void DisconnectAfter(WindowContext& context, const Message& failure);

// Around every handler: the last result's offer ends with the next action that has a result
// of its own (PrinterSession::endAction). The status bar is told at the end.
void BeginAction(WindowContext& context);
void EndAction(WindowContext& context, bool resultShown);
// What the status bar offers now, the printer last seen by today's device of its port.
StatusOffers CurrentOffers(const WindowContext& context);
void ShowOffers(WindowContext& context);
// "Подключиться на 19200 8-E-1"
Message ConnectAtCaption(const PrinterAddress& address);
// "Последний принтер: /dev/ttyUSB0 · 9600 8-N-1 — Подключить"
Message LastPrinterCaption(const PrinterAddress& address);

// "Не подключено", or the open port with the settings it reports now, not those of the fields.
Message ConnectionStatus(WindowContext& context);

}  // namespace lomvara
