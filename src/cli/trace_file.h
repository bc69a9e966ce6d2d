#pragma once
// Where --trace writes, per platform: trace_file_posix.cpp, trace_file_win32.cpp. The target
// is checked before the command does anything, and created only once the command talks to a
// printer, so a refused command neither leaves a file behind nor empties one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "i18n/message.h"

namespace lomvara::cli {

// Plain writes of the system, with no buffer of the C library: a write stuck on a pipe nobody
// reads then holds no lock that the program's end would wait for.
class TraceFile {
public:
    virtual ~TraceFile() = default;
    // All of the text, or why not.
    virtual std::optional<Message> write(std::string_view text) = 0;
    // Why what was written may not all be there, if the close says so.
    virtual std::optional<Message> close() = 0;
};

std::unique_ptr<TraceFile> StandardErrorTrace();

// Creates the file, or empties it; the error's message names the file.
Result<std::unique_ptr<TraceFile>> CreateTraceFile(const std::string& path);

// Why the trace may not go to `path`, if so: one of the command's settings files or ports, any
// other port or device, a FIFO, a socket or a folder. A log text sent to a port is printed or
// taken for commands by the printer; a FIFO or a socket would hang or feed another program.
std::optional<Message> TraceTargetRefusal(const std::string& path, const std::vector<std::string>& ownFiles,
                                          const std::vector<std::string>& ports);

}  // namespace lomvara::cli
