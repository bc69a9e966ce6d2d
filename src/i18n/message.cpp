/*
 * Renders a message by looking up its catalogue text and replacing each {name} with the argument
 * of that name. Arguments may hold messages themselves, so Render and RenderArgument call each
 * other down the tree, with the same language at each level. Render and Placeholders share one
 * test of what counts as a placeholder, so they agree on which braces are plain text. The only
 * state kept here is the handler told of unfilled placeholders.
 */
#include "message.h"

#include <atomic>
#include <utility>

#include "catalogue.h"

namespace lomvara {

namespace {

// One handler for the whole process, atomic so that it can be exchanged while another thread
// renders; null means nobody is told.
std::atomic<UnfilledPlaceholderHandler> unfilledPlaceholderHandler{nullptr};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The length of the placeholder starting at text[at] (a '{'), or 0 when there is none.
std::size_t PlaceholderLength(std::string_view text, std::size_t at) {
    // A name must follow the brace at once: "{}", "{ port}" and "{1}" all give 0 and stay text.
    std::size_t end = at + 1;
    if (end >= text.size() || !IsNameStart(text[end])) return 0;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // Both braces count: for "{port}" at 0, end stops at 5 and the length is 6.
    return end < text.size() && text[end] == '}' ? end + 1 - at : 0;
}

const Argument* FindArgument(const Message& message, std::string_view name) {
    // If two arguments share a name, the first one is used.
    for (const Argument& argument : message.arguments) {
        if (argument.name == name) return &argument;
    }
    return nullptr;
}

std::string RenderArgument(const Argument& argument, Language language) {
    // The text goes out without another search for placeholders, so braces in a value the user
    // typed stay as they are.
    if (const auto* text = std::get_if<std::string>(&argument.value)) return *text;
    std::string joined;
    const auto& messages = std::get<std::vector<Message>>(argument.value);
    for (std::size_t index = 0; index < messages.size(); ++index) {
        // The separator goes between messages only; an empty list renders as an empty text.
        if (index > 0) joined += argument.separator;
        joined += Render(messages[index], language);
    }
    return joined;
}

void ReportUnfilled(MessageId id, std::string_view placeholder) {
    // Loaded once, so the pointer tested is the pointer called even if the handler is exchanged in
    // between.
    if (const UnfilledPlaceholderHandler handler = unfilledPlaceholderHandler.load()) handler(id, placeholder);
}

}  // namespace

Argument::Argument(std::string name, std::string text) : name(std::move(name)), value(std::move(text)) {}
Argument::Argument(std::string name, std::string_view text) : Argument(std::move(name), std::string(text)) {}
// Without this overload a string literal would fit std::string and std::string_view equally well
// and not compile. The pointer must not be null.
Argument::Argument(std::string name, const char* text) : Argument(std::move(name), std::string(text)) {}
Argument::Argument(std::string name, long long number)
    : Argument(std::move(name), std::to_string(number)) {}
Argument::Argument(std::string name, Message message)
    : name(std::move(name)), value(std::vector<Message>{std::move(message)}) {}
Argument::Argument(std::string name, std::vector<Message> messages, std::string separator)
    : name(std::move(name)), value(std::move(messages)), separator(std::move(separator)) {}

bool Argument::operator==(const Argument& other) const {
    return name == other.name && value == other.value && separator == other.separator;
}

Message::Message(MessageId id, std::vector<Argument> arguments) : id(id), arguments(std::move(arguments)) {}

bool Message::operator==(const Message& other) const { return id == other.id && arguments == other.arguments; }

Message Lines(std::vector<Message> lines) {
    return Message(MessageId::Lines, {Argument("lines", std::move(lines), "\n")});
}

// Borrows the Lines message, so an outside text travels as a Message like any other; both
// functions rely on that catalogue text containing {lines}.
Message Verbatim(std::string text) { return Message(MessageId::Lines, {Argument("lines", std::move(text))}); }

std::string_view CatalogueText(MessageId id, Language language) {
    const auto& texts = kCatalogue[static_cast<std::size_t>(id)].texts;
    const std::string_view translation = texts[static_cast<std::size_t>(language)];
    return translation.empty() ? texts[static_cast<std::size_t>(kSourceLanguage)] : translation;
}

std::string Render(const Message& message, Language language) {
    const std::string_view text = CatalogueText(message.id, language);
    std::string rendered;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t length = PlaceholderLength(text, open);
        // Length minus 2 drops the braces: 6 for "{port}" leaves the 4 characters of the name.
        const std::string_view name = length == 0 ? std::string_view() : text.substr(open + 1, length - 2);
        const Argument* argument = length == 0 ? nullptr : FindArgument(message, name);
        rendered += text.substr(at, open - at);
        if (argument != nullptr) {
            rendered += RenderArgument(*argument, language);
            at = open + length;
        } else {
            if (length != 0) ReportUnfilled(message.id, name);
            rendered += '{';
            // Only the brace is consumed, so the search resumes right behind it: in "{a{port}" the
            // first brace is text and {port} is still filled.
            at = open + 1;
        }
    }
    rendered += text.substr(std::min(at, text.size()));
    return rendered;
}

std::string Render(const Message& message) { return Render(message, CurrentLanguage()); }

UnfilledPlaceholderHandler SetUnfilledPlaceholderHandler(UnfilledPlaceholderHandler handler) {
    // The handler returned lets a caller put the earlier one back.
    return unfilledPlaceholderHandler.exchange(handler);
}

std::vector<std::string_view> Placeholders(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        if (const std::size_t length = PlaceholderLength(text, open); length != 0) {
            names.push_back(text.substr(open + 1, length - 2));
        }
    }
    return names;
}

}  // namespace lomvara
