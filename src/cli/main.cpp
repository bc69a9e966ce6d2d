// lomvara-cli: what the window does, from a terminal, for machines without a desktop and for
// scripts that set up many printers.

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "base/standard_output.h"
#include "base/version.h"
#include "commands.h"
#include "console.h"
#include "exit_status.h"
#include "help.h"
#include "i18n/message.h"
#include "serial/serial_port.h"
#include "terminal_text.h"

namespace {

int Run(int argc, char** argv) {
    using namespace lomvara::cli;
    const Utf8Console console;
    lomvara::SetCurrentLanguage(lomvara::UserLanguage());
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << lomvara::VersionLine("lomvara-cli") << '\n';
        return kExitSuccess;
    }
    try {
        const auto arguments = ParseArguments(CommandLineWords(argc, argv));
        if (!arguments.ok()) {
            std::cerr << ForTerminal(arguments.error().text()) << '\n';
            return kExitBadInput;
        }
        if (arguments->help) {
            std::cout << HelpText(arguments->command);
            return kExitSuccess;
        }
        return RunCommand(*arguments);
    } catch (const std::exception& error) {
        // A fault of the program itself, not of the user or the device: say so, and stop.
        std::cerr << Render(lomvara::Message(lomvara::MessageId::InternalError, {{"what", error.what()}}))
                  << '\n';
        return kExitDeviceFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    lomvara::GuardStandardStreams();
    lomvara::ReleasePortsOnFault();
    lomvara::RaiseOpenFileLimit();
    int status = Run(argc, argv);
    // A result that did not reach its reader is no success, however the command went.
    if (const auto failure = lomvara::StandardOutputFailure()) {
        std::cerr << lomvara::Render(*failure) << '\n';
        if (status == lomvara::cli::kExitSuccess) status = lomvara::cli::kExitDeviceFailure;
    }
    return status;
}
