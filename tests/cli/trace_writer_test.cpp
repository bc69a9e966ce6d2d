// The trace's queue on its own, against a reader the test holds back: the exchange never waits
// for the reader, and what the reader could not take is counted.

#include "cli/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lomvara::cli {
namespace {

using ::testing::ElementsAre;

// A pipe whose reader takes nothing until the test releases it.
struct HeldReader {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool writing = false;
    std::string taken;

    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void awaitWriting() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
};

class HeldFile final : public TraceFile {
public:
    explicit HeldFile(std::shared_ptr<HeldReader> reader) : reader_(std::move(reader)) {}
    std::optional<Message> write(std::string_view text) override {
        std::unique_lock lock(reader_->mutex);
        reader_->writing = true;
        reader_->changed.notify_all();
        reader_->changed.wait(lock, [&] { return reader_->released; });
        reader_->taken += text;
        return std::nullopt;
    }
    std::optional<Message> close() override { return std::nullopt; }

private:
    std::shared_ptr<HeldReader> reader_;
};

TraceWriter::Opener OpenerOf(const std::shared_ptr<HeldReader>& reader) {
    return [reader] { return Result<std::unique_ptr<TraceFile>>(std::make_unique<HeldFile>(reader)); };
}

std::vector<std::string> RenderAll(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    for (const Message& message : messages) texts.push_back(Render(message, Language::Russian));
    return texts;
}

std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(TraceWriter, LinesTheQueueCannotHoldAreLeftOutAndCounted) {
    auto reader = std::make_shared<HeldReader>();
    TraceWriter writer(OpenerOf(reader), {});
    writer.add({"first"});
    reader->awaitWriting();
    // Returns at once though nobody reads; the queue takes what it has room for.
    writer.add(std::vector<std::string>(TraceWriter::kQueueCapacity + 5, "line"));
    reader->release();

    const std::vector<Message> missing = writer.finish();
    EXPECT_THAT(RenderAll(missing), ElementsAre("Журнал обмена записан не полностью: его не успевали читать, "
                                                "пропущено строк: 6."));
    EXPECT_EQ(LineCount(reader->taken), TraceWriter::kQueueCapacity);
}

// Once the program is asked to end, a reader that never reads holds the end only briefly.
TEST(TraceWriter, AStopEndsTheWaitForAReaderThatNeverReads) {
    auto reader = std::make_shared<HeldReader>();
    std::stop_source stop;
    {
        TraceWriter writer(OpenerOf(reader), stop.get_token());
        writer.add({"first", "second"});
        reader->awaitWriting();
        writer.add({"third"});
        stop.request_stop();
        EXPECT_THAT(RenderAll(writer.finish()),
                    ElementsAre("Журнал обмена записан не полностью: его не успевали читать, пропущено строк: 3."));
    }
    reader->release();  // lets the writing thread, stuck until now, come to its end
}

}  // namespace
}  // namespace lomvara::cli
