/*
 * Loads a file's text, parses it as named commands, and turns a failure of either step into one
 * error for the caller.
 */
#include "settings_file/commands_file.h"

#include <utility>

#include "settings_file/file_io.h"

namespace lomvara {

Result<std::vector<NamedCommand>> ReadCommandsFile(const std::string& path) {
    auto content = ReadSettingsFileContent(path);
    if (!content.ok()) {
        // The read's reason stands; the file is named for what it is.
        Error error = content.error();
        // Only the id changes, so the error's kind stays; any other read error passes through
        // untouched.
        if (error.message.id == MessageId::SettingsFileNotOpened) error.message.id = MessageId::CommandsFileNotOpened;
        return error;
    }
    auto commands = ParseNamedCommands(*content);
    // The parser gets only the text, so the path is added here, ahead of its message.
    if (!commands.ok())
        return Error{ErrorKind::InvalidInput,
                     Lines({{MessageId::CommandsFileFaults, {{"path", path}}}, commands.error().message})};
    return commands;
}

}  // namespace lomvara
