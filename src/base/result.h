#pragma once
// A closed set of failures, each named by who is at fault, carried as a value:
// the window and the CLI decide how to show them, the core only says what went wrong.
// Success is asked with ok(), never through a conversion to bool, so that a Result whose
// value is itself a yes or no cannot be misread.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "i18n/message.h"

namespace lomvara {

enum class ErrorKind {
    InvalidInput,  // the user's text or a file's content cannot be used
    NotFound,      // no such device or file
    Busy,          // another program holds the device
    Permission,    // the user lacks the right (e.g. not in the device's group)
    NotSerial,     // the path exists but is no serial device
    Io,            // the system refused an operation
    Timeout,       // a write could not go out in time
    Vanished,      // the device went away (unplugged adapter)
    Cancelled,     // the user stopped the operation
};

struct Error {
    ErrorKind kind;
    Message message;  // rendered in the user's language by whoever shows it
    // errno (GetLastError on Windows) of the call that failed, 0 when no system call did:
    // kept apart from the message so a log can record the exact cause.
    int systemError = 0;

    // The message in the current language.
    std::string text() const { return Render(message); }
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }

    T& value() { assert(ok()); return std::get<T>(state_); }
    const T& value() const { assert(ok()); return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { assert(!ok()); return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    const Error& error() const { assert(error_); return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace lomvara
