#pragma once
// --trace: the exchange log's lines as they happen, on standard error or in a file. The
// exchange never waits for them: lines go through a bounded queue to a thread of their own, so
// a trace nobody reads (a full pipe, a paused terminal) holds up no port, no search and no
// ending of the program. Lines its reader did not take in time are left out and counted.

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"
#include "i18n/message.h"
#include "trace_file.h"

namespace lomvara::cli {

class TraceWriter {
public:
    // Lines waiting for the reader; a search over many ports fills a few thousand a minute.
    static constexpr std::size_t kQueueCapacity = 10000;

    // `open` makes the target at the first line. Once `stop` is requested, the end waits for
    // the reader only a little longer.
    using Opener = std::function<Result<std::unique_ptr<TraceFile>>()>;
    TraceWriter(Opener open, std::stop_token stop);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Never waits for the reader: with the queue full, the lines are left out.
    void add(const std::vector<std::string>& lines);

    // Waits until every line is written (or the time allowed after a stop has passed), closes
    // the target and says what is missing from the trace and why; nothing when it is whole.
    std::vector<Message> finish();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::stop_token stop_;
    bool finished_ = false;
};

}  // namespace lomvara::cli
