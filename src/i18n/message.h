#pragma once
// A text for the user as the lower layers hand it up: which message, and its arguments by
// name. The front end renders it in the user's language; no layer builds a sentence by
// joining pieces, so a translation can put the arguments wherever its grammar wants them.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "language.h"
#include "message_id.h"

namespace lomvara {

struct Message;

// One named argument: a text shown as it is (a port, a value the user typed, a number), or
// messages rendered in the same language and joined by the separator.
struct Argument {
    Argument(std::string name, std::string text);
    Argument(std::string name, std::string_view text);
    Argument(std::string name, const char* text);
    Argument(std::string name, long long number);
    Argument(std::string name, Message message);
    Argument(std::string name, std::vector<Message> messages, std::string separator = ", ");

    std::string name;
    std::variant<std::string, std::vector<Message>> value;
    std::string separator;

    bool operator==(const Argument&) const;
};

struct Message {
    Message(MessageId id, std::vector<Argument> arguments = {});

    MessageId id;
    std::vector<Argument> arguments;

    // Written out, not defaulted: the two types contain each other, and Clang 14 recurses
    // without end deducing whether defaulted comparisons of such types can be constexpr.
    bool operator==(const Message&) const;
};

// Messages one per line, as a single message.
Message Lines(std::vector<Message> lines);

// A text from outside the catalogue (the system's own wording of an error), shown as it is.
Message Verbatim(std::string text);

// The text in the given language, each {name} replaced by its argument. A placeholder
// without an argument stays as written, so a fault shows in the text instead of hiding.
std::string Render(const Message& message, Language language);

// Told of each placeholder Render leaves unfilled: nothing by default (the user sees the
// placeholder); the tests install one that fails the test. Returns the one it replaces.
using UnfilledPlaceholderHandler = void (*)(MessageId message, std::string_view placeholder);
UnfilledPlaceholderHandler SetUnfilledPlaceholderHandler(UnfilledPlaceholderHandler handler);
std::string Render(const Message& message);  // in CurrentLanguage()

// The catalogue text of one message, without arguments: the program's own (Russian) text
// while the language's translation is missing.
std::string_view CatalogueText(MessageId id, Language language);

// The {name} placeholders of a text, in order of appearance. Braces around anything but a
// plain name (JSON in the help, for one) are text.
std::vector<std::string_view> Placeholders(std::string_view text);

}  // namespace lomvara
