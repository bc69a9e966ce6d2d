#include "trace.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "base/stop_wait.h"

namespace lomvara::cli {

namespace {

// After a stop: long enough for a reader that is merely slow, short enough to end in a second.
constexpr std::chrono::milliseconds kDrainAfterStop{300};

}  // namespace

// Shared with the writing thread, which outlives the writer when its reader never comes back.
struct TraceWriter::State {
    Opener open;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::size_t inFlight = 0;  // taken by the thread, not yet written
    std::size_t lost = 0;
    bool closing = false;
    bool done = false;
    std::unique_ptr<TraceFile> file;
    std::optional<Message> failure;  // the first; nothing is written after it

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !queue.empty() || closing; });
            if (queue.empty()) break;
            std::string batch;
            for (const std::string& line : queue) batch += line;
            inFlight = queue.size();
            queue.clear();
            lock.unlock();
            write(batch);
            lock.lock();
            inFlight = 0;
            changed.notify_all();
        }
        lock.unlock();
        std::optional<Message> closed = file ? file->close() : std::nullopt;
        lock.lock();
        if (!failure) failure = std::move(closed);
        done = true;
        changed.notify_all();
    }

    // Runs without the lock: `failure` and `file` are the thread's alone until `done`.
    void write(const std::string& text) {
        if (failure) return;
        if (!file) {
            auto opened = open();
            if (!opened.ok()) {
                failure = opened.error().message;
                return;
            }
            file = std::move(*opened);
        }
        if (auto failed = file->write(text)) failure = Message{MessageId::CliTraceIncomplete, {{"reason", *failed}}};
    }
};

TraceWriter::TraceWriter(Opener open, std::stop_token stop)
    : state_(std::make_shared<State>()), stop_(std::move(stop)) {
    state_->open = std::move(open);
    std::thread([state = state_] { state->run(); }).detach();
}

TraceWriter::~TraceWriter() {
    if (!finished_) finish();
}

void TraceWriter::add(const std::vector<std::string>& lines) {
    {
        std::lock_guard lock(state_->mutex);
        for (const std::string& line : lines) {
            if (state_->queue.size() + state_->inFlight >= kQueueCapacity)
                ++state_->lost;
            else
                state_->queue.push_back(line + '\n');
        }
    }
    state_->changed.notify_all();
}

std::vector<Message> TraceWriter::finish() {
    finished_ = true;
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.closing = true;
    state.changed.notify_all();
    const auto isDone = [&] { return state.done; };
    if (!WaitUnlessStopped(state.changed, lock, stop_, isDone) &&
        !state.changed.wait_for(lock, kDrainAfterStop, isDone)) {
        // The reader is gone for good: what it did not take is lost, and the thread, stuck in
        // its write, is left to end with the program.
        state.lost += state.queue.size() + state.inFlight;
        state.queue.clear();
        state.inFlight = 0;
        return {{MessageId::CliTraceLinesLost, {{"count", static_cast<long long>(state.lost)}}}};
    }
    std::vector<Message> missing;
    if (state.failure) missing.push_back(*state.failure);
    if (state.lost != 0) missing.push_back({MessageId::CliTraceLinesLost, {{"count", static_cast<long long>(state.lost)}}});
    return missing;
}

}  // namespace lomvara::cli
