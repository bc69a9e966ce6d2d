/*
 * Builds the --help text by choosing messages for a command and rendering them in the language
 * current at the time of the call, so the language has to be set first.
 */
#include "help.h"

#include <string>

#include "i18n/message.h"

namespace lomvara::cli {

namespace {

// The commands that connect share the paragraphs on the connection, the trace and the exit
// statuses.
std::string WithConnection(MessageId command) {
    return Render(command) + "\n" + Render(MessageId::HelpConnection) + "\n" + Render(MessageId::HelpTrace) +
           "\n" + Render(MessageId::HelpExitStatuses);
}

}  // namespace

std::string HelpText(Command command) {
    switch (command) {
    case Command::None: return Render(MessageId::HelpProgram);
    case Command::Ports: return Render(MessageId::HelpPorts);
    // Detect and provision work out the line settings by searching, so they go without the
    // connection paragraph.
    case Command::Detect: return Render(MessageId::HelpDetect) + "\n" + Render(MessageId::HelpTrace);
    case Command::Probe: return WithConnection(MessageId::HelpProbe);
    case Command::Write: return WithConnection(MessageId::HelpWrite);
    case Command::Cut: return WithConnection(MessageId::HelpCut);
    case Command::Send: return WithConnection(MessageId::HelpSend);
    case Command::Provision: return Render(MessageId::HelpProvision) + "\n" + Render(MessageId::HelpTrace);
    case Command::IniShow: return Render(MessageId::HelpIniShow);
    case Command::IniSave: return Render(MessageId::HelpIniSave);
    case Command::Ini: return Render(MessageId::HelpIni);
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new Command is not handled.
    return Render(MessageId::HelpProgram);
}

}  // namespace lomvara::cli
