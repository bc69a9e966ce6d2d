/*
 * Reads a text of named printer commands into a list of names, bytes and line numbers, and looks a
 * command up in such a list. ParseNamedCommands cuts the text into lines and passes those with
 * content to parseLine, together with the commands accepted so far, so that a repeated name is
 * noticed. A faulty line is noted and reading goes on, but a single fault makes the result an
 * error with all the notes and no commands.
 */
#include "protocol/named_commands.h"

#include <algorithm>

#include "base/text.h"
#include "protocol/hex_command.h"

namespace lomvara {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF. A name typed in another code page (a cp1251 editor) fails here instead of showing
// garbled in every list.
bool isUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. The bytes D0
        // 9E give 0x10, then 0x10 * 64 + 0x1E = 0x41E.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which would otherwise read past the end of a sequence cut
        // short.
        if (at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if (!IsUtf8Continuation(text[at + i])) return false;
            code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        // Catches overlong forms the lead byte can't reveal: E0 80 80 decodes to 0, below the
        // 0x800 where three bytes begin.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

Message lineFault(int line, Message reason) {
    return {MessageId::CommandsFileLineFault, {{"line", static_cast<long long>(line)}, {"reason", std::move(reason)}}};
}

// The command on one line that is neither blank nor a comment, or why there is none.
Result<NamedCommand> parseLine(std::string_view text, int line, const std::vector<NamedCommand>& before) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return Error{ErrorKind::InvalidInput, {MessageId::CommandsFileNoEquals}};
    const std::string_view name = trimmed(text.substr(0, equals));
    if (name.empty()) return Error{ErrorKind::InvalidInput, {MessageId::CommandsFileNoName}};
    // Tested before the name goes into any message: the later faults quote it, this one doesn't.
    if (!isUtf8(name)) return Error{ErrorKind::InvalidInput, {MessageId::CommandsFileNameNotUtf8}};
    const Argument named{"name", name};
    // Only accepted lines are searched, so a name whose earlier line was faulty isn't reported as
    // taken.
    if (const auto earlier = FindNamedCommand(before, name))
        return Error{ErrorKind::InvalidInput,
                     {MessageId::CommandsFileNameTaken, {named, {"line", static_cast<long long>(earlier->line)}}}};
    std::string_view hex = text.substr(equals + 1);
    // Without a '#', find gives npos and the whole rest is kept. Positions in a hex fault count
    // from the start of this trimmed part, not of the line.
    hex = trimmed(hex.substr(0, hex.find('#')));
    auto bytes = ParseHexCommand(hex);
    if (!bytes.ok())
        return Error{ErrorKind::InvalidInput, {MessageId::CommandsFileBadBytes, {named, {"reason", bytes.error().message}}}};
    // "Init = # later" parses without error into zero bytes, so it needs its own refusal.
    if (bytes->empty()) return Error{ErrorKind::InvalidInput, {MessageId::CommandsFileNoBytes, {named}}};
    return NamedCommand{std::string(name), std::move(*bytes), line};
}

}  // namespace

Result<std::vector<NamedCommand>> ParseNamedCommands(std::string_view text) {
    // The mark would otherwise stick to the first name, or hide a '#' that opens the first line.
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<NamedCommand> commands;
    std::vector<Message> faults;
    int line = 0;
    while (!text.empty()) {
        // Counted before blank lines and comments are skipped, so the number matches what an
        // editor shows.
        ++line;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view content = trimmed(text.substr(0, end));
        // The last line may lack a newline; then end + 1 lies past the text, and remove_prefix
        // must not go that far.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (content.empty() || content.front() == '#') continue;
        auto command = parseLine(content, line, commands);
        if (command.ok())
            commands.push_back(std::move(*command));
        else
            faults.push_back(lineFault(line, command.error().message));
    }
    if (!faults.empty()) return Error{ErrorKind::InvalidInput, Lines(std::move(faults))};
    return commands;
}

// Gives back a copy, which stays valid when the list changes.
std::optional<NamedCommand> FindNamedCommand(const std::vector<NamedCommand>& commands, std::string_view name) {
    const auto found = std::ranges::find(commands, name, &NamedCommand::name);
    if (found == commands.end()) return std::nullopt;
    return *found;
}

}  // namespace lomvara
